#include <gtest/gtest.h>

#include "AppDelegate.h"
#include "DeviceApps.h"
#include "LaunchRecord.h"
#include "LogCapture.h"
#include "UIApplication.h"

TEST(ShellServices, AppListIsNothingWithoutTheLibrary) {
    TestDevice device;
    LogCapture log;
    EXPECT_EQ(AppDelegate::appList(), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST(ShellServices, AppListIsTheLibrarysSharedListAndStaysLoaded) {
    TestDevice device;
    DeviceApps apps(device);
    apps.systemApp("Music", "com.apple.Music");
    apps.installAppList();
    auto list = AppDelegate::appList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(AppDelegate::appList(), list);
    EXPECT_NE(NSClassFromString("ALApplicationList"), nullptr);
    EXPECT_EQ(list->applications()->allKeys(), std::vector<std::string>{"com.apple.Music"});
}

TEST(ShellServices, AnAppListFileThatIsNoLibraryGivesNothingAndOneLine) {
    TestDevice device;
    device.write(AppDelegate::kAppListLibraryPath, "not a shared object");
    LogCapture log;
    EXPECT_EQ(AppDelegate::appList(), nullptr);
    EXPECT_EQ(AppDelegate::appList(), nullptr);
    EXPECT_EQ(log.count("/usr/lib/libapplist.dylib"), 1u);
}

TEST(ShellServices, LaunchIsRecordedThroughSpringBoardServices) {
    TestDevice device;
    DeviceApps apps(device);
    apps.installSpringBoardServices();
    LaunchRecord::clear();
    LogCapture log;
    AppDelegate::launch("com.apple.Music");
    auto launches = LaunchRecord::launches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].bundleIdentifier, "com.apple.Music");
    EXPECT_FALSE(launches[0].suspended);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"launched com.apple.Music"});
}

TEST(ShellServices, NothingIsLaunchedWithoutSpringBoardServices) {
    struct Case {
        const char* what;
        std::string contents;   // empty: no file at all
    } cases[] = {{"missing", ""}, {"not a library", "garbage"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDevice device;
        if (!c.contents.empty()) device.write(AppDelegate::kSpringBoardServicesPath, c.contents);
        LaunchRecord::clear();
        AppDelegate::launch("com.apple.Music");
        EXPECT_EQ(LaunchRecord::count(), 0u);
    }
}

TEST(ShellServices, SharedDelegateIsTheApplicationsAppDelegateOnly) {
    auto app = UIApplication::sharedApplication();
    auto delegate = std::make_shared<AppDelegate>();
    app->setDelegate(delegate);
    EXPECT_EQ(AppDelegate::sharedDelegate(), delegate);
    app->setDelegate(std::make_shared<UIResponder>());
    EXPECT_EQ(AppDelegate::sharedDelegate(), nullptr);
    app->setDelegate(nullptr);
    EXPECT_EQ(AppDelegate::sharedDelegate(), nullptr);
}
