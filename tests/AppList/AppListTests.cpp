#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "AppDelegate.h"
#include "DeviceApps.h"
#include "InstalledApplications.h"
#include "LSApplicationProxy.h"
#include "LogCapture.h"
#include "NSNumber.h"
#include "NSString.h"
#include "PropertyList.h"

namespace {

std::shared_ptr<ALApplicationList> loadedList(const DeviceApps& apps) {
    apps.installAppList();
    return AppDelegate::appList();
}

std::string nameOf(const std::shared_ptr<ALApplicationList>& list, const std::string& identifier) {
    return NSString::textOf(list->valueForKeyForDisplayIdentifier("displayName", identifier));
}

std::string iconFile(const std::shared_ptr<ALApplicationList>& list, int size, const std::string& identifier) {
    auto icon = list->iconOfSizeForDisplayIdentifier(size, identifier);
    return icon ? NSString::lastPathComponent(icon->sourcePath()) : "(none)";
}

std::string name(const std::string& text) { return "<key>CFBundleDisplayName</key><string>" + text + "</string>"; }

}  // namespace

TEST(AppList, ListsTheAppsOfEveryLayoutWithTheirSystemFlag) {
    TestDevice device;
    DeviceApps apps(device);
    apps.userApp("A1", "Notes8", "com.example.notes", name("Notes"));
    apps.legacyApp("B2", "Old", "com.example.old", name("Old Times"));
    apps.stashedApp("Stashed", "com.apple.stashed", name("Stashed"));
    apps.systemApp("MobileMusicPlayer", "com.apple.Music", name("Music"));
    auto list = loadedList(apps);
    ASSERT_NE(list, nullptr);

    auto all = list->applications();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->allKeys(),
              (std::vector<std::string>{"com.example.notes", "com.example.old", "com.apple.stashed", "com.apple.Music"}));
    EXPECT_EQ(all->stringForKey("com.example.old"), "Old Times");

    struct Case {
        std::string identifier;
        std::string name;
        bool system;
    } cases[] = {{"com.example.notes", "Notes", false},
                 {"com.example.old", "Old Times", false},
                 {"com.apple.stashed", "Stashed", false},
                 {"com.apple.Music", "Music", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(nameOf(list, c.identifier), c.name);
        auto flag = cast<NSNumber>(list->valueForKeyForDisplayIdentifier("isSystemApplication", c.identifier));
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->boolValue(), c.system);
    }
}

TEST(AppList, DisplayNameFallsBackOnTheBundleNameThenTheFolder) {
    TestDevice device;
    DeviceApps apps(device);
    apps.userApp("1", "Both", "t.both", name("Shown") + "<key>CFBundleName</key><string>Bundle</string>");
    apps.userApp("2", "BundleOnly", "t.bundle", "<key>CFBundleName</key><string>Bundle</string>");
    apps.userApp("3", "EmptyDisplay", "t.empty", name("") + "<key>CFBundleName</key><string>Bundle</string>");
    apps.userApp("4", "Folder Name", "t.folder");
    apps.userApp("5", "NotText", "t.number", "<key>CFBundleDisplayName</key><integer>3</integer>");
    auto list = loadedList(apps);
    ASSERT_NE(list, nullptr);
    auto all = list->applications();
    std::pair<std::string, std::string> cases[] = {
        {"t.both", "Shown"}, {"t.bundle", "Bundle"}, {"t.empty", "Bundle"}, {"t.folder", "Folder Name"}, {"t.number", "NotText"}};
    for (const auto& [identifier, expected] : cases) {
        EXPECT_EQ(nameOf(list, identifier), expected) << identifier;
        EXPECT_EQ(all->stringForKey(identifier), expected) << identifier;
    }
}

