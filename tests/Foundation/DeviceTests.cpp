/*
 * Checks how device paths become host paths below a root folder, and how the system version is
 * loaded from a file in that tree. A TestDevice supplies the tree, and its root is the one the
 * process-wide Device::shared() then works with, so it has to be constructed before a path is
 * looked up. In the tree /var is a link to private/var, which is why a path asked for under /var
 * comes back under /private/var. Failures in loading or in choosing a root are expected as
 * DeviceError with the path in the text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "Device.h"
#include "NSFileManager.h"
#include "NSString.h"
#include "TestDevice.h"

namespace {
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}  // namespace

// The link's text starts with a slash, which the host kernel would read from the host's own root.
// Resolution has to start again at the device root instead, so /var/mobile/abs/a.txt ends at
// /private/var/mobile/a.txt below device.root().
TEST(Device, AbsoluteLinksResolveInsideTheRoot) {
    TestDevice device;
    device.write("/private/var/mobile/a.txt", "x");
    device.link("/var/mobile/abs", "/private/var/mobile");
    EXPECT_EQ(Device::shared().hostPath("/var/mobile/abs/a.txt"), device.root() + "/private/var/mobile/a.txt");
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath("/var/mobile/abs/a.txt"));
}

TEST(Device, RelativeLinksResolveFromTheirFolder) {
    TestDevice device;
    device.write("/private/var/mobile/Media/song.mp3", "x");
    device.link("/private/var/mobile/Documents/music", "../Media");
    // The ".." counts from the folder that holds the link: /private/var/mobile/Documents plus
    // ../Media gives /private/var/mobile/Media, and song.mp3 is then added. resolveDevicePath
    // gives the same place without the host root in front.
    EXPECT_EQ(Device::shared().hostPath("/var/mobile/Documents/music/song.mp3"),
              device.root() + "/private/var/mobile/Media/song.mp3");
    EXPECT_EQ(Device::shared().resolveDevicePath("/var/mobile/Documents/music"), "/private/var/mobile/Media");
}

TEST(Device, LinksAndDotDotNeverLeaveTheRoot) {
    TestDevice device;
    // Six steps up from /private/var/mobile, which is only three deep, so the surplus ones must
    // stop at the device root and leave /etc.
    device.link("/var/mobile/escape", "../../../../../../etc");
    device.link("/var/mobile/abs-escape", "/../../etc/passwd");
    EXPECT_EQ(Device::shared().hostPath("/var/mobile/escape"), device.root() + "/etc");
    EXPECT_EQ(Device::shared().hostPath("/var/mobile/abs-escape"), device.root() + "/etc/passwd");
    EXPECT_EQ(Device::shared().hostPath("/../../../etc/passwd"), device.root() + "/etc/passwd");
    EXPECT_EQ(Device::shared().hostPath("/var/mobile/../../.."), device.root());
    // Hosts commonly have a real /etc/passwd, so a lookup that got out of the tree would find a
    // file here. The device tree holds none.
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath("/var/mobile/abs-escape"));
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath("/var/mobile/escape/passwd"));
}

TEST(Device, LinkLoopEndsAndIsNotThere) {
    TestDevice device;
    device.link("/var/mobile/ping", "pong");
    device.link("/var/mobile/pong", "ping");
    auto fm = NSFileManager::defaultManager();
    // Following ping leads to pong and back, so the lookup has to give up and answer "not there"
    // instead of hanging, also when the loop sits in the middle of a path.
    EXPECT_FALSE(fm->fileExistsAtPath("/var/mobile/ping"));
    EXPECT_FALSE(fm->fileExistsAtPath("/var/mobile/ping/inside"));
    // The link itself is still there for the calls that do not follow it.
    auto attributes = fm->attributesOfItemAtPath("/var/mobile/ping");
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->stringForKey(NSFileType), NSFileTypeSymbolicLink);
}

TEST(Device, FinalLinkIsKeptWhenNotFollowed) {
    TestDevice device;
    device.link("/var/mobile/l", "/tmp");
    // The false applies to the last component only. The link at /var is still followed, hence
    // /private/var/mobile/l, while l itself stays in the path.
    EXPECT_EQ(Device::shared().hostPath("/var/mobile/l", false), device.root() + "/private/var/mobile/l");
    EXPECT_EQ(Device::shared().hostPath("/var/mobile/l", true), device.root() + "/tmp");
}

TEST(Device, HostPathsInsideTheRootMapBack) {
    TestDevice device;
    // devicePath is the way back: the root prefix is cut off, the root alone becomes "/", and a
    // host path outside the root is returned unchanged.
    EXPECT_EQ(Device::shared().devicePath(device.root() + "/private/var/mobile"), "/private/var/mobile");
    EXPECT_EQ(Device::shared().devicePath(device.root()), "/");
    EXPECT_EQ(Device::shared().devicePath("/elsewhere/x"), "/elsewhere/x");
}

TEST(Device, RootSlashMapsNothing) {
    Device::shared().setRoot("/");
    EXPECT_FALSE(Device::shared().isMapped());
    // With "/" as the root the text is handed back untouched; even the ".." is not folded away.
    EXPECT_EQ(Device::shared().hostPath("/etc/../etc/hosts"), "/etc/../etc/hosts");
    EXPECT_EQ(Device::shared().devicePath("/etc/hosts"), "/etc/hosts");
}

TEST(Device, ResolvingDropsPrivateWhenTheRestExists) {
    TestDevice device;
    device.mkdirs("/private/var/stash/Applications/X.app");
    device.mkdirs("/private/only-private/Y");
    // Both calls reach /private/var/stash/Applications/X.app. The NSString one then shortens it,
    // because /var/stash/Applications/X.app also exists through the /var link; resolveDevicePath
    // keeps the full form.
    EXPECT_EQ(NSString::stringByResolvingSymlinksInPath("/var/stash/Applications/X.app"), "/var/stash/Applications/X.app");
    EXPECT_EQ(Device::shared().resolveDevicePath("/var/stash/Applications/X.app"), "/private/var/stash/Applications/X.app");
    // Nothing at /only-private: the "/private" stays.
    EXPECT_EQ(NSString::stringByResolvingSymlinksInPath("/private/only-private/Y"), "/private/only-private/Y");
}

TEST(Device, SystemVersionIsReadAsTheVersionTestsReadIt) {
    TestDevice device("8.9");
    EXPECT_EQ(Device::shared().systemVersion(), "8.9");
    // The cast widens the float without repairing its rounding: 8.9f is about 8.8999996, which is
    // less than the double 8.9.
    EXPECT_LT(static_cast<double>(Device::shared().systemVersionFloat()), 8.9);   // single precision: 8.9 counts as below 8.9
    EXPECT_GT(Device::shared().systemVersionFloat(), 7.99f);
}

TEST(Device, BadSystemVersionFileIsAnErrorNamingTheFile) {
    struct Case {
        const char* what;
        const char* contents;   // nullptr: no file
    };
    // An integer ProductVersion is refused, not converted, and a plist that parses still fails if
    // its root is an array or the key is absent.
    const Case cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"not a plist", "not a plist at all"},
        {"cut-off XML", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ProductVersion</key><str"},
        {"binary garbage", "bplist00\x01\x02\x03garbage"},
        {"array at the root", "<plist version=\"1.0\"><array><string>10.3</string></array></plist>"},
        {"no ProductVersion", "<plist version=\"1.0\"><dict><key>ProductName</key><string>iPhone OS</string></dict></plist>"},
        {"ProductVersion not a text", "<plist version=\"1.0\"><dict><key>ProductVersion</key><integer>10</integer></dict></plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDevice device;
        const std::string path = "/System/Library/CoreServices/SystemVersion.plist";
        if (c.contents) device.write(path, c.contents);
        else ::unlink(device.host(path).c_str());
        try {
            Device::shared().loadSystemVersion();
            // Reached only if loadSystemVersion returns normally, so a silently accepted file
            // fails the case.
            ADD_FAILURE() << "no error";
        } catch (const DeviceError& e) {
            EXPECT_TRUE(contains(e.what(), path)) << e.what();
        }
    }
}

TEST(Device, DeviceFolderThatIsNotThereIsAnErrorNamingIt) {
    TestDevice device;
    device.write("/a-file", "x");
    // One path does not exist and the other is a plain file; both must be refused before the
    // shared root is replaced.
    for (const std::string& bad : {device.root() + "/no-such-folder", device.root() + "/a-file"}) {
        SCOPED_TRACE(bad);
        try {
            Device::shared().setRoot(bad);
            ADD_FAILURE() << "no error";
        } catch (const DeviceError& e) {
            EXPECT_TRUE(contains(e.what(), bad)) << e.what();
        }
        // The device in use stays as it was.
        EXPECT_EQ(Device::shared().root(), device.root());
    }
    // An empty root is an error, unlike "/", which is accepted and turns the mapping off.
    EXPECT_THROW(Device::shared().setRoot(""), DeviceError);
}

TEST(Device, ALinkLoopNeverReachesTheHost) {
    TestDevice device;
    // Forty-one links in a chain end at an absolute link to a host folder that exists.
    device.link("/var/mobile/l0", "/etc");
    // Each link names the one before it, so l41 needs 42 hops to reach /etc, more than the 40
    // Linux follows in one lookup. If resolution stopped part way and passed on a path with links
    // still in it, the kernel could finish the walk in the host's /etc.
    for (int i = 1; i <= 41; ++i) device.link("/var/mobile/l" + std::to_string(i), "l" + std::to_string(i - 1));
    std::string host = Device::shared().hostPath("/var/mobile/l41/passwd");
    // rfind with position 0 can match only at the start, so this tests that the host path begins
    // with the root.
    EXPECT_EQ(host.rfind(device.root(), 0), 0u) << host;
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath("/var/mobile/l41/passwd"));
}
