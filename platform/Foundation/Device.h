#pragma once
// The device is a folder of the host, the device root. Every absolute path the system uses is
// a device path and resolves inside the root, like a chroot in user space: absolute symbolic
// links resolve against the root and ".." never climbs above it. With the root "/" nothing is
// mapped.
#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class DeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Device {
public:
    static Device& shared();

    // Sets the device root (a host folder). Throws DeviceError when it is not a folder.
    void setRoot(const std::string& hostRoot);
    const std::string& root() const { return root_; }
    bool isMapped() const { return root_ != "/"; }

    // The host path of a device path. Links on the way are resolved inside the root; the last
    // component is resolved too unless followFinal is false (for lstat, unlink, readlink).
    std::string hostPath(const std::string& devicePath, bool followFinal = true) const;
    // Mounts a host folder at a device path that is not in the root (the app's own bundle, which
    // lives in the build tree). Paths under the mount point map into that folder.
    void mount(const std::string& devicePath, const std::string& hostFolder);
    // The device path of a host path inside the root; the host path itself when outside.
    std::string devicePath(const std::string& hostPath) const;
    // The device path with every link resolved (".." and "." removed).
    std::string resolveDevicePath(const std::string& devicePath) const;

    // Reads ProductVersion of /System/Library/CoreServices/SystemVersion.plist. Throws
    // DeviceError naming the file when it is missing or malformed.
    void loadSystemVersion();
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(const std::string& version) { systemVersion_ = version; }
    // The version read as a single-precision number, as the system's version tests read it.
    float systemVersionFloat() const;

    std::string homeDirectory() const { return "/var/mobile"; }
    std::string temporaryDirectory() const { return "/tmp/"; }

    static constexpr const char* kSystemVersionPath = "/System/Library/CoreServices/SystemVersion.plist";

private:
    // What a path through a link loop resolves to: a name that exists nowhere in the root.
    static constexpr const char* kUnresolvable = "/.unresolvable-link-loop";
    bool kernelResolve(const std::string& devicePath, bool followFinal, std::string& host) const;
    std::string resolve(const std::string& devicePath, bool followFinal) const;
    std::vector<std::pair<std::string, std::string>> mounts_;
    std::string root_ = "/";
    std::atomic<int> rootFd_{-1};   // the root folder, for the kernel's resolution
    std::string systemVersion_ = "10.3.3";
};
