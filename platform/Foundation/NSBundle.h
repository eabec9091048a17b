#pragma once
// Bundles: folders with an Info.plist, resources and strings tables. The main bundle is the
// app bundle built from resources/, mounted in the device at kMainBundlePath.
#include <map>
#include <mutex>
#include <string>

#include "NSDictionary.h"

class NSBundle : public NSObject {
public:
    static constexpr const char* kMainBundlePath = "/Applications/Velmora+.app";

    static std::shared_ptr<NSBundle> mainBundle();
    // Mounts the host folder as the main bundle (called once at start-up and by tests).
    static void setMainBundleHostPath(const std::string& hostFolder);
    // Nil when the path is not a folder.
    static std::shared_ptr<NSBundle> bundleWithPath(const std::string& devicePath);

    const std::string& bundlePath() const { return path_; }
    std::string resourcePath() const { return path_; }
    // Device path of a resource; "" when it is not there. The type may be empty, or given as
    // part of the name; the folder is relative to the resource path.
    std::string pathForResource(const std::string& name, const std::string& type, const std::string& directory = "") const;
    std::shared_ptr<NSDictionary> infoDictionary() const { return info_; }
    id objectForInfoDictionaryKey(const std::string& key) const;
    std::string bundleIdentifier() const;
    // The text for a key from the table (Localizable when empty) of the preferred localization;
    // value when the table has none (the key itself when value is empty).
    std::string localizedStringForKey(const std::string& key, const std::string& value, const std::string& table = "");

    std::string className() const override { return "NSBundle"; }
    explicit NSBundle(std::string path);

private:
    const std::map<std::string, std::string>& table(const std::string& name);
    std::string path_;
    std::shared_ptr<NSDictionary> info_;
    std::mutex mutex_;
    std::map<std::string, std::map<std::string, std::string>> tables_;
};
