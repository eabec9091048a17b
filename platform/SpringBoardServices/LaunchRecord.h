#pragma once
// The apps that SpringBoard services were asked to launch, in order, for the front end and the
// tests to read.
#include <string>
#include <vector>

class LaunchRecord {
public:
    struct Launch {
        std::string bundleIdentifier;
        bool suspended = false;   // launched into the background
    };
    static void recordLaunch(const std::string& bundleIdentifier, bool suspended);
    static std::vector<Launch> launches();
    // The number of launches so far (readers compare it to see a new one).
    static size_t count();
    static void clear();
};
