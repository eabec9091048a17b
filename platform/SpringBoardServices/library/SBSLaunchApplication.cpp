// The framework's launch call. The app is brought up by the system's screen (the front end),
// which reads the launches from LaunchRecord.
#include "LaunchRecord.h"
#include "NSLog.h"

// Returns 0 when the launch was taken, 1 when no app was named.
extern "C" int SBSLaunchApplicationWithIdentifier(const char* bundleIdentifier, bool suspended) {
    if (!bundleIdentifier || !*bundleIdentifier) {
        NSLog("SpringBoard services: launch without an app identifier refused");
        return 1;
    }
    LaunchRecord::recordLaunch(bundleIdentifier, suspended);
    NSLog("launched %@", std::string(bundleIdentifier));
    return 0;
}
