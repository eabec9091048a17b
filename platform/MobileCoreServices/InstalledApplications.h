#pragma once
// A reading of the device's installed apps: user apps (/var/containers/Bundle/Application and
// the older /var/mobile/Applications), stashed apps (/var/stash/Applications) and system apps
// (/Applications), each named by its Info.plist, with the data containers of
// /var/mobile/Containers/Data/Application matched to them by their metadata plists.
//
// A reading is made once and never changes; a new reading replaces the latest one. App folders
// that cannot serve (no or unreadable Info.plist, no identifier, an identifier taken already)
// are passed over with one log line naming the folder.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "InstalledApplication.h"

class InstalledApplications {
public:
    // Reads the device's folders now; the reading becomes the latest.
    static std::shared_ptr<const InstalledApplications> read();
    // The latest reading; read now when there is none yet or it was made of another device root.
    static std::shared_ptr<const InstalledApplications> latest();
    // How many readings this process has made.
    static unsigned long readingCount();

    // In the order they were found: user apps, older user apps, stashed apps, system apps.
    const std::vector<InstalledApplication>& applications() const { return applications_; }
    // Nullptr for an identifier that is not installed.
    const InstalledApplication* applicationForIdentifier(const std::string& bundleIdentifier) const;
    // The number of this reading (1 for the first of the process).
    unsigned long generation() const { return generation_; }

    static constexpr const char* kUserApplicationsPath = "/var/containers/Bundle/Application";
    static constexpr const char* kLegacyApplicationsPath = "/var/mobile/Applications";
    static constexpr const char* kStashedApplicationsPath = "/var/stash/Applications";
    static constexpr const char* kSystemApplicationsPath = "/Applications";
    static constexpr const char* kDataContainersPath = "/var/mobile/Containers/Data/Application";
    static constexpr const char* kContainerMetadataName = ".com.apple.mobile_container_manager.metadata.plist";

    InstalledApplications(std::vector<InstalledApplication> applications, std::string root, unsigned long generation);

private:
    std::vector<InstalledApplication> applications_;
    std::unordered_map<std::string, size_t> byIdentifier_;
    std::string root_;
    unsigned long generation_;
};