TEST(AppList, UnknownIdentifiersAndKeysHaveNoValue) {
    TestDevice device;
    DeviceApps apps(device);
    apps.userApp("1", "Known", "t.known", name("Known"));
    auto list = loadedList(apps);
    ASSERT_NE(list, nullptr);
    list->applications();
    EXPECT_EQ(list->valueForKeyForDisplayIdentifier("displayName", "t.unknown"), nullptr);
    EXPECT_EQ(list->valueForKeyForDisplayIdentifier("isSystemApplication", "t.unknown"), nullptr);
    EXPECT_EQ(list->iconOfSizeForDisplayIdentifier(29, "t.unknown"), nullptr);
    EXPECT_EQ(list->valueForKeyForDisplayIdentifier("bundlePath", "t.known"), nullptr);
    EXPECT_EQ(LSApplicationProxy::applicationProxyForIdentifier("t.unknown"), nullptr);
}

TEST(AppList, IconsOfBothSizesFromTheNamesOfTheInfoPlist) {
    TestDevice device;
    DeviceApps apps(device);
    std::string modern = apps.userApp("1", "Modern", "t.modern",
                                      "<key>CFBundleIcons</key><dict><key>CFBundlePrimaryIcon</key><dict>"
                                      "<key>CFBundleIconFiles</key><array><string>AppIcon29x29</string>"
                                      "<string>AppIcon60x60</string></array></dict></dict>");
    apps.png(modern + "/AppIcon29x29@2x.png");
    apps.png(modern + "/AppIcon60x60@2x.png");
    apps.png(modern + "/AppIcon60x60@3x.png");
    std::string older = apps.systemApp("Older", "t.older",
                                       "<key>CFBundleIconFiles</key><array><string>Icon.png</string>"
                                       "<string>Icon-Small.png</string></array>");
    apps.png(older + "/Icon.png");
    apps.png(older + "/Icon@2x.png");
    apps.png(older + "/Icon-Small.png");
    std::string legacy = apps.legacyApp("2", "Legacy", "t.legacy",
                                        "<key>CFBundleIconFiles</key><array><string>Icon-Small-40.png</string>"
                                        "<string>Icon-57.png</string></array>");
    apps.png(legacy + "/Icon-Small-40.png");
    apps.png(legacy + "/Icon-57.png");
    apps.userApp("3", "Plain", "t.none");
    auto list = loadedList(apps);
    ASSERT_NE(list, nullptr);
    list->applications();
    LogCapture quiet;   // the icons that are not there are logged

    struct Case {
        std::string identifier;
        std::string small, large;
    } cases[] = {{"t.modern", "AppIcon29x29@2x.png", "AppIcon60x60@2x.png"},
                 {"t.older", "Icon-Small.png", "Icon@2x.png"},
                 {"t.legacy", "(none)", "Icon-57.png"},
                 {"t.none", "(none)", "(none)"}};
    for (const auto& c : cases) {
        EXPECT_EQ(iconFile(list, 29, c.identifier), c.small) << c.identifier;
        EXPECT_EQ(iconFile(list, 59, c.identifier), c.large) << c.identifier;
    }
    auto icon = list->iconOfSizeForDisplayIdentifier(59, "t.modern");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->sourcePath(), modern + "/AppIcon60x60@2x.png");
    EXPECT_EQ(icon->scale(), 2);
}

TEST(AppList, IconsThatAreMissingOrNotImagesGiveNoneWithOneLine) {
    TestDevice device;
    DeviceApps apps(device);
    std::string missing = apps.userApp("1", "Missing", "t.missing",
                                       "<key>CFBundleIconFiles</key><array><string>Icon.png</string></array>");
    std::string broken = apps.userApp("2", "Broken", "t.broken",
                                      "<key>CFBundleIconFiles</key><array><string>Icon.png</string></array>");
    device.write(DeviceApps::stored(broken) + "/Icon.png", "not a picture");
    std::string looped = apps.userApp("3", "Looped", "t.looped",
                                      "<key>CFBundleIconFiles</key><array><string>Icon.png</string></array>");
    device.link(DeviceApps::stored(looped) + "/Icon.png", "Icon.png");
    // A name that leads out of the bundle is not followed, though a picture lies there.
    std::string outside = apps.userApp("4", "Outside", "t.outside",
                                       "<key>CFBundleIconFiles</key><array><string>../../../../../../Applications/"
                                       "Icon.png</string></array>");
    apps.png("/Applications/Icon.png");
    auto list = loadedList(apps);
    ASSERT_NE(list, nullptr);
    list->applications();

    LogCapture log;
    for (const std::string identifier : {"t.missing", "t.broken", "t.looped", "t.outside"}) {
        EXPECT_EQ(list->iconOfSizeForDisplayIdentifier(59, identifier), nullptr) << identifier;
        EXPECT_EQ(list->iconOfSizeForDisplayIdentifier(59, identifier), nullptr) << identifier;
    }
    for (const auto& folder : {missing, broken, looped, outside}) EXPECT_EQ(log.count(folder + ":"), 1u) << folder;
    EXPECT_EQ(log.count("not an image"), 1u);
    // A new reading logs again.
    list->applications();
    EXPECT_EQ(list->iconOfSizeForDisplayIdentifier(59, "t.broken"), nullptr);
    EXPECT_EQ(log.count(broken + ":"), 2u);
}

