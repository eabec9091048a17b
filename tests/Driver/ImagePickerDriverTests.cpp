// The image picker through the driver: a screen of the test's own presents it; the rows are
// the camera roll's photos, a tap hands the asset URL to the delegate, "Cancel" cancels, and a
// delegate without a cancel method of its own has the picker dismiss itself.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "ClassRegistry.h"
#include "DCIMPhotos.h"
#include "Driver.h"
#include "DriverOutput.h"
#include "MediaFiles.h"
#include "NSString.h"
#include "TestDevice.h"
#include "UIKit.h"

using nlohmann::json;

namespace {

// Presents the picker when it appears; keeps what the picker told it.
class PickingScreen : public UIViewController, public UIImagePickerControllerDelegate {
public:
    // Static because the tests never hold the screen itself: the app delegate creates it during
    // launch. The values outlive a test, so SetUp resets all three.
    static inline std::vector<std::string> picked;
    static inline int cancels = 0;
    static inline bool handlesCancel = true;

    void viewDidAppear(bool animated) override {
        UIViewController::viewDidAppear(animated);
        // Both checks are needed: the first covers a picker that is still up, while shown_ keeps a
        // later appearance, after the picker has gone, from presenting it again. Without shown_
        // the tests could not rely on "modal" being null at the end.
        if (presentedViewController() || shown_) return;
        shown_ = true;
        auto picker = UIImagePickerController::make();
        picker->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
        // A cross-cast from the controller base to the delegate interface. shared_from_this()
        // needs a screen already owned by a shared_ptr, which make_shared in the app delegate
        // provides.
        picker->setDelegate(std::dynamic_pointer_cast<UIImagePickerControllerDelegate>(shared_from_this()));
        presentViewControllerAnimatedCompletion(picker, true);
    }
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                            const std::shared_ptr<NSDictionary>& info) override {
        auto url = cast<NSURL>(info->objectForKey(UIImagePickerControllerReferenceURL));
        auto image = cast<UIImage>(info->objectForKey(UIImagePickerControllerOriginalImage));
        // One entry per pick, in the form "<asset URL or nil> <media type> <image or no image>",
        // so a single string comparison covers all three values of the info dictionary.
        picked.push_back((url ? url->absoluteString() : "nil") + " " + NSString::textOf(info->objectForKey(UIImagePickerControllerMediaType)) +
                         (image ? " image" : " no image"));
        picker->dismissViewControllerAnimatedCompletion(true);
    }
    void imagePickerControllerDidCancel(UIImagePickerController* picker) override {
        ++cancels;
        // The false branch runs the interface's own default, standing in for a delegate that has
        // no cancel method. The count goes up before the choice, so it reads 1 either way.
        if (handlesCancel) picker->dismissViewControllerAnimatedCompletion(true);
        else UIImagePickerControllerDelegate::imagePickerControllerDidCancel(picker);
    }
    std::string className() const override { return "PickingScreen"; }

private:
    bool shown_ = false;
};

class PickerTestAppDelegate : public UIResponder, public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window;
    bool applicationDidFinishLaunchingWithOptions(UIApplication*, const std::shared_ptr<NSDictionary>&) override {
        window = UIWindow::make(UIScreen::mainScreen()->bounds());
        auto screen = std::make_shared<PickingScreen>();
        screen->init();
        screen->setTitle("Artwork");
        window->setRootViewController(UINavigationController::make(screen));
        window->makeKeyAndVisible();
        return true;
    }
    std::string className() const override { return "PickerTestAppDelegate"; }
};

class ImagePickerDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A function-local static runs its lambda once per process, while a fixture is built for
        // each test. The registered name must match the one given to driver_.
        static bool registered = [] {
            ClassRegistry::registerClass(
                std::make_shared<Class>("PickerTestAppDelegate", [] { return std::make_shared<PickerTestAppDelegate>(); }));
            return true;
        }();
        (void)registered;
        PickingScreen::picked.clear();
        PickingScreen::cancels = 0;
        PickingScreen::handlesCancel = true;
        device_.mkdirs("/var/mobile/Media/DCIM/100APPLE");
        // Written with 0002 ahead of 0001, so the expected row order 0001, 0002, 0003 differs from
        // the order of creation. The files must be there before the script opens the picker.
        for (const char* name : {"IMG_0002.JPG", "IMG_0001.JPG"})
            MediaFiles::writePhoto(device_.host(std::string("/var/mobile/Media/DCIM/100APPLE/") + name));
        device_.write("/var/mobile/Media/DCIM/100APPLE/IMG_0003.PNG", "broken");
        ASSERT_TRUE(driver_.launch());
    }
    // Runs a script on the launched app and returns one JSON object per "show" in it: two shows
    // give s[0] and s[1].
    std::vector<json> shows(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out;
        driver_.run(in, out);
        return DriverOutput::lines(out.str());
    }

    // Declared before driver_, so the device is built first and destroyed last, and outlives the
    // driver that runs on it.
    TestDevice device_;
    Driver driver_{"PickerTestAppDelegate"};
};

}  // namespace

TEST_F(ImagePickerDriverTest, RowsAreThePhotosAndATapHandsTheAssetURLOver) {
    // "tap 0 1" is section 0, row 1. With the rows sorted by name that is IMG_0002.JPG, the file
    // expected in picked below.
    auto s = shows("idle\nshow\ntap 0 1\nidle\nshow\n");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]["modal"], (json{{"class", "UIImagePickerController"}, {"title", "Photos"}}));
    EXPECT_EQ(s[0]["nav"]["title"], "Photos");
    EXPECT_EQ(s[0]["nav"]["right"]["title"], "Cancel");
    auto rows = s[0]["sections"][0]["rows"];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["text"], "IMG_0001.JPG");
    EXPECT_EQ(rows[0]["image"], "/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG");
    EXPECT_EQ(rows[2]["text"], "IMG_0003.PNG");
    EXPECT_EQ(rows[2]["image"], nullptr);   // does not decode

    ASSERT_EQ(PickingScreen::picked.size(), 1u);
    EXPECT_EQ(PickingScreen::picked[0], DCIMPhotos::assetURLText("/var/mobile/Media/DCIM/100APPLE/IMG_0002.JPG") + " public.image image");
    EXPECT_EQ(s[1]["modal"], nullptr);
    EXPECT_EQ(s[1]["controller"], "PickingScreen");
}

TEST_F(ImagePickerDriverTest, CancelGoesToTheDelegateOrDismissesThePicker) {
    // Both passes share one fixture, so what SetUp does for a test has to be redone by hand at the
    // end of the loop body.
    for (bool handles : {true, false}) {
        SCOPED_TRACE(handles);
        PickingScreen::handlesCancel = handles;
        auto s = shows("idle\nshow\nbar right\nidle\nshow\n");
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0]["modal"]["class"], "UIImagePickerController");
        EXPECT_EQ(s[1]["modal"], nullptr);
        EXPECT_TRUE(PickingScreen::picked.empty());
        EXPECT_EQ(PickingScreen::cancels, 1);
        PickingScreen::cancels = 0;
        // A new launch builds a new PickingScreen with shown_ false. The screen of the first pass
        // would not present a picker a second time.
        ASSERT_TRUE(driver_.launch());
    }
}
