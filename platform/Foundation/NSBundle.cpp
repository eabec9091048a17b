#include "NSBundle.h"

#include "Device.h"
#include "NSData.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSString.h"
#include "PropertyList.h"
#include "StringsFile.h"

namespace {
std::mutex mainMutex;
std::shared_ptr<NSBundle> mainInstance;
}  // namespace

void NSBundle::setMainBundleHostPath(const std::string& hostFolder) {
    Device::shared().mount(kMainBundlePath, hostFolder);
    std::lock_guard<std::mutex> lock(mainMutex);
    mainInstance = std::make_shared<NSBundle>(kMainBundlePath);
}

std::shared_ptr<NSBundle> NSBundle::mainBundle() {
    std::lock_guard<std::mutex> lock(mainMutex);
    return mainInstance;
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& devicePath) {
    bool folder = false;
    if (devicePath.empty() || !NSFileManager::defaultManager()->fileExistsAtPath(devicePath, &folder) || !folder) return nullptr;
    return std::make_shared<NSBundle>(devicePath);
}

NSBundle::NSBundle(std::string path) : path_(std::move(path)) {
    std::string infoPath = NSString::stringByAppendingPathComponent(path_, "Info.plist");
    if (NSFileManager::defaultManager()->fileExistsAtPath(infoPath)) {
        try {
            info_ = cast<NSDictionary>(PropertyList::readFile(infoPath));
        } catch (const NSException& e) {
            NSLog("Unreadable bundle information %@", e.reason());
        }
    }
    if (!info_) info_ = NSDictionary::make();
}

std::string NSBundle::pathForResource(const std::string& name, const std::string& type, const std::string& directory) const {
    std::string file = type.empty() ? name : name + "." + type;
    std::string folder = directory.empty() ? path_ : NSString::stringByAppendingPathComponent(path_, directory);
    auto fm = NSFileManager::defaultManager();
    for (const char* localization : {"", "en.lproj", "Base.lproj"}) {
        std::string candidate = NSString::stringByAppendingPathComponent(
            NSString::stringByAppendingPathComponent(folder, localization), file);
        if (fm->fileExistsAtPath(candidate)) return candidate;
    }
    return "";
}

id NSBundle::objectForInfoDictionaryKey(const std::string& key) const { return info_->objectForKey(key); }

std::string NSBundle::bundleIdentifier() const { return info_->stringForKey("CFBundleIdentifier"); }

const std::map<std::string, std::string>& NSBundle::table(const std::string& name) {
    auto it = tables_.find(name);
    if (it != tables_.end()) return it->second;
    std::map<std::string, std::string> entries;
    std::string path = pathForResource(name, "strings");
    if (!path.empty())
        if (auto data = NSData::dataWithContentsOfFile(path))
            entries = StringsFile::parse(std::string(data->bytes().begin(), data->bytes().end()));
    return tables_.emplace(name, std::move(entries)).first->second;
}

std::string NSBundle::localizedStringForKey(const std::string& key, const std::string& value, const std::string& tableName) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& entries = table(tableName.empty() ? "Localizable" : tableName);
    auto it = entries.find(key);
    if (it != entries.end()) return it->second;
    return value.empty() ? key : value;
}
