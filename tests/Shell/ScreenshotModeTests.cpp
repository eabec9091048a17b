// The developer's screenshot tool: the launch image's name and size, the turn in landscape, the
// picture of the screen in the file, the log lines and the failures; and the image turn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

#include "LogCapture.h"
#include "NSData.h"
#include "NSFileManager.h"
#include "ScreenshotMode.h"
#include "ShellHarness.h"
#include "UIApplication.h"
#include "UIGraphics.h"
#include "UIImage+CS_Extensions.h"
#include "UIScreen.h"

namespace {
// w by h points at a scale, red in the top half, blue below.
std::shared_ptr<UIImage> redTop(double w, double h, double scale = 1) {
    // The context has its origin at the top left, so the band filled from y 0 is the upper one.
    // For 100 by 50, red covers y 0 to 25 and blue 25 to 50.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), false, scale);
    auto context = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, w, h / 2));
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextFillRect(context, CGRectMake(0, h / 2, w, h / 2));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Bytes are in the order red, green, blue, alpha. The wide margins allow for slight blending when
// an image is redrawn, and a clear pixel of four zeros counts as neither colour.
bool isRed(std::array<uint8_t, 4> p) { return p[0] > 200 && p[2] < 60; }
bool isBlue(std::array<uint8_t, 4> p) { return p[2] > 200 && p[0] < 60; }

// Ends with a slash, so that a file name can be appended as it is.
const char* kFolder = "/Users/mobile/Desktop/Velmora+/";

// The PNG the tool wrote, decoded; nil when there is none.
CGImageRef written(const std::string& name) {
    auto data = NSData::dataWithContentsOfFile(std::string(kFolder) + name);
    auto image = data ? UIImage::imageWithData(data) : nullptr;
    return image ? image->CGImage() : nullptr;
}

// The main screen set for one test.
struct Screen {
    // The old bounds and scale are read in the initializer list, before the body changes the
    // screen. Inside the body, scale is the parameter, not the member of that name.
    Screen(double w, double h, double scale) : bounds(UIScreen::mainScreen()->bounds()), scale(UIScreen::mainScreen()->scale()) {
        UIScreen::mainScreen()->setBounds(CGRectMake(0, 0, w, h));
        UIScreen::mainScreen()->setScale(scale);
    }
    // Here scale is the member, the value saved at construction. The orientation goes back to 1,
    // portrait, because a test may have turned the app with the driver.
    ~Screen() {
        UIScreen::mainScreen()->setBounds(bounds);
        UIScreen::mainScreen()->setScale(scale);
        UIApplication::sharedApplication()->setStatusBarOrientation(1);
    }
    CGRect bounds;
    double scale;
};
}  // namespace

TEST(ImageTurn, TheBoxGrowsAndTheTurnIsClockwise) {
    struct Case {
        double degrees;
        double w, h, scale;
        size_t width, height;
        const char* red;   // where the top band goes: "top", "right", "left", "bottom"
    };
    // The box of a turned image is |w cos| + |h sin| wide and |w sin| + |h cos| high: 100 by 50 at
    // 90 degrees gives 50 by 100, and 100 by 100 at 45 degrees gives 141.4 each way. The row at
    // scale 2 starts from 200 by 100 pixels and still ends as 50 by 100, because the result is at
    // scale 1.
    const Case cases[] = {
        {90, 100, 50, 1, 50, 100, "right"}, {-90, 100, 50, 1, 50, 100, "left"}, {180, 40, 40, 1, 40, 40, "bottom"},
        {0, 40, 20, 1, 40, 20, "top"},      {90, 100, 50, 2, 50, 100, "right"}, {45, 100, 100, 1, 141, 141, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + " at scale " + std::to_string(c.scale));
        auto turned = UIImageCSExtensions::imageRotatedByDegrees(redTop(c.w, c.h, c.scale), c.degrees);
        ASSERT_NE(turned, nullptr);
        EXPECT_EQ(turned->scale(), 1);
        auto pixels = turned->CGImage();
        // One pixel of tolerance covers the rounding of sizes such as 141.4.
        EXPECT_NEAR(static_cast<double>(pixels->width()), static_cast<double>(c.width), 1);
        EXPECT_NEAR(static_cast<double>(pixels->height()), static_cast<double>(c.height), 1);
        // At 45 degrees no side of the box is wholly red or blue, so only the size is checked.
        if (!c.red) continue;
        size_t w = CGImageGetWidth(pixels), h = CGImageGetHeight(pixels);
        std::string red = c.red;
        auto at = [&](const std::string& side) {
            // The probes lie two pixels in from the edge, clear of blended border pixels: index 2
            // on one side, and on the other h - 3, which is 97 for a height of 100.
            if (side == "top") return pixels->pixelAt(w / 2, 2);
            if (side == "bottom") return pixels->pixelAt(w / 2, h - 3);
            if (side == "left") return pixels->pixelAt(2, h / 2);
            return pixels->pixelAt(w - 3, h / 2);
        };
        const char* opposite = red == "top" ? "bottom" : red == "bottom" ? "top" : red == "left" ? "right" : "left";
        EXPECT_TRUE(isRed(at(red)));
        EXPECT_TRUE(isBlue(at(opposite)));
    }
    // A square turned by 45 degrees leaves the corners of its box empty.
    auto diamond = UIImageCSExtensions::imageRotatedByDegrees(redTop(100, 100), 45)->CGImage();
    // The diamond touches its box only near the middle of each side, so a pixel by the corner must
    // have alpha 0.
    EXPECT_EQ(diamond->pixelAt(2, 2)[3], 0);
    EXPECT_EQ(UIImageCSExtensions::imageRotatedByDegrees(nullptr, 90), nullptr);
}

