/*
 * Plays text scripts against a small app and checks the JSON that "show" prints. In these scripts
 * a command that succeeds prints nothing, "show" prints one line and a command that cannot apply
 * prints one error line, so the number of lines is itself part of each check. The list screen
 * turns every gesture into something visible: header, title, alert, selection or editing mode. The
 * app keeps its state between two runs within a test, and SetUp launches it again for the next
 * test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "ClassRegistry.h"
#include "Driver.h"
#include "NSRunLoop.h"
#include "ScreenRecords.h"
#include "ScreenReport.h"
#include "UIKit.h"

using nlohmann::json;

namespace {
// A small app of the driver's own: two tabs; the first lists three names. A tap on a name
// asks about it in an alert (tag 5) and the answer shows in the table's header; a tap also
// writes "tapped" into the header 0.2 s later. A long press (1.0 s) toggles editing with the
// checkmark style; a pull counts refreshes in the title; "Add" pushes a screen with a field.
class ListScreen : public UITableViewController, public UIAlertViewDelegate {
public:
    std::vector<std::string> names{"Alpha", "Beta", "Gamma"};
    int refreshes = 0;
    std::string lastTapped;

    void viewDidLoad() override {
        setTitle("List");
        // Needs the screen to be owned by a shared pointer already, which the app delegate sees
        // to. The action names given below are looked up in methodTable, so they must match its
        // entries exactly, colon included.
        auto self = shared_from_this();
        navigationItem()->setRightBarButtonItem(
            UIBarButtonItem::initWithTitleStyleTargetAction("Add", UIBarButtonItemStylePlain, self, "add"));
        auto control = UIRefreshControl::make();
        control->addTargetActionForControlEvents(self, "refresh:", UIControlEventValueChanged);
        setRefreshControl(control);
        // Puts an empty label in place, so "show" reports the header as empty text from the start.
        setHeader("");
    }
    void setHeader(const std::string& text) {
        auto label = UILabel::make(CGRectMake(10, 0, 300, 20));
        label->setText(text);
        tableView()->setTableHeaderView(label);
    }
    long tableViewNumberOfRowsInSection(UITableView*, long) override { return static_cast<long>(names.size()); }
    std::string tableViewTitleForHeaderInSection(UITableView*, long) override { return "Names"; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* table, const std::shared_ptr<NSIndexPath>& p) override {
        // Gives null both when no cell is waiting for reuse and when it is of another type; either
        // way a new one is made.
        auto cell = std::dynamic_pointer_cast<BadgedTableViewCell>(table->dequeueReusableCellWithIdentifier("Name"));
        if (!cell) {
            cell = BadgedTableViewCell::make(UITableViewCellStyleSubtitle, "Name");
            // Attached only when the cell is created. Adding it on every pass would give a reused
            // cell several recognizers, and one press would then toggle editing more than once.
            auto press = UILongPressGestureRecognizer::make(shared_from_this(), "handleLongPress:");
            press->setMinimumPressDuration(1.0);
            cell->addGestureRecognizer(press);
        }
        // Everything that depends on the row is set again, because a reused cell still shows its
        // former row. Row 1 gives "Beta", "detail 1" and the badge "11".
        cell->textLabel()->setText(names[static_cast<size_t>(p->row())]);
        cell->detailTextLabel()->setText("detail " + std::to_string(p->row()));
        cell->setBadgeText(std::to_string(p->row() + 10));
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        return cell;
    }
    UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) override {
        return UITableViewCellEditingStyleMultipleSelection;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView* table, const std::shared_ptr<NSIndexPath>& p) override {
        // While editing, a tap just selects the row. Without this return the first tap would open
        // an alert, and that would refuse the next tap.
        if (table->isEditing()) return;
        lastTapped = names[static_cast<size_t>(p->row())];
        // The shared pointer has the type of a base class that knows nothing of alerts, so a
        // dynamic cast is needed to get across to the delegate interface.
        auto self = std::dynamic_pointer_cast<UIAlertViewDelegate>(shared_from_this());
        // The cancel button has index 0 and "OK" index 1; these are the numbers that the "alert"
        // command takes and that the header shows.
        auto alert = UIAlertView::make("Picked", lastTapped, self, "Cancel", {"OK"});
        alert->setTag(5);
        alert->show();
        // Drops a call still waiting from an earlier tap, so a second tap starts the 0.2 s again
        // instead of leaving two writes to come.
        NSObject::cancelPreviousPerformRequests(this, "tapped", nullptr);
        performSelectorAfterDelay("tapped", nullptr, 0.2);
    }
    // The message is the name that was tapped, so answering "OK" for Beta gives "Beta: 1".
    void alertViewDidDismissWithButtonIndex(UIAlertView* alert, long index) override {
        setHeader(alert->message() + ": " + std::to_string(index));
    }

protected:
    // Maps action names to functions for button targets, controls, gestures and delayed calls. The
    // table is static and so built once for all screens; the functions must take the screen from
    // their argument and not capture it. The casts hold because the table is handed out by this
    // class.
    const MethodTable* methodTable() const override {
        static MethodTable table{nullptr,
                                 {{"add", [](NSObject* self, id) { return static_cast<ListScreen*>(self)->add(); }},
                                  {"tapped", [](NSObject* self, id) {
                                       static_cast<ListScreen*>(self)->setHeader("tapped");
                                       return id();
                                   }},
                                  {"refresh:", [](NSObject* self, id control) {
                                       // Counts first and then writes the title, so two pulls end
                                       // at "List 2". Ending the refresh in the same call leaves
                                       // the control ready for the next pull.
                                       auto s = static_cast<ListScreen*>(self);
                                       s->setTitle("List " + std::to_string(++s->refreshes));
                                       std::static_pointer_cast<UIRefreshControl>(control)->endRefreshing();
                                       return id();
                                   }},
                                  {"handleLongPress:", [](NSObject* self, id recognizer) {
                                       auto s = static_cast<ListScreen*>(self);
                                       // A long press reports several states, among them its
                                       // beginning and its end. Acting on the beginning alone
                                       // toggles once; otherwise letting go would toggle editing
                                       // back.
                                       if (std::static_pointer_cast<UIGestureRecognizer>(recognizer)->state() == UIGestureRecognizerStateBegan)
                                           s->tableView()->setEditingAnimated(!s->tableView()->isEditing(), true);
                                       return id();
                                   }}}};
        return &table;
    }

private:
    // Pushes a plain controller with one text field, which is why the reported screen has a field
    // but no sections.
    id add() {
        auto detail = std::make_shared<UIViewController>();
        detail->setTitle("Detail");
        auto field = UITextField::make(CGRectMake(10, 10, 200, 24));
        field->setTag(3);
        detail->view()->addSubview(field);
        navigationController()->pushViewControllerAnimated(detail, true);
        return nullptr;
    }
};

class DriverTestAppDelegate : public UIResponder, public UIApplicationDelegate {
public:
    // Static because the driver creates the delegate from its class name and the tests hold no
    // pointer to it. The list outlives each launch, so SetUp has to empty it.
    static inline std::vector<std::string> events;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<ListScreen> list;

    bool applicationDidFinishLaunchingWithOptions(UIApplication*, const std::shared_ptr<NSDictionary>&) override {
        window = UIWindow::make(UIScreen::mainScreen()->bounds());
        list = std::make_shared<ListScreen>();
        list->init();
        auto other = std::make_shared<UIViewController>();
        other->setTitle("Other");
        auto tabs = std::make_shared<UITabBarController>();
        auto first = UINavigationController::make(list), second = UINavigationController::make(other);
        // The tab gets its own title here, apart from that of the screen inside: the tab reads
        // "Names" while the navigation bar reads "List".
        first->tabBarItem()->setTitle("Names");
        second->tabBarItem()->setTitle("Other");
        second->tabBarItem()->setBadgeValue("3");
        // The order sets the numbers for the "tab" command: 0 is the list, 1 the other screen.
        tabs->setViewControllers({first, second});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        return true;
    }
    bool applicationOpenURLOptions(UIApplication* app, const std::shared_ptr<NSURL>& url, const std::shared_ptr<NSDictionary>&) override {
        events.push_back("open " + url->absoluteString());
        // Opens a second address from within the callback, so a test can check that a request made
        // by the app itself appears under "opened".
        app->openURL(NSURL::URLWithString("https://example.org/opened"));
        return true;
    }
    void applicationWillResignActive(UIApplication*) override { events.push_back("resign"); }
    void applicationDidEnterBackground(UIApplication*) override { events.push_back("background"); }
    void applicationWillTerminate(UIApplication*) override { events.push_back("terminate"); }
    std::string className() const override { return "DriverTestAppDelegate"; }
};

class DriverTest : public ::testing::Test {
protected:
    // The class must be registered before launch, since the driver knows it by name only. The
    // static variable makes that happen once per process, however many tests run.
    void SetUp() override {
        static bool registered = [] {
            ClassRegistry::registerClass(std::make_shared<Class>("DriverTestAppDelegate", [] { return std::make_shared<DriverTestAppDelegate>(); }));
            return true;
        }();
        (void)registered;
        // Alerts are shared by the whole process. One left by an earlier test would refuse the
        // first touches of this one.
        UIAlertView::dismissAllForTesting();
        DriverTestAppDelegate::events.clear();
        // A failure here is fatal, and GoogleTest then skips the test body.
        ASSERT_TRUE(driver.launch());
    }
    void TearDown() override { UIAlertView::dismissAllForTesting(); }

    // Runs a script and answers its output lines.
    std::vector<std::string> run(const std::string& script) {
        // The script is read from one stream and the output collected in another, then split at
        // line ends. The same driver serves each call, so a later script goes on from the screen
        // the last one left.
        std::istringstream in(script);
        std::ostringstream out;
        driver.run(in, out);
        std::vector<std::string> lines;
        std::istringstream split(out.str());
        for (std::string line; std::getline(split, line);) lines.push_back(line);
        return lines;
    }
    json show() {
        auto lines = run("show\n");
        EXPECT_EQ(lines.size(), 1u);
        // The check above does not stop the test, and back() on an empty vector is undefined; a
        // null value lets the checks that follow fail instead.
        return lines.empty() ? json() : json::parse(lines.back());
    }
    Driver driver{"DriverTestAppDelegate"};
};
}  // namespace

TEST_F(DriverTest, ShowPrintsTheScreenAsOneLineOfJson) {
    json s = show();
    EXPECT_EQ(s["tabs"]["selected"], 0);
    EXPECT_EQ(s["tabs"]["items"][0]["title"], "Names");
    EXPECT_EQ(s["tabs"]["items"][1]["badge"], "3");
    // On a value that is not const, [] adds a missing key as null. Comparing with nullptr
    // therefore holds for a null entry and for an absent one alike.
    EXPECT_EQ(s["tabs"]["items"][0]["badge"], nullptr);
    // The list screen does not override className, so the report shows the inherited name.
    EXPECT_EQ(s["controller"], "UITableViewController");
    EXPECT_EQ(s["nav"]["title"], "List");
    EXPECT_EQ(s["nav"]["back"], false);
    EXPECT_EQ(s["nav"]["right"]["title"], "Add");
    EXPECT_EQ(s["nav"]["right"]["enabled"], true);
    EXPECT_EQ(s["nav"]["left"], nullptr);
    ASSERT_EQ(s["sections"].size(), 1u);
    EXPECT_EQ(s["sections"][0]["title"], "Names");
    ASSERT_EQ(s["sections"][0]["rows"].size(), 3u);
    json beta = s["sections"][0]["rows"][1];
    EXPECT_EQ(beta["text"], "Beta");
    EXPECT_EQ(beta["detail"], "detail 1");
    EXPECT_EQ(beta["badge"], "11");
    EXPECT_EQ(beta["accessory"], "disclosure");
    EXPECT_EQ(beta["image"], nullptr);
    EXPECT_EQ(beta["selected"], false);
    EXPECT_EQ(beta["editing"], nullptr);
    EXPECT_EQ(s["header"], "");
    EXPECT_EQ(s["index"], nullptr);
    EXPECT_EQ(s["overlay"], nullptr);
    EXPECT_EQ(s["alerts"], json::array());
    EXPECT_EQ(s["sheet"], nullptr);
    EXPECT_EQ(s["modal"], nullptr);
    EXPECT_EQ(s["opened"], json::array());
}

TEST_F(DriverTest, TapShowsAnAlertAndItsAnswerReachesTheScreen) {
    // Two lines come back, one for each "show"; the tap and the answer print nothing.
    auto lines = run("tap 0 1\nshow\nalert 1\nshow\n");
    ASSERT_EQ(lines.size(), 2u);
    json asked = json::parse(lines[0]);
    ASSERT_EQ(asked["alerts"].size(), 1u);
    EXPECT_EQ(asked["alerts"][0]["tag"], 5);
    EXPECT_EQ(asked["alerts"][0]["title"], "Picked");
    EXPECT_EQ(asked["alerts"][0]["message"], "Beta");
    // A braced list of two strings becomes a JSON array, not an object with one key.
    EXPECT_EQ(asked["alerts"][0]["buttons"], (json{"Cancel", "OK"}));
    EXPECT_EQ(asked["alerts"][0]["cancel"], 0);
    EXPECT_EQ(asked["sections"][0]["rows"][1]["selected"], true);
    json answered = json::parse(lines[1]);
    EXPECT_EQ(answered["alerts"], json::array());
    EXPECT_EQ(answered["header"], "Beta: 1");
}

TEST_F(DriverTest, CommandsThatCannotApplySayWhyAndTheRunGoesOn) {
    // The order matters. The first nine commands fail on a screen without alert; "tap 0 0" then
    // succeeds and opens one, so "alert 5" fails for its button number and not for want of an
    // alert. Twelve commands give ten errors, one silent tap and one "show": 11 lines.
    auto lines = run("tap 0 9\nalert 0\nbogus\nbar left\nback\ntab 7\nwait x\ntype 0 hello\nsheet 0\ntap 0 0\nalert 5\nshow\n");
    std::vector<std::string> expected = {
        "error: tap 0 9: no such row",          "error: alert 0: no alert",
        "error: bogus: unknown command",        "error: bar left: no left button",
        "error: back: no back button",          "error: tab 7: no such tab",
        "error: wait x: needs seconds",         "error: type 0 hello: no such field",
        "error: sheet 0: no sheet",             "error: alert 5: no such button",
    };
    // Fatal, because the loop below indexes the lines by the expected count.
    ASSERT_EQ(lines.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
    EXPECT_EQ(json::parse(lines.back())["alerts"].size(), 1u);   // the tap between the errors applied
}

TEST_F(DriverTest, AnAlertTakesTheTouchesUntilAnswered) {
    // The first tap opens an alert, so the next tap and the tab change are refused. "alert 1"
    // answers it, and the last tap opens a new one. The final screen therefore shows the answer
    // for Alpha in the header and the question about Gamma.
    auto lines = run("tap 0 0\ntap 0 1\ntab 1\nalert 1\ntap 0 2\nshow\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "error: tap 0 1: an alert is on screen");
    EXPECT_EQ(lines[1], "error: tab 1: an alert is on screen");
    json s = json::parse(lines[2]);
    EXPECT_EQ(s["header"], "Alpha: 1");
    ASSERT_EQ(s["alerts"].size(), 1u);
    EXPECT_EQ(s["alerts"][0]["message"], "Gamma");
}

TEST_F(DriverTest, WaitMovesTheClockAndIdleDoesNot) {
    // The tap plans "tapped" for 0.2 s later. "idle" leaves the clock alone and 0.19 s is too
    // short, so the header keeps the answer; the last 0.01 s makes up the full 0.2 s.
    auto lines = run("tap 0 0\nalert 0\nidle\nshow\nwait 0.19\nshow\nwait 0.01\nshow\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(json::parse(lines[0])["header"], "Alpha: 0");
    EXPECT_EQ(json::parse(lines[1])["header"], "Alpha: 0");
    EXPECT_EQ(json::parse(lines[2])["header"], "tapped");
}

TEST_F(DriverTest, LongPressTogglesEditingOnlyWhenHeldLongEnough) {
    // 0.5 s is below the cell's minimum of 1.0 s, so it counts as a tap and opens an alert, which
    // must be answered first. Without a duration the press is long enough. The last one lasts
    // exactly 1.0 s, which shows that the minimum itself counts.
    auto lines = run("long-press 0 2 0.5\nalert 0\nshow\nlong-press 0 2\nshow\ntap 0 0\ntap 0 2\nshow\nlong-press 0 2 1.0\nshow\n");
    ASSERT_EQ(lines.size(), 4u);
    json shortPress = json::parse(lines[0]);   // too short: it was a tap
    EXPECT_EQ(shortPress["editing"], false);
    EXPECT_EQ(shortPress["header"], "Gamma: 0");
    json editing = json::parse(lines[1]);
    EXPECT_EQ(editing["editing"], true);
    EXPECT_EQ(editing["sections"][0]["rows"][0]["editing"], "multiselect");
    EXPECT_EQ(editing["alerts"], json::array());
    json picked = json::parse(lines[2]);
    // In editing mode the second tap adds row 2 and leaves row 0 selected, and neither tap opens
    // an alert.
    EXPECT_EQ(picked["sections"][0]["rows"][0]["selected"], true);
    EXPECT_EQ(picked["sections"][0]["rows"][1]["selected"], false);
    EXPECT_EQ(picked["sections"][0]["rows"][2]["selected"], true);
    EXPECT_EQ(json::parse(lines[3])["editing"], false);
}

TEST_F(DriverTest, BarBackPullTypeAndTabs) {
    // In "type", the number picks the field and the rest of the line is the text, spaces included.
    // "back" comes before the tab change, so the first tab is at depth 1 again when the script
    // returns to it.
    auto lines = run("pull\npull\nshow\nbar right\ntype 0 Hello there\nshow\nback\ntab 1\nshow\ntab 0\nshow\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(json::parse(lines[0])["nav"]["title"], "List 2");
    json detail = json::parse(lines[1]);
    EXPECT_EQ(detail["nav"]["title"], "Detail");
    EXPECT_EQ(detail["nav"]["back"], true);
    // The back button takes the title of the screen beneath, as the two pulls left it.
    EXPECT_EQ(detail["nav"]["backTitle"], "List 2");
    EXPECT_EQ(detail["nav"]["depth"], 2);
    ASSERT_EQ(detail["fields"].size(), 1u);
    EXPECT_EQ(detail["fields"][0]["text"], "Hello there");
    EXPECT_EQ(detail["fields"][0]["tag"], 3);
    EXPECT_EQ(detail["sections"], json::array());
    json other = json::parse(lines[2]);
    EXPECT_EQ(other["tabs"]["selected"], 1);
    EXPECT_EQ(other["nav"]["title"], "Other");
    json back = json::parse(lines[3]);
    EXPECT_EQ(back["nav"]["title"], "List 2");
    EXPECT_EQ(back["nav"]["depth"], 1);
}

TEST_F(DriverTest, LifecycleCommandsReachTheDelegateAndRecordsShow) {
    // A provider returns JSON text, which "show" places under the provider's name as a parsed
    // value.
    ScreenRecords::setProvider("launched", [] { return std::string("[\"com.apple.Music\"]"); });
    auto lines = run("open-url file:///var/mobile/a.mp3\nresign\nshow\nquit\nshow\n");
    // Removed before the first check, because a fatal failure returns at once and would leave the
    // provider in place for later tests.
    ScreenRecords::removeProvider("launched");
    ASSERT_EQ(lines.size(), 1u);   // nothing runs after quit
    EXPECT_TRUE(driver.hasQuit());
    // "resign" reports itself once; "quit" then adds background and terminate, without a second
    // resign.
    EXPECT_EQ(DriverTestAppDelegate::events,
              (std::vector<std::string>{"open file:///var/mobile/a.mp3", "resign", "background", "terminate"}));
    json s = json::parse(lines[0]);
    EXPECT_EQ(s["launched"], json{"com.apple.Music"});
    ASSERT_FALSE(s["opened"].empty());
    EXPECT_EQ(s["opened"].back(), "https://example.org/opened");
}

TEST_F(DriverTest, ShowCarriesThePasteboardThePlatformsSheetsAndTheModalsOwnRecord) {
    // The quotation marks check that text is escaped on its way into the JSON and comes back
    // unchanged.
    UIPasteboard::generalPasteboard()->setString("/var/mobile/a \"b\".mp3");
    auto sheet = UIActionSheet::make("", nullptr);
    sheet->addButtonWithTitle("Filza");
    // addButtonWithTitle returns the new button's index, here 1, which is also the number the
    // "sheet 1" command below uses.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle("Cancel"));
    sheet->setOwner("UIDocumentInteractionController");
    sheet->showInView(ScreenReport::window());
    json s = show();
    EXPECT_EQ(s["pasteboard"], "/var/mobile/a \"b\".mp3");
    EXPECT_EQ(s["sheet"]["owner"], "UIDocumentInteractionController");
    EXPECT_EQ(s["sheet"]["popover"], false);
    EXPECT_EQ(s["documents"], json::array());
    // Answers the sheet with its cancel button, so that none is left when the second report is
    // expected to have no sheet.
    run("sheet 1\n");

    // A stand-in's record of the controller it presents shows inside "modal", and only there.
    ScreenRecords::setProvider("modal:composer", [] { return std::string("{\"subject\": \"a.mp3\"}"); });
    auto presented = std::make_shared<UIViewController>();
    presented->setTitle("a.mp3");
    ScreenReport::window()->rootViewController()->presentViewControllerAnimatedCompletion(presented, false);
    s = show();
    // The report is already held in s, so the provider and the controller can be taken away before
    // the checks.
    ScreenRecords::removeProvider("modal:composer");
    presented->dismissViewControllerAnimatedCompletion(false);
    EXPECT_EQ(s["modal"]["title"], "a.mp3");
    EXPECT_EQ(s["modal"]["composer"]["subject"], "a.mp3");
    // Uses contains because [] would add the key that must be absent.
    EXPECT_FALSE(s.contains("modal:composer"));
    EXPECT_EQ(s["sheet"], nullptr);
}
