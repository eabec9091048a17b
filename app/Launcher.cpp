/*
 * Turns the command line into a running app: the options are parsed, the device root and the app
 * bundle are checked, the screen is sized, and then the app runs under the browser front end or a
 * driver script. The steps build on each other, since the device must be set before its apps are
 * listed and the screen must have its size before the app starts. Both ways of running return a
 * status to the same closing steps, which stop the import listeners. Signals are taken by a thread
 * of their own that stops the main run loop.
 */
#include "Launcher.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "AppDelegate.h"
#include "Clock.h"
#include "Device.h"
#include "Driver.h"
#include "FrontEndServer.h"
#include "Gremlin.h"
#include "ImportRecord.h"
#include "JOCastleLoader.h"
#include "JODebox.h"
#include "JODeboxListener.h"
#include "LSApplicationProxy.h"
#include "LaunchRecord.h"
#include "NSBundle.h"
#include "NSLog.h"
#include "NSNumber.h"
#include "NSRunLoop.h"
#include "NSString.h"
#include "PlaybackRecord.h"
#include "ScreenRecords.h"
#include "ScreenReport.h"
#include "SystemMain.h"
#include "UIScreen.h"

namespace {
const char* kUsage =
    "usage: velmora --device DIR [--port N] [--drive FILE|-] [--screen WxH@S]\n"
    "  --device DIR   the device root (a copy or a mount of a device's file system)\n"
    "  --port N       serve the screens on 127.0.0.1:N (default: a free port)\n"
    "  --drive FILE   work the app with the commands of FILE (- for standard input)\n"
    "  --screen WxH@S the main screen in points and its scale (default 320x568@2)\n";

// Ctrl-C and termination stop the main run loop; the loop then returns and the process ends.
void watchSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Blocked before the waiting thread is created, because a new thread inherits the mask. A
    // signal left unblocked could end the process by its default action instead of reaching
    // sigwait.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int signal = 0;
        sigwait(&set, &signal);
        NSLog("Received signal %i, stopping", signal);
        NSRunLoop::main()->stop();
    }).detach();
}

// The installed apps as the app list and the application proxies show them.
void logInstalledApps() {
    auto list = AppDelegate::appList();
    if (!list) {
        NSLog("No app list: %@ is missing", std::string(AppDelegate::kAppListLibraryPath));
        return;
    }
    auto apps = list->applications();
    NSLog("Apps on the device: %lu", apps->count());
    for (const auto& identifier : apps->allKeys()) {
        bool system = Numbers::boolValue(list->valueForKeyForDisplayIdentifier("isSystemApplication", identifier));
        auto proxy = LSApplicationProxy::applicationProxyForIdentifier(identifier);
        // An app may have no proxy, and a proxy may lack either folder; the log then says "none"
        // in its place.
        auto bundle = proxy ? proxy->bundleURL() : nullptr;
        auto data = proxy ? proxy->dataContainerURL() : nullptr;
        NSLog("App %@ (%@), %@, bundle %@, data %@", list->valueForKeyForDisplayIdentifier("displayName", identifier),
              identifier, system ? "system" : "user", bundle ? bundle->path() : "none", data ? data->path() : "none");
    }
}

// The apps SpringBoard services were asked to launch, as the screen's record "launched".
void provideLaunchRecord() {
    // The list is built anew whenever the record is asked for, so launches made after this
    // registration show up too.
    ScreenRecords::setProvider("launched", [] {
        nlohmann::json launched = nlohmann::json::array();
        for (const auto& launch : LaunchRecord::launches()) launched.push_back(launch.bundleIdentifier);
        return launched.dump();
    });
}

// The players' state, as the screen's record "playback".
void providePlaybackRecord() {
    ScreenRecords::setProvider("playback", [] { return PlaybackRecord::json(); });
}

// The app on the real clock with the screens served to a browser; runs until it is stopped.
int runWithFrontEnd(int argc, char** argv, int port) {
    auto driver = std::make_shared<Driver>(SystemMain::kDelegateClassName);
    // The server gets two callbacks: the first yields the current screens as JSON, the second
    // passes a command line to the driver. The driver's text output is dropped here and its result
    // alone goes back. The shared pointer captured by the second keeps the driver alive as long as
    // the server holds the callback.
    FrontEndServer server({[] {
                               // The display pass a device makes at the end of each turn comes
                               // first, so the JSON shows the rows on screen.
                               ScreenReport::display();
                               return ScreenReport::json();
                           },
                           [driver](const std::string& line) {
                               std::ostringstream ignored;
                               return driver->execute(line, ignored);
                           }});
    std::string error;
    // Started before the app, so that a port that cannot be served ends the run before the main
    // loop is entered.
    if (!server.start(port, error)) {
        std::fprintf(stderr, "velmora: %s\n", error.c_str());
        return 1;
    }
    std::printf("Velmora+ is running at %s\n", server.address().c_str());
    // The main loop blocks next, and a piped stdout is buffered, so without the flush a reader
    // might not see the address until the end.
    std::fflush(stdout);
    int status = SystemMain::main(argc, argv);
    server.stop();
    return status;
}
}  // namespace