TEST(AppList, BadAppFoldersArePassedOverWithOneLineEachAndHealthyAppsStay) {
    TestDevice device;
    DeviceApps apps(device);
    apps.userApp("01", "Good", "t.good", name("Good"));
    std::string noInfo = "/var/containers/Bundle/Application/02/NoInfo.app";
    device.mkdirs(DeviceApps::stored(noInfo));
    std::string malformed = "/var/containers/Bundle/Application/03/Malformed.app";
    device.write(DeviceApps::stored(malformed) + "/Info.plist", "<?xml version=\"1.0\"?><plist><dict><key>Cut");
    std::string truncated = "/var/containers/Bundle/Application/04/Truncated.app";
    std::string binary = PropertyList::serialize(NSDictionary::make({{"CFBundleIdentifier", NSStr("t.truncated")}}), true);
    device.write(DeviceApps::stored(truncated) + "/Info.plist", binary.substr(0, binary.size() / 2));
    std::string notDictionary = "/var/containers/Bundle/Application/05/List.app";
    device.writePlist(DeviceApps::stored(notDictionary) + "/Info.plist", "<array><string>t.list</string></array>");
    std::string noIdentifier = apps.userApp("06", "Anonymous", "", name("Anonymous"));
    std::string first = apps.userApp("07", "First", "t.twice", name("First"));
    std::string second = apps.userApp("08", "Second", "t.twice", name("Second"));
    std::string empty = "/var/containers/Bundle/Application/09";
    device.mkdirs(DeviceApps::stored(empty) + "/Documents");
    std::string loop = "/var/containers/Bundle/Application/10/Loop.app";
    device.link(DeviceApps::stored(loop), "Loop.app");
    std::string infoLoop = "/var/containers/Bundle/Application/11/InfoLoop.app";
    device.link(DeviceApps::stored(infoLoop) + "/Info.plist", "Info.plist");
    // Binary Info.plists are what most bundles carry: one is read as well as XML.
    std::string binaryApp = "/var/containers/Bundle/Application/12/Binary.app";
    device.write(DeviceApps::stored(binaryApp) + "/Info.plist",
                 PropertyList::serialize(NSDictionary::make({{"CFBundleIdentifier", NSStr("t.binary")},
                                                             {"CFBundleDisplayName", NSStr("Binary")}}),
                                         true));
    std::string cycle = apps.userApp("13", "Cycle", "t.cycle", name("Cycle"));
    device.link(DeviceApps::stored(cycle) + "/Self", ".");
    device.link(DeviceApps::stored(cycle) + "/Up", "..");
    apps.systemApp("Settings", "t.settings", name("Settings"));

    auto list = loadedList(apps);
    ASSERT_NE(list, nullptr);
    LogCapture log;
    auto all = list->applications();
    EXPECT_EQ(all->allKeys(), (std::vector<std::string>{"t.good", "t.twice", "t.binary", "t.cycle", "t.settings"}));
    EXPECT_EQ(all->stringForKey("t.twice"), "First");
    EXPECT_EQ(all->stringForKey("t.binary"), "Binary");
    for (const auto& folder : {noInfo, malformed, truncated, notDictionary, noIdentifier, second, empty, loop, infoLoop})
        EXPECT_EQ(log.count(folder + ":"), 1u) << folder;
    EXPECT_EQ(log.lines().size(), 9u);
    auto proxy = LSApplicationProxy::applicationProxyForIdentifier("t.twice");
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->bundleURL()->path(), first);
}

