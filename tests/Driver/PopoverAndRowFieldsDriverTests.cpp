// Text fields in table rows and popovers through the driver: a field names the row whose cell
// holds it and its keyboard, fields are listed in the order of their rows, a row gives its
// height and the image of an image view in its content view; on an iPad a tap presents the
// image picker in a popover, which show reports as the modal with its rect and arrows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "ClassRegistry.h"
#include "Driver.h"
#include "DriverOutput.h"
#include "MediaFiles.h"
#include "TestDevice.h"
#include "UIKit.h"

using nlohmann::json;

namespace {

// Two sections: section 0 has one row with a field; section 1 has a field row (number pad,
// taller), a row with a photo image view and one with an image view from data. A field also
// sits in the table's header. A tap on the photo row presents the picker (a popover on an iPad).
class FieldsScreen : public UITableViewController, public UIImagePickerControllerDelegate, public UIPopoverControllerDelegate {
public:
    // Shared by all instances, since the tests reach the screen only through the driver; SetUp
    // clears it.
    static inline std::vector<std::string> picked;
    // When false, a pick is still recorded but the picker or popover stays up.
    static inline bool dismissOnPick = true;
    // Holds the popover while it is on screen, and also tells the pick callback how the picker was
    // presented: null means modally.
    std::shared_ptr<UIPopoverController> popover;

    void viewDidLoad() override {
        UITableViewController::viewDidLoad();
        // This field sits in the table header and not in a cell, so it is listed with null for
        // section and row. It comes first in "fields", at position 0.
        auto top = UITextField::make(CGRectMake(0, 0, 100, 20));
        top->setText("above");
        tableView()->setTableHeaderView(UIView::make(CGRectMake(0, 0, 320, 30)));
        tableView()->tableHeaderView()->addSubview(top);
    }
    long numberOfSectionsInTableView(UITableView*) override { return 2; }
    long tableViewNumberOfRowsInSection(UITableView*, long section) override { return section == 0 ? 1 : 3; }
    // Only row 0 of section 1 differs, at 60 instead of 44, so the height test can tell a value
    // given per row from a common one.
    double tableViewHeightForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& p) override {
        return p->section() == 1 && p->row() == 0 ? 60 : 44;
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& p) override {
        auto cell = UITableViewCell::make(UITableViewCellStyleDefault, "");
        // Row 0 of either section gets a field: "first" in section 0 and "second" in section 1.
        // Section 0 has no other row, so the branches below are reached for section 1 alone.
        if (p->section() == 0 || p->row() == 0) {
            auto field = UITextField::make(CGRectMake(110, 10, 200, 24));
            field->setText(p->section() == 0 ? "first" : "second");
            if (p->section() == 1) field->setKeyboardType(UIKeyboardTypeNumberPad);
            cell->contentView()->addSubview(field);
        } else if (p->row() == 1) {
            // Rows 1 and 2 show the same photo, loaded in two ways. The image made from the file
            // reports its path as "contentImage"; the one made from bytes has no path and reports
            // "".
            cell->contentView()->addSubview(UIImageView::imageViewWithImage(UIImage::imageWithContentsOfFile(photo)));
        } else {
            cell->contentView()->addSubview(UIImageView::imageViewWithImage(UIImage::imageWithData(NSData::dataWithContentsOfFile(photo))));
        }
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView* table, const std::shared_ptr<NSIndexPath>& p) override {
        if (p->section() != 1 || p->row() != 1) return;
        auto picker = UIImagePickerController::make();
        picker->setDelegate(std::dynamic_pointer_cast<UIImagePickerControllerDelegate>(shared_from_this()));
        // The idiom is read at the tap, not at launch. That is why a test can set it after SetUp
        // has already started the app.
        if (UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad) {
            popover = UIPopoverController::initWithContentViewController(picker);
            // The rect is in the table's coordinates, so the table has to be the view passed with
            // it. For the tapped row its height is 44, which the iPad test finds in rect[3].
            popover->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(
                table->rectForRowAtIndexPath(p), tableView(), UIPopoverArrowDirectionAny, true);
        } else {
            presentViewControllerAnimatedCompletion(picker, true);
        }
    }
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                            const std::shared_ptr<NSDictionary>& info) override {
        auto url = cast<NSURL>(info->objectForKey(UIImagePickerControllerReferenceURL));
        picked.push_back(url ? url->absoluteString() : "nil");
        if (!dismissOnPick) return;
        // A picker inside a popover was not presented modally, so it has to be closed through the
        // popover that holds it.
        if (popover) popover->dismissPopoverAnimated(true);
        else picker->dismissViewControllerAnimatedCompletion(true);
    }
    std::string className() const override { return "FieldsScreen"; }

    static inline std::string photo = "/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG";
};

