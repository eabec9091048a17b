// The settings screen reached from the About tab: its rows from the settings bundle, the
// switch and the slider worked through the driver, the change notification, and the failures.
#include <gtest/gtest.h>

#include "AppBundleCopy.h"
#include "AppSettingsViewController.h"
#include "LogCapture.h"
#include "NSNotificationCenter.h"
#include "NSNumber.h"
#include "NSUserDefaults.h"
#include "ShellHarness.h"

using nlohmann::json;

namespace {
json openSettings(ShellHarness& shell) {
    shell.launch();
    EXPECT_EQ(shell.run("tab 3"), "");
    EXPECT_EQ(shell.run("tap 0 6"), "");
    return shell.show();
}

json row(const json& screen, size_t section, size_t r) { return screen["sections"][section]["rows"][r]; }

// The changes posted while it lives: key, then the user info's value for it.
struct Changes {
    Changes() {
        token = NSNotificationCenter::defaultCenter()->addObserver(
            nullptr,
            [this](const std::shared_ptr<NSNotification>& n) {
                std::string key = NSString::textOf(n->object());
                seen.emplace_back(key, n->userInfo() ? n->userInfo()->objectForKey(key) : nullptr);
            },
            kAppSettingChanged);
    }
    ~Changes() { NSNotificationCenter::defaultCenter()->removeObserverToken(token); }
    uint64_t token;
    std::vector<std::pair<std::string, id>> seen;
};

std::string plist(const std::string& specifiers) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Title</key><string>Options</string>"
           "<key>PreferenceSpecifiers</key><array>" + specifiers + "</array></dict></plist>\n";
}

struct TestDelegate : AppSettingsViewControllerDelegate {
    void settingsViewControllerDidEnd(AppSettingsViewController*) override { ++ended; }
    int ended = 0;
};
}  // namespace

TEST(SettingsScreen, ShowsTheSettingsBundleWithTheDefaults) {
    ShellHarness shell;
    json screen = openSettings(shell);
    EXPECT_EQ(screen["nav"]["title"], "Settings");
    EXPECT_EQ(screen["nav"]["right"], nullptr);   // the main list turns the Done button off
    ASSERT_EQ(screen["sections"].size(), 2u);
    EXPECT_EQ(screen["sections"][0]["title"], "Import");
    EXPECT_EQ(screen["sections"][1]["title"], "Ringtone and alert tone length");
    EXPECT_EQ(row(screen, 0, 0)["text"], "Use outside importers");
    EXPECT_EQ(row(screen, 0, 0)["control"], (json{{"kind", "switch"}, {"on", false}}));
    EXPECT_EQ(row(screen, 1, 0)["text"], "Length");
    EXPECT_EQ(row(screen, 1, 0)["detail"], "30");
    EXPECT_EQ(row(screen, 1, 0)["control"], nullptr);
    EXPECT_EQ(row(screen, 1, 1)["control"], (json{{"kind", "slider"}, {"value", 30.0}, {"minimum", 5.0}, {"maximum", 60.0}}));
}

TEST(SettingsScreen, TheControlsStoreAndPostTheirValues) {
    ShellHarness shell;
    openSettings(shell);
    auto defaults = NSUserDefaults::standardUserDefaults();
    Changes changes;
    ASSERT_EQ(shell.run("set 0 0 on"), "");
    EXPECT_TRUE(defaults->boolForKey("useGremlin"));
    EXPECT_EQ(row(shell.show(), 0, 0)["control"]["on"], true);

    struct Case {
        std::string value;
        double slider;
        std::string length;
    };
    const std::vector<Case> cases = {
        {"59.4", 59.4, "59"}, {"59.5", 59.5, "Full length"}, {"100", 60, "Full length"}, {"-5", 5, "5"}, {"17.5", 17.5, "18"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(shell.run("set 1 1 " + c.value), "");
        json screen = shell.show();
        EXPECT_DOUBLE_EQ(row(screen, 1, 1)["control"]["value"].get<double>(), c.slider);
        EXPECT_EQ(row(screen, 1, 0)["detail"], c.length);
        EXPECT_DOUBLE_EQ(defaults->doubleForKey("ringtoneDurationSlider"), c.slider);
    }
    ASSERT_EQ(changes.seen.size(), 1 + cases.size());
    EXPECT_EQ(changes.seen[0].first, "useGremlin");
    EXPECT_TRUE(Numbers::boolValue(changes.seen[0].second));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(changes.seen[i + 1].first, "ringtoneDurationSlider");
        EXPECT_DOUBLE_EQ(Numbers::doubleValue(changes.seen[i + 1].second), cases[i].slider);   // the raw value
    }

    // Leaving the screen writes the defaults to the device.
    ASSERT_EQ(shell.run("set 1 1 60"), "");
    ASSERT_EQ(shell.run("back"), "");
    auto stored = NSDictionary::dictionaryWithContentsOfFile("/var/mobile/Library/Preferences/com.velmora.plus.plist");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->stringForKey("ringtoneDurationValue"), "Full length");
    EXPECT_TRUE(Numbers::boolValue(stored->objectForKey("useGremlin")));
}