TEST(ScreenshotMode, TheLaunchImageNamedByThePixelSide) {
    // The arguments are height, then width, in pixels: 1136, 640 is an upright screen of 640 by
    // 1136. A pair without a launch image is named width_x_height, so 1000, 750 gives
    // 750_x_1000.png, and the swapped pair 640, 1136 gives 1136_x_640.png.
    const std::vector<std::tuple<int, int, std::string>> cases = {
        {480, 320, "Default.png"},        {960, 640, "Default@2x.png"},          {1136, 640, "Default-568h@2x.png"},
        {1334, 750, "Default-iPhone6.png"}, {2208, 1242, "Default-iPhone6Plus.png"}, {1024, 768, "Default-Portrait~ipad.png"},
        {768, 1024, "Default-Landscape~ipad.png"}, {2048, 1536, "Default-Portrait@2x~ipad.png"},
        {1536, 2048, "Default-Landscape@2x~ipad.png"}, {1000, 750, "750_x_1000.png"}, {640, 1136, "1136_x_640.png"},
    };
    for (const auto& [side, other, name] : cases) EXPECT_EQ(ScreenshotMode::launchImageName(side, other), name) << side;
}

TEST(ScreenshotMode, WritesThePictureOfTheScreen) {
    struct Case {
        double w, h, scale;
        long orientation;
        std::string name;
        size_t width, height;   // of the picture in the file
    };
    // Upright, 320 by 568 points at scale 2 give 640 by 1136 pixels, and upside down (2) gives the
    // same. In landscape (3 and 4) the name still counts pixels, 1136_x_640, but the picture has
    // passed through the image turn, which answers at scale 1, and so measures 568 by 320.
    const std::vector<Case> cases = {
        {320, 568, 2, 1, "Default-568h@2x.png", 640, 1136},
        {375, 500, 2, 1, "750_x_1000.png", 750, 1000},
        {320, 568, 2, 2, "Default-568h@2x.png", 640, 1136},
        {320, 568, 2, 4, "1136_x_640.png", 568, 320},
        {320, 568, 2, 3, "1136_x_640.png", 568, 320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " in orientation " + std::to_string(c.orientation));
        // Declared before the shell, so the size is in force at start-up and is put back only
        // after the shell is gone.
        Screen screen(c.w, c.h, c.scale);
        ShellHarness shell;
        shell.launch();
        ASSERT_EQ(shell.run("orientation " + std::to_string(c.orientation)), "");
        // Begins after the launch, so that the count covers the screenshot's own lines.
        LogCapture log;
        ASSERT_EQ(shell.run("screenshot"), "");
        auto picture = written(c.name);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(CGImageGetWidth(picture), c.width);
        EXPECT_EQ(CGImageGetHeight(picture), c.height);
        EXPECT_EQ(log.count("success is 1, error is (null)"), 1u);
        // Not blank: the navigation bar's band is not the table's colour. In landscape left the
        // top of the screen is at the picture's right, in landscape right at its left.
        auto bar = [&](double along) {
            // 42 points down the screen lies in the navigation bar. A turned picture has one pixel
            // to the point, so in orientation 4 the bar is at column 568 - 1 - 42 = 525 and in
            // orientation 3 at column 42. An upright picture has the screen's scale, which puts it
            // at row 84 for scale 2.
            if (c.orientation == 4) return picture->pixelAt(c.width - 1 - 42, static_cast<size_t>(along * static_cast<double>(c.height)));
            if (c.orientation == 3) return picture->pixelAt(42, static_cast<size_t>(along * static_cast<double>(c.height)));
            return picture->pixelAt(static_cast<size_t>(along * static_cast<double>(c.width)), static_cast<size_t>(42 * c.scale));
        };
        auto table = picture->pixelAt(c.width / 2, c.height / 2);
        EXPECT_NE(bar(0.3), table);
        // Two neighbouring spots must match, so that the difference from the table comes from a
        // plain band and not from a stray glyph.
        EXPECT_EQ(bar(0.3), bar(0.32));
    }
}

