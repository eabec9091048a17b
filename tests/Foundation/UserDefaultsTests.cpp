#include <gtest/gtest.h>

#include "NSArray.h"
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSNumber.h"
#include "NSString.h"
#include "NSUserDefaults.h"
#include "PropertyList.h"
#include "TestDevice.h"

namespace {
std::shared_ptr<NSUserDefaults> freshDefaults() {
    NSUserDefaults::resetStandardUserDefaults();
    return NSUserDefaults::standardUserDefaults();
}
}  // namespace

TEST(UserDefaults, RegisteredValuesLieUnderStoredOnes) {
    TestDevice device;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->registerDefaults(NSDictionary::make({{"lastPath", NSStr("/var/mobile")}, {"useGremlin", NSNumber::make(true)}}));
    EXPECT_EQ(defaults->stringForKey("lastPath"), "/var/mobile");
    EXPECT_TRUE(defaults->boolForKey("useGremlin"));

    defaults->setObject(NSStr("/var/mobile/Media"), "lastPath");
    defaults->setBool(false, "useGremlin");
    EXPECT_EQ(defaults->stringForKey("lastPath"), "/var/mobile/Media");
    EXPECT_FALSE(defaults->boolForKey("useGremlin"));
    // Registering again does not touch what is stored.
    defaults->registerDefaults(NSDictionary::make({{"lastPath", NSStr("/")}}));
    EXPECT_EQ(defaults->stringForKey("lastPath"), "/var/mobile/Media");
    // Removing the stored value shows the registered one again.
    defaults->removeObjectForKey("lastPath");
    EXPECT_EQ(defaults->stringForKey("lastPath"), "/");
}

TEST(UserDefaults, StoredValuesPersistInTheDevicesPreferencesAndRegisteredOnesDoNot) {
    TestDevice device;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->registerDefaults(NSDictionary::make({{"ringtoneDurationValue", NSNumber::make(30)}}));
    defaults->setObject(NSStr("/var/mobile/Documents"), "lastPath");
    defaults->setInteger(-5, "negative");
    defaults->setObject(NSNumber::make(2.5), "real");
    defaults->setObject(NSStr("Müsik ♪"), "text");
    defaults->setObject(NSArray::make({NSStr("a"), NSNumber::make(1)}), "list");
    ASSERT_TRUE(defaults->synchronize());

    std::string file = "/var/mobile/Library/Preferences/" + NSBundle::mainBundle()->bundleIdentifier() + ".plist";
    EXPECT_EQ(defaults->preferencesPath(), file);
    auto onDisk = cast<NSDictionary>(PropertyList::readFile(file));
    ASSERT_TRUE(onDisk);
    EXPECT_FALSE(onDisk->objectForKey("ringtoneDurationValue"));

    auto again = freshDefaults();
    EXPECT_NE(again.get(), defaults.get());
    EXPECT_EQ(again->stringForKey("lastPath"), "/var/mobile/Documents");
    EXPECT_EQ(again->integerForKey("negative"), -5);
    EXPECT_DOUBLE_EQ(again->doubleForKey("real"), 2.5);
    EXPECT_EQ(again->stringForKey("text"), "Müsik ♪");
    auto list = cast<NSArray>(again->objectForKey("list"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 2u);
    EXPECT_FALSE(again->objectForKey("ringtoneDurationValue"));
}

TEST(UserDefaults, AValueSetIsKeptEvenWithoutSynchronize) {
    TestDevice device;
    NSUserDefaults::standardUserDefaults()->setObject(NSStr("Full length"), "ringtoneDurationValue");
    EXPECT_EQ(freshDefaults()->stringForKey("ringtoneDurationValue"), "Full length");
}

TEST(UserDefaults, TypedReadersReadTextsAndNumbersAsThePlatformDoes) {
    TestDevice device;
    struct Case {
        const char* what;
        id value;
        long long integer;
        bool flag;
        double real;
        const char* text;
    };
    const Case cases[] = {
        {"text Full length", NSStr("Full length"), 0, false, 0, "Full length"},
        {"text 12", NSStr("12"), 12, true, 12, "12"},
        {"text with blanks and a tail", NSStr("  7 seconds"), 7, true, 7, "  7 seconds"},
        {"text YES", NSStr("YES"), 0, true, 0, "YES"},
        {"text 0", NSStr("0"), 0, false, 0, "0"},
        {"integer 30", NSNumber::make(30), 30, true, 30, "30"},
        {"real 2.6", NSNumber::make(2.6), 2, true, 2.6, "2.6"},
        {"flag NO", NSNumber::make(false), 0, false, 0, "0"},
        {"absent", nullptr, 0, false, 0, ""},
        {"a list", NSArray::make({NSStr("1")}), 0, false, 0, ""},
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        defaults->setObject(c.value, "key");
        EXPECT_EQ(defaults->integerForKey("key"), c.integer);
        EXPECT_EQ(defaults->boolForKey("key"), c.flag);
        EXPECT_DOUBLE_EQ(defaults->doubleForKey("key"), c.real);
        EXPECT_EQ(defaults->stringForKey("key"), c.text);
    }
}

TEST(UserDefaults, UnreadablePreferencesStartEmptyWithALogLine) {
    TestDevice device;
    std::string file = "/var/mobile/Library/Preferences/" + NSBundle::mainBundle()->bundleIdentifier() + ".plist";
    device.write(file, "garbage, not a plist");
    std::vector<std::string> lines;
    Log::setSink([&](const std::string& line) { lines.push_back(line); });
    auto defaults = freshDefaults();
    EXPECT_FALSE(defaults->objectForKey("anything"));
    Log::setSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
    // Setting a value replaces the bad file with a good one.
    defaults->setObject(NSStr("x"), "k");
    EXPECT_EQ(freshDefaults()->stringForKey("k"), "x");
}
