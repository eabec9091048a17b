/*
 * Asks Device for the home and temporary folders, and builds the one user-domain path under "~",
 * which NSString expands when the caller wants it in full.
 */
#include "NSPathUtilities.h"

#include "Device.h"
#include "NSString.h"

std::string NSHomeDirectory() { return Device::shared().homeDirectory(); }

std::string NSTemporaryDirectory() { return Device::shared().temporaryDirectory(); }

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domains,
                                                             bool expandTilde) {
    // Without the user-domain bit the list is empty, so callers must check it before taking the
    // first element.
    if (!(domains & NSUserDomainMask)) return {};
    const char* folder = "Library";
    switch (directory) {
        case NSLibraryDirectory: folder = "Library"; break;
        case NSDocumentDirectory: folder = "Documents"; break;
        case NSCachesDirectory: folder = "Library/Caches"; break;
        case NSDesktopDirectory: folder = "Desktop"; break;
    }
    std::string path = std::string("~/") + folder;
    return {expandTilde ? NSString::stringByExpandingTildeInPath(path) : path};
}
