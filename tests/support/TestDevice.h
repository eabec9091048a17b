#pragma once
// A small device made in a temporary folder for one test: the root with /var linked to
// /private/var as on the device, SystemVersion.plist, the app bundle mounted, and on request
// the run-time libraries. Removed again when the test ends.
#include <string>
#include <vector>

class TestDevice {
public:
    explicit TestDevice(const std::string& systemVersion = "10.3.3");
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    const std::string& root() const { return root_; }
    // The host path of a device path (no links resolved: for building the device).
    std::string host(const std::string& devicePath) const;
    void mkdirs(const std::string& devicePath) const;
    void write(const std::string& devicePath, const std::string& contents) const;
    void writePlist(const std::string& devicePath, const std::string& xmlBody) const;   // body inside <plist>
    void link(const std::string& devicePath, const std::string& target) const;
    // Copies a built run-time library (libapplist.dylib, SpringBoardServices, JOCastle.dylib)
    // to its device path.
    void installLibrary(const std::string& name, const std::string& devicePath) const;
    // Copies a file of the host (a test fixture) to a device path.
    void copyIn(const std::string& hostFile, const std::string& devicePath) const;
    // A fixture of tests/fixtures.
    static std::string fixture(const std::string& name);

private:
    std::string root_;
};
