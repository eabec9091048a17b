#pragma once
// The developer's tool for the launch images: draws the app's first window as it looks now
// into a PNG named after the launch image that fits the screen, in a folder on the desktop of
// the machine's user ("/Users/NAME/Desktop/APP/"). The class is registered by name, so that a
// developer can call it by hand (the driver's `screenshot`).
#include <string>

#include "NSObject.h"

class ScreenshotMode : public NSObject {
public:
    static void takeScreenShot();
    // The launch image's name for a screen of that many pixels on its two sides.
    static std::string launchImageName(int pixelSide, int otherSide);
    // The user's name in a Desktop path: its third piece split at "/" ("/Users/NAME/Desktop");
    // "" when it has none.
    static std::string userOfDesktopPath(const std::string& desktop);
    // Makes the class known by its name (once).
    static void registerClass();

    std::string className() const override { return "ScreenshotMode"; }
};
