#pragma once
// The app's standard folders, as device paths: its home (/var/mobile, as for an app installed
// beside the system apps), its temporary folder (ending in "/") and the folders of the user
// domain ("~/Library" and the like, the home expanded on request).
#include <string>
#include <vector>

enum NSSearchPathDirectory {
    NSLibraryDirectory,
    NSDocumentDirectory,
    NSCachesDirectory,
    NSDesktopDirectory,
};

enum NSSearchPathDomainMask {
    NSUserDomainMask = 1,
};

std::string NSHomeDirectory();
std::string NSTemporaryDirectory();
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domains,
                                                             bool expandTilde);
