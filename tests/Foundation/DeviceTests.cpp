#include <gtest/gtest.h>

#include "Device.h"
#include "NSFileManager.h"
#include "NSString.h"
#include "TestDevice.h"

TEST(Device, AbsoluteLinksResolveInsideTheRoot) {
    TestDevice device;
    device.write("/private/var/mobile/a.txt", "x");
    device.link("/var/mobile/abs", "/private/var/mobile");
    EXPECT_EQ(Device::shared().hostPath("/var/mobile/abs/a.txt"), device.root() + "/private/var/mobile/a.txt");
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath("/var/mobile/abs/a.txt"));
}

TEST(Device, LinksAndDotDotNeverLeaveTheRoot) {
    TestDevice device;
    device.link("/var/mobile/escape", "../../../../../../etc");
    device.link("/var/mobile/abs-escape", "/../../etc/passwd");
    EXPECT_EQ(Device::shared().hostPath("/var/mobile/escape"), device.root() + "/etc");
    EXPECT_EQ(Device::shared().hostPath("/var/mobile/abs-escape"), device.root() + "/etc/passwd");
    EXPECT_EQ(Device::shared().hostPath("/../../../etc/passwd"), device.root() + "/etc/passwd");
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath("/var/mobile/abs-escape"));
}

TEST(Device, FinalLinkIsKeptWhenNotFollowed) {
    TestDevice device;
    device.link("/var/mobile/l", "/tmp");
    EXPECT_EQ(Device::shared().hostPath("/var/mobile/l", false), device.root() + "/private/var/mobile/l");
    EXPECT_EQ(Device::shared().hostPath("/var/mobile/l", true), device.root() + "/tmp");
}

TEST(Device, RootSlashMapsNothing) {
    Device::shared().setRoot("/");
    EXPECT_EQ(Device::shared().hostPath("/etc/../etc/hosts"), "/etc/../etc/hosts");
    EXPECT_EQ(Device::shared().devicePath("/etc/hosts"), "/etc/hosts");
}

TEST(Device, ResolvingDropsPrivateWhenTheRestExists) {
    TestDevice device;
    device.mkdirs("/private/var/stash/Applications/X.app");
    EXPECT_EQ(NSString::stringByResolvingSymlinksInPath("/var/stash/Applications/X.app"), "/var/stash/Applications/X.app");
    EXPECT_EQ(Device::shared().resolveDevicePath("/var/stash/Applications/X.app"), "/private/var/stash/Applications/X.app");
}

TEST(Device, MissingOrBadSystemVersionNamesTheFile) {
    TestDevice device;
    device.write("/System/Library/CoreServices/SystemVersion.plist", "not a plist at all");
    try {
        Device::shared().loadSystemVersion();
        FAIL() << "no error";
    } catch (const DeviceError& e) {
        EXPECT_NE(std::string(e.what()).find("SystemVersion.plist"), std::string::npos);
    }
    ::unlink(device.host("/System/Library/CoreServices/SystemVersion.plist").c_str());
    EXPECT_THROW(Device::shared().loadSystemVersion(), DeviceError);
    EXPECT_THROW(Device::shared().setRoot(device.root() + "/no-such-folder"), DeviceError);
}