TEST(ScreenshotMode, LogsItsSteps) {
    Screen screen(320, 568, 2);
    ShellHarness shell;
    shell.launch();
    LogCapture log;
    ScreenshotMode::takeScreenShot();
    std::vector<std::string> sizes;
    for (const auto& line : log.lines())
        if (auto at = line.find("img is "); at != std::string::npos) sizes.push_back(line.substr(at));
    // The single number is the scale. The last line is the size in pixels, 320 * 2 by 568 * 2, and
    // the other three give the size in points.
    EXPECT_EQ(sizes, (std::vector<std::string>{"img is 320.000000 * 568.000000", "img is 2.000000", "img is 320.000000 * 568.000000",
                                               "img is 320.000000 * 568.000000", "img is 640.000000 * 1136.000000"}));
}

TEST(ScreenshotMode, AFailedWriteIsLoggedAndWritesNothing) {
    ShellHarness shell;
    // With a file at /Users the folders below it cannot be made, so the write has to fail.
    shell.device().write("/Users", "a file where the folder would go");
    shell.launch();
    LogCapture log;
    ScreenshotMode::takeScreenShot();
    // The first count finds the failure line whatever its error, and the second shows that the
    // error in it was not null.
    EXPECT_EQ(log.count("success is 0, error is "), 1u);
    EXPECT_EQ(log.count("success is 0, error is (null)"), 0u);
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(std::string(kFolder) + "Default-568h@2x.png"));
}

TEST(ScreenshotMode, WithoutAWindowNothingIsWritten) {
    ShellHarness shell;   // the device, without the app
    LogCapture log;
    ScreenshotMode::takeScreenShot();
    EXPECT_EQ(log.count("No window to take a screenshot of"), 1u);
    // Neither success nor failure is logged: the tool stops before it tries to write.
    EXPECT_EQ(log.count("success is"), 0u);
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(kFolder));
}

TEST(ScreenshotMode, TheUserIsTheThirdPieceOfTheDesktopPath) {
    // Split at the slashes, "/Users/anna/Desktop" gives "", "Users", "anna", "Desktop", and the
    // third piece is the user. "/Desktop" has only two pieces, and in "/var//Desktop" the third is
    // empty, so both answer "".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/var/mobile/Desktop", "mobile"}, {"/Users/anna/Desktop", "anna"}, {"/Desktop", ""}, {"", ""}, {"/var//Desktop", ""}};
    for (const auto& [path, user] : cases) EXPECT_EQ(ScreenshotMode::userOfDesktopPath(path), user) << path;
}

// velmora --screen sets the main screen before start-up; the driver's screenshot writes its file.
TEST(ScreenshotMode, TheCommandLineSetsTheScreen) {
    struct Case {
        std::string screen;
        int status;
        std::string file;   // "" when none is written
    };
    // A zero side, a side of 2049, a scale of 4, a missing scale and plain text each end the
    // program with status 2 and no picture.
    const std::vector<Case> cases = {
        {"375x500@2", 0, "750_x_1000.png"}, {"320x480@1", 0, "Default.png"}, {"0x480@1", 2, ""}, {"320x2049@1", 2, ""},
        {"320x480@4", 2, ""}, {"320x480", 2, ""}, {"wide", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // Only the device is used here: the app runs in a process of its own, on the same device
        // folder.
        ShellHarness shell;
        std::string script = shell.device().host("/script.txt");
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before the program reads it.
        std::ofstream(script) << "screenshot\nquit\n";
        std::string command = std::string(VELMORA_BINARY_DIR) + "/velmora --device '" + shell.device().root() + "' --screen '" + c.screen +
                              "' --drive '" + script + "' > /dev/null 2>&1";
        int status = std::system(command.c_str());
        // WEXITSTATUS has a meaning only when the command ended by itself.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        if (!c.file.empty()) {
            EXPECT_TRUE(std::ifstream(shell.device().host(std::string(kFolder) + c.file)).good());
        }
    }
}