bool Launcher::parse(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the argument after the current one and moves the index past it, so the loop does
        // not read the value as an option. With "--port" as the last argument it reports "--port
        // needs a value".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "--device") {
            if (!value(options.device)) return false;
        } else if (arg == "--drive") {
            if (!value(options.drive)) return false;
        } else if (arg == "--port") {
            std::string text;
            if (!value(text)) return false;
            char* end = nullptr;
            long port = std::strtol(text.c_str(), &end, 10);
            // Trailing characters are refused: "80x" leaves the end pointer at "x". Port 0 passes
            // and stands for a free port.
            if (!end || *end || port < 0 || port > 65535) {
                error = "--port needs a port number, not " + text;
                return false;
            }
            options.port = static_cast<int>(port);
        } else if (arg == "--screen") {
            std::string text;
            if (!value(text) || !parseScreen(text, options, error)) return false;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            error = "unknown argument " + arg;
            return false;
        }
    }
    // Asking for help lifts the need for a device, but a bad argument elsewhere on the line is
    // still an error.
    if (!options.help && options.device.empty()) {
        error = "no device given (--device DIR)";
        return false;
    }
    return true;
}

bool Launcher::parseScreen(const std::string& text, Options& options, std::string& error) {
    int width = 0, height = 0, used = 0;
    double scale = 0;
    // The %n count must equal the whole length: "320x568@2" uses all 9 characters, while
    // "320x568@2x" uses 9 of 10 and is refused. The scale test is written as a negated range so
    // that "nan", which %lf accepts, fails as well.
    if (std::sscanf(text.c_str(), "%dx%d@%lf%n", &width, &height, &scale, &used) != 3 || used != static_cast<int>(text.size()) ||
        width < 1 || width > 2048 || height < 1 || height > 2048 || !(scale >= 1 && scale <= 3)) {
        error = "--screen needs WxH@S (sides of 1 to 2048 points, a scale from 1 to 3), not " + text;
        return false;
    }
    // Stored after all checks have passed, so a refused text leaves the earlier values in place.
    options.screenWidth = width;
    options.screenHeight = height;
    options.screenScale = scale;
    return true;
}

std::string Launcher::appBundleBeside(const std::string& executable) {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink adds no terminating zero, so the string is built from the returned length. The path
    // given by the caller serves when the link cannot be read.
    std::string self = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : executable;
    return NSString::stringByDeletingLastPathComponent(self) + "/Velmora+.app";
}

int Launcher::main(int argc, char** argv) {
    Options options;
    std::string error;
    // The exit status is 2 for a bad command line and 1 for a device or bundle that cannot be
    // used; otherwise it is whatever the run returns.
    if (!parse(argc, argv, options, error)) {
        std::fprintf(stderr, "velmora: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // A driven run keeps time on the manual clock, set before any thread starts.
    if (!options.drive.empty()) Clock::useManualClock();
    try {
        Device::shared().setRoot(options.device);
        Device::shared().loadSystemVersion();
    } catch (const DeviceError& e) {
        std::fprintf(stderr, "velmora: %s\n", e.what());
        return 1;
    }
    std::string bundle = appBundleBeside(argv[0]);
    if (::access((bundle + "/Info.plist").c_str(), R_OK) != 0) {
        std::fprintf(stderr, "velmora: the app bundle is missing: %s\n", bundle.c_str());
        return 1;
    }
    NSBundle::setMainBundleHostPath(bundle);
    UIScreen::mainScreen()->setBounds(CGRectMake(0, 0, options.screenWidth, options.screenHeight));
    UIScreen::mainScreen()->setScale(options.screenScale);
    // Comes before the front-end server is started, so that threads created from here on inherit
    // the blocked signals.
    watchSignals();
    NSLog("Device %@, system version %@", Device::shared().root(), Device::shared().systemVersion());
    logInstalledApps();
    // Needed here for the driven run, which does not go through SystemMain::main; for the other
    // run the second load() does nothing.
    SystemMain::load();
    provideLaunchRecord();
    providePlaybackRecord();
    // The outside importers of the device: JOCastle when the device has it, JODebox's listener
    // and Gremlin.
    ImportRecord::publish();
    JOCastleLoader::loadIfPresent();
    // A listener that cannot start is logged and the app runs on without it.
    if (!JODeboxListener::start()) NSLog("JODebox listener: cannot serve %@", std::string(JODebox::kCenterName));
    Gremlin::start();
    int status = options.drive.empty() ? runWithFrontEnd(argc, argv, options.port)
                                       : Driver::runScript(options.drive, SystemMain::kDelegateClassName);
    JODeboxListener::stop();
    Gremlin::stop();
    NSLog("Stopped");
    return status;
}
