/*
 * Draws the front window into an image context, turns the result for a landscape status bar, and
 * writes it as a PNG into a folder on the user's Desktop. The file name comes from the screen's
 * pixel size, not from the image that was drawn. A small class object offers the action to callers
 * that know just its name, and it has to be registered before such a lookup can work. The early
 * checks log their reason and return before anything is written; the outcome of the write itself
 * is logged at the end.
 */
#include "ScreenshotMode.h"

#include <mutex>

#include "ClassRegistry.h"
#include "NSBundle.h"
#include "NSError.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSPathUtilities.h"
#include "NSString.h"
#include "UIApplication.h"
#include "UIGraphics.h"
#include "UIImage+CS_Extensions.h"
#include "UIScreen.h"
#include "UIWindow.h"

namespace {
// Pairs a file name with the picture's height in pixels as the user sees it, so a landscape row
// holds the shorter side: 768 belongs to a picture of 1024 by 768.
struct LaunchImage {
    int pixelSide;
    const char* name;
};
constexpr LaunchImage kLaunchImages[] = {
    {480, "Default.png"},
    {768, "Default-Landscape~ipad.png"},
    {960, "Default@2x.png"},
    {1024, "Default-Portrait~ipad.png"},
    {1136, "Default-568h@2x.png"},
    {1334, "Default-iPhone6.png"},
    {1536, "Default-Landscape@2x~ipad.png"},
    {2048, "Default-Portrait@2x~ipad.png"},
    {2208, "Default-iPhone6Plus.png"},
};

// The class object: answers "takeScreenShot" by name.
class ScreenshotModeClass : public Class {
public:
    ScreenshotModeClass() : Class("ScreenshotMode", [] { return std::make_shared<ScreenshotMode>(); }) {}

protected:
    const MethodTable* methodTable() const override {
        // The action is static and returns nothing, so the receiver and the argument are ignored
        // and an empty id is handed back. The table is static because the caller gets a pointer to
        // it.
        static MethodTable table{nullptr, {{"takeScreenShot", [](NSObject*, id) {
                                                 ScreenshotMode::takeScreenShot();
                                                 return id();
                                             }}}};
        return &table;
    }
};
}  // namespace

void ScreenshotMode::registerClass() {
    static std::once_flag once;
    std::call_once(once, [] { ClassRegistry::registerClass(std::make_shared<ScreenshotModeClass>()); });
}

std::string ScreenshotMode::launchImageName(int pixelSide, int otherSide) {
    for (const auto& image : kLaunchImages)
        if (image.pixelSide == pixelSide) return image.name;
    return NSString::stringWithFormat("%i_x_%i.png", otherSide, pixelSide);
}

std::string ScreenshotMode::userOfDesktopPath(const std::string& desktop) {
    auto pieces = NSString::componentsSeparatedByString(desktop, "/");
    // The leading slash yields an empty first piece, which is why the name sits at index 2 and not
    // 1.
    return pieces.size() < 3 ? "" : pieces[2];
}

void ScreenshotMode::takeScreenShot() {
    auto application = UIApplication::sharedApplication();
    auto windows = UIWindow::windows();
    if (windows.empty()) {
        NSLog("No window to take a screenshot of; nothing written");
        return;
    }
    auto window = windows.front();
    CGSize size = window->bounds().size;
    auto screen = UIScreen::mainScreen();
    NSLog("img is %f * %f", size.width, size.height);
    NSLog("img is %f", screen->scale());
    if (size.width <= 0 || size.height <= 0) {
        NSLog("The window has no size; nothing written");
        return;
    }

    if (screen->respondsToSelector("scale")) UIGraphicsBeginImageContextWithOptions(size, false, screen->scale());
    else UIGraphicsBeginImageContext(size);
    window->layer()->renderInContext(UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    // Ended before the image is tested, so that the early return below cannot leave the context on
    // the stack.
    UIGraphicsEndImageContext();
    if (!image) {
        NSLog("The window could not be drawn; nothing written");
        return;
    }
    NSLog("img is %f * %f", image->size().width, image->size().height);

    long orientation = application->statusBarOrientation();
    if (orientation == UIInterfaceOrientationLandscapeLeft) image = UIImageCSExtensions::imageRotatedByDegrees(image, 90);
    else if (orientation == UIInterfaceOrientationLandscapeRight) image = UIImageCSExtensions::imageRotatedByDegrees(image, -90);

    auto data = UIImagePNGRepresentation(image);
    NSLog("img is %f * %f", image ? image->size().width : 0.0, image ? image->size().height : 0.0);
    auto png = UIImage::imageWithData(data);
    NSLog("img is %f * %f", png ? png->size().width : 0.0, png ? png->size().height : 0.0);

    bool landscape = orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight;
    int widthSide = static_cast<int>(screen->scale() * screen->bounds().size.width);
    int heightSide = static_cast<int>(screen->scale() * screen->bounds().size.height);
    // The bounds are taken as those of the upright screen, so in landscape their width is the
    // height the user sees.
    int pixelSide = landscape ? widthSide : heightSide, otherSide = landscape ? heightSide : widthSide;
    std::string name = launchImageName(pixelSide, otherSide);

    // The user's name is the third piece of the Desktop path ("/Users/NAME/Desktop").
    auto desktops = NSSearchPathForDirectoriesInDomains(NSDesktopDirectory, NSUserDomainMask, true);
    std::string desktop = desktops.empty() ? "" : desktops.front();
    std::string user = userOfDesktopPath(desktop);
    if (user.empty()) {
        NSLog("The Desktop folder %@ names no user; nothing written", desktop);
        return;
    }
    auto main = NSBundle::mainBundle();
    std::string folder = NSString::stringWithFormat("/Users/%@/Desktop/%@/", user,
                                                    main ? NSString::textOf(main->objectForInfoDictionaryKey("CFBundleName")) : "");
    auto files = NSFileManager::defaultManager();
    if (!files->fileExistsAtPath(folder)) files->createDirectoryAtPath(folder, true);
    std::string path = NSString::stringWithFormat("%@%@", folder, name);
    std::shared_ptr<NSError> error;
    auto output = png ? UIImagePNGRepresentation(png) : nullptr;
    bool success = output && output->writeToFile(path, true, &error);
    // Without PNG data the write is never tried and sets no error, so one is made here for the log
    // line.
    if (!output && !error) error = NSError::make("NSCocoaErrorDomain", 4, "The image has no PNG data.");
    NSLog("success is %i, error is %@", success ? 1 : 0, error);
}
