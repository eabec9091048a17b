/*
 * Checks how the defaults declared in a settings bundle reach the user defaults at start-up. One
 * test launches the whole app with its real settings; the other mounts a bundle copy, writes small
 * property lists into it and calls only the delegate's registering method. Both tell registered
 * values, which lie beneath, from those the user stored.
 */
#include <gtest/gtest.h>

#include "AppBundleCopy.h"
#include "LogCapture.h"
#include "NSBundle.h"
#include "NSNumber.h"
#include "NSUserDefaults.h"
#include "PropertyList.h"
#include "ShellHarness.h"
#include "TrovixLocalizedString.h"

namespace {
// With no specifiers this is still a readable list holding an empty array, which differs from a
// file that cannot be parsed.
std::string plist(const std::string& specifiers) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>PreferenceSpecifiers</key><array>" +
           specifiers + "</array></dict></plist>\n";
}

// Only the first and last entries can register. The second has a key without a default, and the
// third has a default without a key.
const std::string kEntries =
    "<dict><key>Type</key><string>PSToggleSwitchSpecifier</string><key>Key</key><string>withDefault</string>"
    "<key>DefaultValue</key><true/></dict>"
    "<dict><key>Type</key><string>PSTitleValueSpecifier</string><key>Key</key><string>withoutDefault</string></dict>"
    "<dict><key>Type</key><string>PSGroupSpecifier</string><key>DefaultValue</key><string>no key</string></dict>"
    "<dict><key>Type</key><string>PSSliderSpecifier</string><key>Key</key><string>slider</string>"
    "<key>DefaultValue</key><real>12.5</real></dict>";
}  // namespace

TEST(SettingsDefaults, TheAppsSettingsRegisterTheirDefaultsUnderWhatTheUserStored) {
    ShellHarness shell;
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Stored before the launch, so that registration meets a value the user already has and must
    // leave it on top.
    defaults->setObject(NSStr("Full length"), "ringtoneDurationValue");
    shell.launch();
    defaults = NSUserDefaults::standardUserDefaults();
    // boolForKey answers false for an absent key too, so the object is checked first.
    ASSERT_NE(defaults->objectForKey("useGremlin"), nullptr);
    EXPECT_FALSE(defaults->boolForKey("useGremlin"));
    EXPECT_DOUBLE_EQ(defaults->doubleForKey("ringtoneDurationSlider"), 30);
    EXPECT_EQ(defaults->stringForKey("ringtoneDurationValue"), "Full length");
    // Registered values are not stored.
    auto stored = NSDictionary::dictionaryWithContentsOfFile(defaults->preferencesPath());
    // The file must exist, since the user's duration was stored. Without that the two checks below
    // would show nothing.
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->objectForKey("useGremlin"), nullptr);
    EXPECT_EQ(stored->objectForKey("ringtoneDurationSlider"), nullptr);
}

TEST(SettingsDefaults, OnlyEntriesWithAKeyAndADefaultValueRegister) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> files;   // bundle-relative path, contents
        bool registered;                                          // the entries' defaults are in
        bool missingLogged;
    };
    // An unreadable Root.plist does not keep Root.inApp.plist from being used. A Settings.bundle
    // that is present wins even when its list is empty, so InAppSettings.bundle is not consulted
    // then. The message is about a missing bundle, not a missing list, hence no message for "no
    // plist".
    const std::vector<Case> cases = {
        {"Settings.bundle", {{"Settings.bundle/Root.plist", plist(kEntries)}}, true, false},
        {"InAppSettings.bundle", {{"InAppSettings.bundle/Root.inApp.plist", plist(kEntries)}}, true, false},
        {"an unreadable Root.plist",
         {{"Settings.bundle/Root.plist", "not a plist"}, {"Settings.bundle/Root.inApp.plist", plist(kEntries)}},
         true,
         false},
        {"Settings.bundle first",
         {{"Settings.bundle/Root.plist", plist("")}, {"InAppSettings.bundle/Root.inApp.plist", plist(kEntries)}},
         false,
         false},
        {"no plist", {{"Settings.bundle/Other.plist", plist(kEntries)}}, false, false},
        {"no settings bundle", {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDevice device;
        AppBundleCopy bundle;
        // Written before the delegate registers, since each write mounts the copy anew.
        for (const auto& [path, contents] : c.files) bundle.write(path, contents);
        LogCapture log;
        AppDelegate delegate;
        delegate.registerDefaultsFromSettingsBundle();
        auto defaults = NSUserDefaults::standardUserDefaults();
        EXPECT_EQ(log.count("Could not find Settings.bundle"), c.missingLogged ? 1u : 0u);
        EXPECT_EQ(defaults->objectForKey("withoutDefault"), nullptr);
        // A key of the app's own settings: its absence shows that the defaults came from the copy
        // and not from the built bundle.
        EXPECT_EQ(defaults->objectForKey("useGremlin"), nullptr);
        if (c.registered) {
            EXPECT_TRUE(defaults->boolForKey("withDefault"));
            EXPECT_DOUBLE_EQ(defaults->doubleForKey("slider"), 12.5);
        } else {
            EXPECT_EQ(defaults->objectForKey("withDefault"), nullptr);
            EXPECT_EQ(defaults->objectForKey("slider"), nullptr);
        }
    }
}