class FieldsTestAppDelegate : public UIResponder, public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window;
    bool applicationDidFinishLaunchingWithOptions(UIApplication*, const std::shared_ptr<NSDictionary>&) override {
        window = UIWindow::make(UIScreen::mainScreen()->bounds());
        auto screen = std::make_shared<FieldsScreen>();
        screen->initWithStyle(UITableViewStyleGrouped);
        screen->setTitle("Fields");
        window->setRootViewController(UINavigationController::make(screen));
        window->makeKeyAndVisible();
        return true;
    }
    std::string className() const override { return "FieldsTestAppDelegate"; }
};

class PopoverAndRowFieldsDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registers the class once per process although SetUp runs for each test; the driver finds
        // the app delegate by this name.
        static bool registered = [] {
            ClassRegistry::registerClass(
                std::make_shared<Class>("FieldsTestAppDelegate", [] { return std::make_shared<FieldsTestAppDelegate>(); }));
            return true;
        }();
        (void)registered;
        FieldsScreen::picked.clear();
        FieldsScreen::dismissOnPick = true;
        device_.mkdirs("/var/mobile/Media/DCIM/100APPLE");
        // The only photo on the device, so the picker has a single row and "tap 0 0" picks it. It
        // also backs both image rows of the table.
        MediaFiles::writePhoto(device_.host(FieldsScreen::photo));
        ASSERT_TRUE(driver_.launch());
    }
    // Visible popovers and the chosen idiom are process-wide and outlast the fixture. Left in
    // place, an iPad setting or an open popover would leak into the next test.
    void TearDown() override {
        UIPopoverController::dismissAllForTesting();
        UIDevice::currentDevice()->clearUserInterfaceIdiom();
    }
    std::vector<json> shows(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out;
        driver_.run(in, out);
        return DriverOutput::lines(out.str());
    }

    // Built before driver_ and destroyed after it, so the device's files are there for as long as
    // the app runs.
    TestDevice device_;
    Driver driver_{"FieldsTestAppDelegate"};
};

}  // namespace

TEST_F(PopoverAndRowFieldsDriverTest, FieldsNameTheirRowsAndKeyboardsInRowOrder) {
    // "type 2 42" puts the text 42 into the field at position 2, which is "second" after "above"
    // and "first".
    auto s = shows("idle\nshow\ntype 2 42\nshow\n");
    ASSERT_EQ(s.size(), 2u);
    auto fields = s[0]["fields"];
    ASSERT_EQ(fields.size(), 3u);
    // section and row are json so that null, for the header's field, and numbers go through the
    // same comparison.
    struct Expected { const char* text; json section, row; const char* keyboard; };
    const Expected expected[] = {
        {"above", nullptr, nullptr, "default"},
        {"first", 0, 0, "default"},
        {"second", 1, 0, "number-pad"},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fields[i]["text"], expected[i].text);
        EXPECT_EQ(fields[i]["section"], expected[i].section);
        EXPECT_EQ(fields[i]["row"], expected[i].row);
        EXPECT_EQ(fields[i]["keyboard"], expected[i].keyboard);
    }
    // type reaches the field at the listed position.
    EXPECT_EQ(s[1]["fields"][2]["text"], "42");
    // The neighbouring field keeps its text, so the typing reached position 2 only.
    EXPECT_EQ(s[1]["fields"][1]["text"], "first");
}

