#pragma once
// The command line of velmora: picks the device root, loads its system version, mounts the
// app bundle and starts the app, either on the real clock with its screens served to a browser
// (the address is printed) or worked by a driver script on the manual clock; Ctrl-C ends it
// cleanly.
#include <string>

class Launcher {
public:
    struct Options {
        std::string device;
        std::string drive;   // a driver script, "-" for standard input
        int port = 0;
        bool help = false;
        // The main screen: points wide and high, and scale.
        double screenWidth = 320, screenHeight = 568, screenScale = 2;
    };
    static int main(int argc, char** argv);
    // Parses the arguments; returns false with a message on a bad one.
    static bool parse(int argc, char** argv, Options& options, std::string& error);
    // "WxH@S": sides in points (1 to 2048) and a scale from 1 to 3.
    static bool parseScreen(const std::string& text, Options& options, std::string& error);
    // The app bundle built beside the executable.
    static std::string appBundleBeside(const std::string& executable);
};
