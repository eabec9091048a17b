#include "TemporaryFolders.h"

#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSPathUtilities.h"
#include "NSString.h"

std::optional<std::string> TemporaryFolders::imagesFolder() { return folder("%@/images/"); }
std::optional<std::string> TemporaryFolders::audioFolder() { return folder("%@/audio/"); }

std::optional<std::string> TemporaryFolders::folder(const char* format) {
    auto bundle = NSBundle::mainBundle();
    std::string identifier = bundle ? bundle->bundleIdentifier() : "";
    if (identifier.empty()) return std::nullopt;
    std::string path = NSTemporaryDirectory() + NSString::stringWithFormat(format, identifier);
    // One level only; an existing folder is kept and a failure shows later as a missing file.
    NSFileManager::defaultManager()->createDirectoryAtPath(path, false, 0755);
    return path;
}