TEST_F(PopoverAndRowFieldsDriverTest, RowsGiveTheirHeightAndContentImage) {
    auto s = shows("idle\nshow\n");
    ASSERT_EQ(s.size(), 1u);
    auto rows = s[0]["sections"][1]["rows"];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(s[0]["sections"][0]["rows"][0]["height"], 44);
    EXPECT_EQ(rows[0]["height"], 60);
    EXPECT_EQ(rows[0]["contentImage"], nullptr);   // a field, no image view
    EXPECT_EQ(rows[1]["contentImage"], FieldsScreen::photo);
    EXPECT_EQ(rows[2]["contentImage"], "");        // made from data
    EXPECT_EQ(rows[1]["image"], nullptr);          // the cell's own image view is apart
}

TEST_F(PopoverAndRowFieldsDriverTest, OnAnIPadThePickerIsAPopoverFromTheRow) {
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiom::Pad);
    // The same kind of tap reaches two different tables. "tap 1 1" hits the photo row and opens
    // the popover; "tap 0 0" then hits the picker's first photo, not the field row beneath. The
    // first show is taken between them, the second after the pick has closed the popover.
    auto s = shows("idle\ntap 1 1\nidle\nshow\ntap 0 0\nidle\nshow\n");
    ASSERT_EQ(s.size(), 2u);
    auto modal = s[0]["modal"];
    EXPECT_EQ(modal["class"], "UIImagePickerController");
    EXPECT_EQ(modal["title"], "Photos");
    ASSERT_TRUE(modal["popover"].is_object());
    EXPECT_EQ(modal["popover"]["arrows"], UIPopoverArrowDirectionAny);
    auto rect = modal["popover"]["rect"];
    ASSERT_EQ(rect.size(), 4u);
    // rect is x, y, width, height. Row 1 of section 1 lies below the table header, the 44 of
    // section 0 and the 60 of the row above it, so y must be positive.
    EXPECT_GT(rect[1].get<double>(), 0);          // below the first section's row
    EXPECT_EQ(rect[3], 44);
    // The popover's content is what the driver's commands reach.
    EXPECT_EQ(s[0]["sections"][0]["rows"][0]["text"], "IMG_0001.JPG");
    ASSERT_EQ(FieldsScreen::picked.size(), 1u);
    EXPECT_EQ(s[1]["modal"], nullptr);
    EXPECT_EQ(s[1]["controller"], "FieldsScreen");
    EXPECT_TRUE(UIPopoverController::visiblePopovers().empty());
}

TEST_F(PopoverAndRowFieldsDriverTest, APickerCancelledInAPopoverDismissesThePopover) {
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiom::Pad);
    // "bar right" presses the picker's Cancel. FieldsScreen has no cancel method, so the
    // interface's default runs, and it has to take the popover down without any call from the
    // screen.
    auto s = shows("idle\ntap 1 1\nidle\nshow\nbar right\nidle\nshow\n");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(s[0]["modal"]["popover"].is_object());
    EXPECT_EQ(s[1]["modal"], nullptr);
    EXPECT_TRUE(FieldsScreen::picked.empty());
}

TEST_F(PopoverAndRowFieldsDriverTest, OnAPhoneThePickerIsModalWithoutPopover) {
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiom::Phone);
    auto s = shows("idle\ntap 1 1\nidle\nshow\n");
    ASSERT_EQ(s.size(), 1u);
    // Compares the whole object, so a "popover" key in it would fail the test.
    EXPECT_EQ(s[0]["modal"], (json{{"class", "UIImagePickerController"}, {"title", "Photos"}}));
}
