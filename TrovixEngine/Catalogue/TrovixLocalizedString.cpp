#include "TrovixLocalizedString.h"

#include <mutex>

#include "NSBundle.h"
#include "NSString.h"

namespace {
std::mutex bundleMutex;
std::shared_ptr<NSBundle> engineBundle;
int opens = 0;
}  // namespace

std::string TrovixLocalizedString(const std::string& key, const std::string&) {
    std::shared_ptr<NSBundle> bundle;
    {
        std::lock_guard<std::mutex> lock(bundleMutex);
        if (!engineBundle) {
            if (auto main = NSBundle::mainBundle()) {
                engineBundle = NSBundle::bundleWithPath(NSString::stringByAppendingPathComponent(main->resourcePath(), "TrovixEngine.bundle"));
                if (engineBundle) ++opens;
            }
        }
        bundle = engineBundle;
    }
    if (!bundle) return key;
    return bundle->localizedStringForKey(key, key, "");
}

std::string MainBundleText(const std::string& key) {
    auto bundle = NSBundle::mainBundle();
    return bundle ? bundle->localizedStringForKey(key, "", "") : key;
}

namespace TrovixLocalizedStrings {
int bundleOpenCount() {
    std::lock_guard<std::mutex> lock(bundleMutex);
    return opens;
}
void reset() {
    std::lock_guard<std::mutex> lock(bundleMutex);
    engineBundle.reset();
    opens = 0;
}
}  // namespace TrovixLocalizedStrings
