#pragma once
// The app list of this device: applications reads the device's app folders anew; the other
// calls answer from the latest reading, so a search reads every app's folder once.
#include <mutex>
#include <set>

#include "ALApplicationList.h"

class DeviceApplicationList : public ALApplicationList {
public:
    std::shared_ptr<NSDictionary> applications() override;
    id valueForKeyForDisplayIdentifier(const std::string& key, const std::string& displayIdentifier) override;
    std::shared_ptr<UIImage> iconOfSizeForDisplayIdentifier(int size, const std::string& displayIdentifier) override;

private:
    // Every missing icon is logged once per reading.
    std::mutex mutex_;
    unsigned long loggedGeneration_ = 0;
    std::set<std::pair<std::string, int>> logged_;
};
