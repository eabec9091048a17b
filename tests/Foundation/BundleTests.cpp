/*
 * Checks how a bundle on the test device finds its texts, files and Info.plist values. Most tests
 * write the same small app with makeBundle(), open it by its device path and compare the answers,
 * including those for names that do not exist. A missing text falls back to the given value or the
 * key, a missing file gives an empty path, and a path that is no folder gives no bundle. The
 * device must be created before any bundle is opened, because the paths are looked up on it.
 */
#include <gtest/gtest.h>

#include "NSBundle.h"
#include "NSLog.h"
#include "NSString.h"
#include "TestDevice.h"

namespace {
// Puts the byte order mark FF FE first and a zero byte after each character, so "Q" becomes 51 00.
// That is correct UTF-16 for ASCII input only.
std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

void makeBundle(const TestDevice& device) {
    device.writePlist("/Applications/Test.app/Info.plist",
                      "<dict><key>CFBundleIdentifier</key><string>com.example.test</string>"
                      "<key>CFBundleName</key><string>Test+</string></dict>");
    // The doubled backslashes leave single ones in the file, so the parser itself has to decode
    // \", \n and \U00E9. Both comment styles stand between the entries to show that they are
    // skipped.
    device.write("/Applications/Test.app/en.lproj/Localizable.strings",
                 "/* the screen titles */\n"
                 "\"Apps\" = \"Applications\";\n"
                 "// a line comment\n"
                 "\"Quote\" = \"He said \\\"hi\\\"\\nthen left\";\n"
                 "\"Accent\" = \"caf\\U00E9\";\n");
    // The second table is in UTF-16, so reading it proves that the encoding is detected and not
    // taken to be UTF-8.
    device.write("/Applications/Test.app/en.lproj/Other.strings", utf16le("\"Queue\" = \"Warteschlange\";\n"));
    device.write("/Applications/Test.app/Sounds/tone.caf", "x");
    device.write("/Applications/Test.app/Icon.png", "x");
    device.mkdirs("/Applications/Test.app/Settings.bundle");
    device.writePlist("/Applications/Test.app/Settings.bundle/Root.plist", "<dict/>");
}
}  // namespace

TEST(Bundle, LocalizedStringsComeFromTheTableOrFallBackToTheKey) {
    TestDevice device;
    makeBundle(device);
    auto bundle = NSBundle::bundleWithPath("/Applications/Test.app");
    ASSERT_TRUE(bundle);
    struct Case {
        const char* key;
        const char* value;
        const char* table;
        const char* expected;
    };
    // An empty table name means Localizable. An entry found there wins over the given value;
    // without an entry the value is used, and the key when the value is empty.
    const Case cases[] = {
        {"Apps", "", "", "Applications"},
        {"Apps", "Apps", "", "Applications"},
        {"Quote", "", "", "He said \"hi\"\nthen left"},
        {"Accent", "", "", "café"},
        {"Missing text", "", "", "Missing text"},
        {"Missing text", "Fallback", "", "Fallback"},
        {"Queue", "", "Other", "Warteschlange"},
        {"Apps", "", "Other", "Apps"},
        {"Apps", "", "NoSuchTable", "Apps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in " + c.table);
        EXPECT_EQ(bundle->localizedStringForKey(c.key, c.value, c.table), c.expected);
    }
}

TEST(Bundle, ResourcesByNameTypeAndFolder) {
    TestDevice device;
    makeBundle(device);
    auto bundle = NSBundle::bundleWithPath("/Applications/Test.app");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->pathForResource("tone", "caf", "Sounds"), "/Applications/Test.app/Sounds/tone.caf");
    // With an empty type the name must carry its own extension; the next line gets the same file
    // from name and type apart.
    EXPECT_EQ(bundle->pathForResource("Icon.png", ""), "/Applications/Test.app/Icon.png");
    EXPECT_EQ(bundle->pathForResource("Icon", "png"), "/Applications/Test.app/Icon.png");
    // The language folder is searched without being named, whereas Sounds is not: tone.caf below
    // is found only when its folder is given.
    EXPECT_EQ(bundle->pathForResource("Localizable", "strings"), "/Applications/Test.app/en.lproj/Localizable.strings");
    EXPECT_EQ(bundle->pathForResource("tone", "caf"), "");
    EXPECT_EQ(bundle->pathForResource("absent", "png"), "");
    std::string settings = bundle->pathForResource("Settings", "bundle");
    EXPECT_EQ(settings, "/Applications/Test.app/Settings.bundle");
    // The path of a resource can be opened as a bundle in turn, and its own resources are then
    // looked up inside it.
    auto inner = NSBundle::bundleWithPath(settings);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->pathForResource("Root", "plist"), "/Applications/Test.app/Settings.bundle/Root.plist");
    EXPECT_FALSE(NSBundle::bundleWithPath("/Applications/Absent.app"));
    EXPECT_FALSE(NSBundle::bundleWithPath("/Applications/Test.app/Icon.png"));
}

TEST(Bundle, InfoDictionary) {
    TestDevice device;
    makeBundle(device);
    auto bundle = NSBundle::bundleWithPath("/Applications/Test.app");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundleIdentifier(), "com.example.test");
    EXPECT_EQ(NSString::textOf(bundle->objectForInfoDictionaryKey("CFBundleName")), "Test+");
    EXPECT_FALSE(bundle->objectForInfoDictionaryKey("CFBundleDisplayName"));
}

TEST(Bundle, UnreadableInfoPlistGivesAnEmptyInfoAndALogLineNamingIt) {
    TestDevice device;
    // The XML breaks off inside a string, so it cannot be parsed.
    device.write("/Applications/Broken.app/Info.plist", "<plist><dict><key>x</key><string>");
    std::vector<std::string> lines;
    Log::setSink([&](const std::string& line) { lines.push_back(line); });
    auto bundle = NSBundle::bundleWithPath("/Applications/Broken.app");
    // The sink holds a reference to the local lines, so it is taken out before the first ASSERT
    // that could leave the test.
    Log::setSink(nullptr);
    // A damaged Info.plist does not prevent the bundle from opening; it only leaves it without
    // values.
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->infoDictionary()->count(), 0u);
    EXPECT_EQ(bundle->bundleIdentifier(), "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/Applications/Broken.app/Info.plist"), std::string::npos) << lines[0];
}

TEST(Bundle, MainBundleIsTheAppBundle) {
    TestDevice device;
    // No bundle is written here: the main one is already there on a new device.
    auto main = NSBundle::mainBundle();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->bundlePath(), NSBundle::kMainBundlePath);
    EXPECT_EQ(NSString::textOf(main->objectForInfoDictionaryKey("CFBundleName")), "Velmora+");
    EXPECT_FALSE(main->bundleIdentifier().empty());
    EXPECT_EQ(main->localizedStringForKey("No such key in any table", "", ""), "No such key in any table");
}
