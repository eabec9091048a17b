#include <gtest/gtest.h>

#include "AppDelegate.h"
#include "DeviceApps.h"
#include "LSApplicationProxy.h"
#include "LogCapture.h"
#include "NSFileManager.h"
#include "NSNumber.h"
#include "NSString.h"

namespace {
std::string pathOf(const std::shared_ptr<NSURL>& url) { return url ? url->path() : "(none)"; }
}  // namespace

TEST(ApplicationProxy, IsKnownByNameWithoutAnyLibrary) {
    TestDevice device;
    auto cls = NSClassFromString("LSApplicationProxy");
    ASSERT_NE(cls, nullptr);
    EXPECT_NE(cast<LSApplicationProxyClass>(cls), nullptr);
    EXPECT_EQ(AppDelegate::appList(), nullptr);
}

TEST(ApplicationProxy, GivesTheBundleAndDataFoldersOfEveryLayout) {
    TestDevice device;
    DeviceApps apps(device);
    apps.userApp("AAAA-1", "Notes", "t.user");
    apps.dataContainer("DDDD-1", "t.user");
    apps.legacyApp("BBBB-2", "Old", "t.legacy");
    apps.systemApp("Music", "t.system");
    apps.dataContainer("DDDD-2", "t.system");
    apps.stashedApp("Stashed", "t.stashed");
    apps.userApp("CCCC-3", "Odd #1 100%", "t.odd");

    struct Case {
        std::string identifier, bundle, data;
    } cases[] = {
        {"t.user", "/var/containers/Bundle/Application/AAAA-1/Notes.app", "/var/mobile/Containers/Data/Application/DDDD-1"},
        {"t.legacy", "/var/mobile/Applications/BBBB-2/Old.app", "(none)"},
        {"t.system", "/Applications/Music.app", "/var/mobile/Containers/Data/Application/DDDD-2"},
        {"t.stashed", "/var/stash/Applications/Stashed.app", "(none)"},
        {"t.odd", "/var/containers/Bundle/Application/CCCC-3/Odd #1 100%.app", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto proxy = LSApplicationProxy::applicationProxyForIdentifier(c.identifier);
        ASSERT_NE(proxy, nullptr);
        ASSERT_TRUE(proxy->bundleURL()->isFileURL());
        EXPECT_EQ(pathOf(proxy->bundleURL()), c.bundle);
        EXPECT_EQ(pathOf(proxy->dataContainerURL()), c.data);
        // Callers resolve links where they build roots: the folders stay as the device shows them.
        EXPECT_EQ(NSString::stringByResolvingSymlinksInPath(pathOf(proxy->bundleURL())), c.bundle);
        EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(c.bundle + "/Info.plist"));
    }
    EXPECT_EQ(LSApplicationProxy::applicationProxyForIdentifier("t.unknown"), nullptr);
}

TEST(ApplicationProxy, ABundleLinkedIntoApplicationsIsTheStashedApp) {
    TestDevice device;
    DeviceApps apps(device);
    apps.stashedApp("Maps", "t.maps");
    device.link("/Applications/Maps.app", "/var/stash/Applications/Maps.app");
    apps.installAppList();
    auto list = AppDelegate::appList();
    ASSERT_NE(list, nullptr);
    LogCapture log;
    EXPECT_EQ(list->applications()->allKeys(), std::vector<std::string>{"t.maps"});
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(Numbers::boolValue(list->valueForKeyForDisplayIdentifier("isSystemApplication", "t.maps")));
    EXPECT_EQ(pathOf(LSApplicationProxy::applicationProxyForIdentifier("t.maps")->bundleURL()),
              "/var/stash/Applications/Maps.app");
}

TEST(ApplicationProxy, ContainersWithoutUsableMetadataArePassedOver) {
    TestDevice device;
    DeviceApps apps(device);
    apps.userApp("1", "One", "t.one");
    apps.userApp("2", "Two", "t.two");
    apps.userApp("3", "Three", "t.three");
    std::string first = apps.dataContainer("C1", "t.one");
    std::string again = apps.dataContainer("C2", "t.one");
    std::string anonymous = apps.dataContainer("C3", "");
    std::string none = "/var/mobile/Containers/Data/Application/C4";
    device.mkdirs(DeviceApps::stored(none) + "/Documents");
    std::string malformed = "/var/mobile/Containers/Data/Application/C5";
    device.write(DeviceApps::stored(malformed) + "/.com.apple.mobile_container_manager.metadata.plist", "garbage");
    std::string orphan = apps.dataContainer("C6", "t.removed");
    std::string two = apps.dataContainer("C7", "t.two");

    LogCapture log;
    apps.installAppList();
    auto list = AppDelegate::appList();
    ASSERT_NE(list, nullptr);
    list->applications();
    EXPECT_EQ(pathOf(LSApplicationProxy::applicationProxyForIdentifier("t.one")->dataContainerURL()), first);
    EXPECT_EQ(pathOf(LSApplicationProxy::applicationProxyForIdentifier("t.two")->dataContainerURL()), two);
    EXPECT_EQ(LSApplicationProxy::applicationProxyForIdentifier("t.three")->dataContainerURL(), nullptr);
    for (const auto& folder : {again, anonymous, none, malformed, orphan}) EXPECT_EQ(log.count(folder + ":"), 1u) << folder;
    EXPECT_EQ(log.lines().size(), 5u);
}
