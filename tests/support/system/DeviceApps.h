#pragma once
// Installs apps on a test device in the layouts of the device: user apps in containers, the
// older user apps, stashed and system apps, data containers with their metadata, icon files.
#include <string>

#include "TestDevice.h"

class DeviceApps {
public:
    explicit DeviceApps(const TestDevice& device) : device_(device) {}

    // Each returns the bundle path as the device shows it; extra is more Info.plist entries (XML).
    std::string userApp(const std::string& uuid, const std::string& name, const std::string& identifier,
                        const std::string& extra = "") const;
    std::string legacyApp(const std::string& uuid, const std::string& name, const std::string& identifier,
                          const std::string& extra = "") const;
    std::string systemApp(const std::string& name, const std::string& identifier, const std::string& extra = "") const;
    std::string stashedApp(const std::string& name, const std::string& identifier, const std::string& extra = "") const;
    // An Info.plist of the identifier (none when empty) and the extra entries.
    void writeInfo(const std::string& bundlePath, const std::string& identifier, const std::string& extra) const;
    // A data container whose metadata names the identifier (a metadata plist without it when
    // empty); returns its path as the device shows it.
    std::string dataContainer(const std::string& uuid, const std::string& identifier) const;
    // A one-pixel PNG.
    void png(const std::string& devicePath) const;
    void installAppList() const;
    void installSpringBoardServices() const;

    // /var/... as written into /private/var/...
    static std::string stored(const std::string& devicePath);

private:
    const TestDevice& device_;
};