TEST(SettingsScreen, SetNeedsARowWithAControlAndAValueItTakes) {
    ShellHarness shell;
    openSettings(shell);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"set 1 0 5", "the row has no control"},
        {"set 0 0 maybe", "a switch needs on or off"},
        {"set 1 1 long", "a slider needs a number"},
        {"set 1 1 nan", "a slider needs a number"},
        {"set 1 1", "needs a value"},
        {"set 4 0 1", "no such row"},
    };
    Changes changes;
    for (const auto& [command, why] : cases) EXPECT_EQ(shell.run(command), "error: " + command + ": " + why);
    EXPECT_TRUE(changes.seen.empty());
}

TEST(SettingsScreen, ASliderStartingAtZeroRoundsDownToZero) {
    ShellHarness shell;
    AppBundleCopy bundle;
    LogCapture log;
    bundle.write("Settings.bundle/Root.plist",
                 plist("<dict><key>Type</key><string>PSTitleValueSpecifier</string><key>Title</key><string>Length</string>"
                       "<key>Key</key><string>ringtoneDurationValue</string><key>DefaultValue</key><string>0</string></dict>"
                       "<dict><key>Type</key><string>PSTextFieldSpecifier</string><key>Key</key><string>name</string></dict>"
                       "<dict><key>Type</key><string>PSSliderSpecifier</string><key>Key</key><string>ringtoneDurationSlider</string>"
                       "<key>DefaultValue</key><real>0</real><key>MinimumValue</key><real>0</real>"
                       "<key>MaximumValue</key><real>60</real></dict>"));
    json screen = openSettings(shell);
    EXPECT_EQ(screen["nav"]["title"], "Options");
    ASSERT_EQ(screen["sections"].size(), 1u);
    EXPECT_EQ(screen["sections"][0]["title"], nullptr);
    ASSERT_EQ(screen["sections"][0]["rows"].size(), 2u);   // the text field is passed over
    EXPECT_EQ(log.count("of type PSTextFieldSpecifier is not shown"), 1u);
    ASSERT_EQ(shell.run("set 0 1 0.4"), "");
    EXPECT_EQ(row(shell.show(), 0, 0)["detail"], "0");
    id stored = NSUserDefaults::standardUserDefaults()->objectForKey("ringtoneDurationValue");
    ASSERT_TRUE(cast<NSNumber>(stored));
    EXPECT_EQ(Numbers::integerValue(stored), 0);
}

TEST(SettingsScreen, AnUnreadableOrMissingSettingsBundleListsNothing) {
    {
        ShellHarness shell;
        AppBundleCopy bundle;
        bundle.write("Settings.bundle/Root.plist", "not a plist");
        json screen = openSettings(shell);
        EXPECT_EQ(screen["controller"], "AppSettingsViewController");
        EXPECT_TRUE(screen["sections"].empty());
    }
    {
        TestDevice device;
        AppBundleCopy bundle;
        auto settings = std::make_shared<AppSettingsViewController>();
        settings->init();
        EXPECT_EQ(settings->tableView()->numberOfSections(), 0);
    }
}

TEST(SettingsScreen, TheDoneButtonTellsTheDelegate) {
    TestDevice device;
    auto settings = std::make_shared<AppSettingsViewController>();
    settings->init();
    auto delegate = std::make_shared<TestDelegate>();
    settings->setDelegate(delegate);
    settings->viewWillAppear(false);
    auto done = settings->navigationItem()->rightBarButtonItem();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->systemItemName(), "Done");
    EXPECT_EQ(done->tap(), "");
    EXPECT_EQ(delegate->ended, 1);
    settings->setShowDoneButton(false);
    settings->viewWillAppear(false);
    EXPECT_EQ(settings->navigationItem()->rightBarButtonItem(), nullptr);
}
