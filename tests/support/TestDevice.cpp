/*
 * Builds a throwaway device file tree in a temporary host directory and points the process-wide
 * device, bundle, defaults and alert state at it, so that a test starts from a known device. The
 * other methods turn device paths into host paths under that root and fill the tree. Because the
 * root is shared by the process, only one device should be alive at a time.
 */
#include "TestDevice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Device.h"
#include "NSBundle.h"
#include "NSUserDefaults.h"
#include "UIActionSheet.h"
#include "UIAlertView.h"

namespace fs = std::filesystem;

TestDevice::TestDevice(const std::string& systemVersion) {
    std::string pattern = (fs::temp_directory_path() / "velmora-device-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary device");
    root_ = buffer.data();
    mkdirs("/private/var/mobile");
    mkdirs("/private/var/tmp");
    // The target is relative so that it resolves inside the tree; "/private/var" would lead to the
    // host's own directory.
    link("/var", "private/var");
    mkdirs("/tmp");
    mkdirs("/usr/lib");
    mkdirs("/Applications");
    mkdirs("/System/Library/CoreServices");
    writePlist("/System/Library/CoreServices/SystemVersion.plist",
               "<dict><key>ProductName</key><string>iPhone OS</string><key>ProductVersion</key><string>" + systemVersion +
                   "</string></dict>");
    // The root comes first, since the version is read from the plist written just above.
    Device::shared().setRoot(root_);
    Device::shared().loadSystemVersion();
    NSBundle::setMainBundleHostPath(VELMORA_APP_BUNDLE);
    NSUserDefaults::resetStandardUserDefaults();
    UIAlertView::dismissAllForTesting();
    UIActionSheet::dismissAllForTesting();
}

TestDevice::~TestDevice() {
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ignored);
    Device::shared().setRoot("/");
}

// Plain joining, so the device path must begin with a slash.
std::string TestDevice::host(const std::string& devicePath) const { return root_ + devicePath; }

void TestDevice::mkdirs(const std::string& devicePath) const { fs::create_directories(host(devicePath)); }

void TestDevice::write(const std::string& devicePath, const std::string& contents) const {
    fs::create_directories(fs::path(host(devicePath)).parent_path());
    std::ofstream out(host(devicePath), std::ios::binary);
    out << contents;
}

// The body goes in as it is and must already be valid, escaped plist XML.
void TestDevice::writePlist(const std::string& devicePath, const std::string& xmlBody) const {
    write(devicePath,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">" +
              xmlBody + "</plist>\n");
}

// `target` is stored unchanged, without the root in front.
void TestDevice::link(const std::string& devicePath, const std::string& target) const {
    fs::create_directories(fs::path(host(devicePath)).parent_path());
    fs::create_symlink(target, host(devicePath));
}

void TestDevice::installLibrary(const std::string& name, const std::string& devicePath) const {
    copyIn(std::string(VELMORA_DEVICE_LIBS) + "/" + name, devicePath);
}

// Replaces a file that is already there.
void TestDevice::copyIn(const std::string& hostFile, const std::string& devicePath) const {
    fs::create_directories(fs::path(host(devicePath)).parent_path());
    fs::copy_file(hostFile, host(devicePath), fs::copy_options::overwrite_existing);
}

std::string TestDevice::fixture(const std::string& name) { return std::string(VELMORA_SOURCE_DIR) + "/tests/fixtures/" + name; }
