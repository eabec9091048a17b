#pragma once
// The standard user defaults: registered defaults (not stored) under the stored values, which
// persist as the plist of the app's preferences in the device
// (/var/mobile/Library/Preferences/<bundle id>.plist). A stored value is written at once;
// synchronize writes what an earlier write could not.
#include <mutex>
#include <string>

#include "NSDictionary.h"

class NSUserDefaults : public NSObject {
public:
    static std::shared_ptr<NSUserDefaults> standardUserDefaults();
    // Forgets the shared instance (tests, or a new device root).
    static void resetStandardUserDefaults();

    void registerDefaults(const std::shared_ptr<NSDictionary>& defaults);
    id objectForKey(const std::string& key);
    void setObject(id value, const std::string& key);
    void removeObjectForKey(const std::string& key);
    std::string stringForKey(const std::string& key);   // "" when absent or not a text
    long long integerForKey(const std::string& key);     // a text reads as its number, else 0
    bool boolForKey(const std::string& key);
    double doubleForKey(const std::string& key);
    void setInteger(long long value, const std::string& key);
    void setBool(bool value, const std::string& key);
    bool synchronize();

    std::string preferencesPath() const { return path_; }
    std::string className() const override { return "NSUserDefaults"; }

    explicit NSUserDefaults(std::string preferencesPath);

private:
    bool writeLocked();
    std::mutex mutex_;
    std::string path_;
    std::shared_ptr<NSDictionary> registered_ = NSDictionary::make();
    std::shared_ptr<NSDictionary> stored_ = NSDictionary::make();
    bool dirty_ = false;
};