TEST(AppList, EachCallOfApplicationsReadsTheDeviceAgain) {
    TestDevice device;
    DeviceApps apps(device);
    apps.userApp("1", "Stays", "t.stays", name("Stays"));
    std::string leaving = apps.userApp("2", "Leaves", "t.leaves", name("Leaves"));
    auto list = loadedList(apps);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->applications()->allKeys(), (std::vector<std::string>{"t.stays", "t.leaves"}));

    std::filesystem::remove_all(device.host(DeviceApps::stored("/var/containers/Bundle/Application/2")));
    apps.userApp("3", "Arrives", "t.arrives", name("Arrives"));
    apps.dataContainer("D3", "t.arrives");
    EXPECT_EQ(list->applications()->allKeys(), (std::vector<std::string>{"t.stays", "t.arrives"}));
    EXPECT_EQ(nameOf(list, "t.arrives"), "Arrives");
    EXPECT_EQ(list->valueForKeyForDisplayIdentifier("displayName", "t.leaves"), nullptr);
    EXPECT_EQ(LSApplicationProxy::applicationProxyForIdentifier("t.leaves"), nullptr);
    auto arrived = LSApplicationProxy::applicationProxyForIdentifier("t.arrives");
    ASSERT_NE(arrived, nullptr);
    ASSERT_NE(arrived->dataContainerURL(), nullptr);
    EXPECT_EQ(arrived->dataContainerURL()->path(), "/var/mobile/Containers/Data/Application/D3");
}

TEST(AppList, OneReadingServesEveryOtherCallOfASearch) {
    TestDevice device;
    DeviceApps apps(device);
    for (int i = 0; i < 40; ++i) {
        std::string n = std::to_string(i);
        apps.userApp("U" + n, "App" + n, "t.app" + n, name("App " + n));
        apps.dataContainer("D" + n, "t.app" + n);
    }
    auto list = loadedList(apps);
    ASSERT_NE(list, nullptr);
    LogCapture quiet;   // the apps have no icons
    unsigned long before = InstalledApplications::readingCount();
    auto all = list->applications();
    ASSERT_EQ(all->count(), 40u);
    for (const auto& identifier : all->allKeys()) {
        EXPECT_NE(list->valueForKeyForDisplayIdentifier("displayName", identifier), nullptr);
        EXPECT_NE(list->valueForKeyForDisplayIdentifier("isSystemApplication", identifier), nullptr);
        auto proxy = LSApplicationProxy::applicationProxyForIdentifier(identifier);
        ASSERT_NE(proxy, nullptr);
        EXPECT_NE(proxy->bundleURL(), nullptr);
        EXPECT_NE(proxy->dataContainerURL(), nullptr);
        list->iconOfSizeForDisplayIdentifier(29, identifier);
    }
    EXPECT_EQ(InstalledApplications::readingCount(), before + 1);
}

TEST(AppList, ReadingsAndLookupsMayRunOnSeveralThreads) {
    TestDevice device;
    DeviceApps apps(device);
    for (int i = 0; i < 10; ++i) apps.userApp("U" + std::to_string(i), "App", "t.app" + std::to_string(i));
    auto list = loadedList(apps);
    ASSERT_NE(list, nullptr);
    std::atomic<int> missing{0};
    std::thread reader([&] {
        for (int i = 0; i < 20; ++i)
            if (list->applications()->count() != 10) ++missing;
    });
    for (int i = 0; i < 200; ++i) {
        std::string identifier = "t.app" + std::to_string(i % 10);
        if (!LSApplicationProxy::applicationProxyForIdentifier(identifier)) ++missing;
        if (!list->valueForKeyForDisplayIdentifier("displayName", identifier)) ++missing;
    }
    reader.join();
    EXPECT_EQ(missing.load(), 0);
}
