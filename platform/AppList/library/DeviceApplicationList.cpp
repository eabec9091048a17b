#include "DeviceApplicationList.h"

#include "AppIcon.h"
#include "InstalledApplications.h"
#include "NSLog.h"
#include "NSNumber.h"
#include "NSString.h"

std::shared_ptr<NSDictionary> DeviceApplicationList::applications() {
    auto reading = InstalledApplications::read();
    auto names = NSDictionary::make();
    for (const auto& app : reading->applications()) names->setObject(NSStr(app.displayName), app.bundleIdentifier);
    return names;
}

id DeviceApplicationList::valueForKeyForDisplayIdentifier(const std::string& key, const std::string& displayIdentifier) {
    auto reading = InstalledApplications::latest();
    const InstalledApplication* app = reading->applicationForIdentifier(displayIdentifier);
    if (!app) return nullptr;
    if (key == "isSystemApplication") return NSNumber::make(app->isSystemApplication);
    if (key == "displayName") return NSStr(app->displayName);
    return nullptr;
}

std::shared_ptr<UIImage> DeviceApplicationList::iconOfSizeForDisplayIdentifier(int size, const std::string& displayIdentifier) {
    auto reading = InstalledApplications::latest();
    const InstalledApplication* app = reading->applicationForIdentifier(displayIdentifier);
    if (!app) return nullptr;
    std::string problem;
    auto icon = AppIcon::iconOfSize(size, *app, problem);
    if (icon) return icon;
    std::lock_guard<std::mutex> lock(mutex_);
    if (loggedGeneration_ != reading->generation()) {
        loggedGeneration_ = reading->generation();
        logged_.clear();
    }
    if (logged_.emplace(app->bundleIdentifier, size).second) NSLog("App list: %@: %@", app->bundlePath, problem);
    return nullptr;
}
