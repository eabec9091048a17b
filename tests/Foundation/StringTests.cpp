/*
 * Checks the text side of the Foundation layer: formatting, paths, comparison, reading numbers,
 * escaping, the standard folders and UUID texts. The NSString functions here are static and work
 * on std::string values, so the checks compare plain text, often row by row from a table. Tests
 * that depend on the home folder or on links first create a TestDevice, which has to stay alive
 * while the paths are used.
 */
#include <gtest/gtest.h>

#include "CFUUID.h"
#include "NSNumber.h"
#include "NSPathUtilities.h"
#include "NSString.h"
#include "TestDevice.h"

TEST(String, FormatsWithThePlatformsSpecifiers) {
    struct Case {
        std::string got, expected;
    };
    id nil;
    // "%@" takes a null object, an NSObject or a std::string. "%i:%02i" with 3 and 7 pads only the
    // second number and gives "3:07". In the last row, 29999 spaces, the "x" and the "|" make
    // 30001 characters, so the result must not be cut to a fixed buffer.
    const Case cases[] = {
        {NSString::stringWithFormat("%@", nil), "(null)"},
        {NSString::stringWithFormat("%@ and %@", NSStr("text"), NSNumber::make(7)), "text and 7"},
        {NSString::stringWithFormat("%@", std::string("plain")), "plain"},
        {NSString::stringWithFormat("\n%i files found", 12), "\n12 files found"},
        {NSString::stringWithFormat("%i:%02i", 3, 7), "3:07"},
        {NSString::stringWithFormat("%i_x_%i.png", 60, 60), "60_x_60.png"},
        {NSString::stringWithFormat("%lu", static_cast<unsigned long>(4000000000UL)), "4000000000"},
        {NSString::stringWithFormat("%s", "c text"), "c text"},
        {NSString::stringWithFormat("[%-6s]", "ab"), "[ab    ]"},
        {NSString::stringWithFormat("%f", 1.5), "1.500000"},
        {NSString::stringWithFormat("%.2f", 2.0 / 3), "0.67"},
        {NSString::stringWithFormat("%@%@.jpg", NSStr("/tmp/images/"), NSStr("song")), "/tmp/images/song.jpg"},
        {NSString::stringWithFormat("%@ (%i selected)", NSStr("Action"), 3), "Action (3 selected)"},
        {NSString::stringWithFormat("100%%"), "100%"},
        {NSString::stringWithFormat("%i %i", 1), "1 0"},             // a missing argument reads as 0
        {NSString::stringWithFormat("%y %i", 5), "%y 5"},            // not a conversion: no argument used
        {NSString::stringWithFormat("%30000s|", "x").size() == 30001 ? std::string("long") : "short", "long"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(String, PathHelpers) {
    struct Case {
        const char* path;
        const char* last;
        const char* extension;
        const char* deletingLast;
        const char* deletingExtension;
    };
    // A trailing slash does not count as a component, so "/var/mobile/Media/" ends in "Media". The
    // extension is what follows the last dot, "gz" for "b.tar.gz", but a leading dot as in
    // ".hidden" or a final one as in "name." starts none, and such names stay whole when the
    // extension is deleted.
    const Case cases[] = {
        {"/var/mobile/Media/song.mp3", "song.mp3", "mp3", "/var/mobile/Media", "/var/mobile/Media/song"},
        {"/var/mobile/Media/", "Media", "", "/var/mobile", "/var/mobile/Media"},
        {"/var", "var", "", "/", "/var"},
        {"/", "/", "", "/", "/"},
        {"song", "song", "", "", "song"},
        {"", "", "", "", ""},
        {"a/b.tar.gz", "b.tar.gz", "gz", "a", "a/b.tar"},
        {"/x/.hidden", ".hidden", "", "/x", "/x/.hidden"},
        {"/x/Track.M4A", "Track.M4A", "M4A", "/x", "/x/Track"},
        {"/x/name.", "name.", "", "/x", "/x/name."},
    };
    for (const auto& c : cases) {
        // Names the path in each failure, as four checks share one row.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NSString::lastPathComponent(c.path), c.last);
        EXPECT_EQ(NSString::pathExtension(c.path), c.extension);
        EXPECT_EQ(NSString::stringByDeletingLastPathComponent(c.path), c.deletingLast);
        EXPECT_EQ(NSString::stringByDeletingPathExtension(c.path), c.deletingExtension);
    }
}

TEST(String, AppendingAComponentJoinsWithOneSlashAndDropsATrailingOne) {
    struct Case {
        const char* path;
        const char* component;
        const char* expected;
    };
    // A slash at the end of the path, at the start of the component or at neither gives one slash
    // at the joint. The root keeps its own: "/" and "var" make "/var", not "//var".
    const Case cases[] = {
        {"/var/mobile/Library", "Caches/com.velmora.plus/", "/var/mobile/Library/Caches/com.velmora.plus"},
        {"/var/mobile/Library", "/Caches/com.velmora.plus/", "/var/mobile/Library/Caches/com.velmora.plus"},
        {"/var/mobile/", "x", "/var/mobile/x"},
        {"/", "var", "/var"},
        {"", "var", "var"},
        {"/tmp/", "", "/tmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(NSString::stringByAppendingPathComponent(c.path, c.component), c.expected) << c.path;
}

TEST(String, StandardizingAndExpandingTheHome) {
    TestDevice device;
    EXPECT_EQ(NSString::stringByExpandingTildeInPath("~"), "/var/mobile");
    EXPECT_EQ(NSString::stringByExpandingTildeInPath("~/Library"), "/var/mobile/Library");
    // The tilde stands for the home folder only at the start of the path.
    EXPECT_EQ(NSString::stringByExpandingTildeInPath("/a/~"), "/a/~");
    // Resolved as text, without a look at the disk: "." is dropped, ".." takes "b" with it, and
    // the trailing slash goes.
    EXPECT_EQ(NSString::stringByStandardizingPath("/a/./b/../c/"), "/a/c");
    // At the root there is nothing above to go to, so ".." is dropped.
    EXPECT_EQ(NSString::stringByStandardizingPath("/../a"), "/a");
    // The root counts as a component of its own, while the trailing slash adds none.
    EXPECT_EQ(NSString::pathComponents("/a/b/"), (std::vector<std::string>{"/", "a", "b"}));
}

TEST(String, ResolvingLinksOnDevicePaths) {
    TestDevice device;
    device.mkdirs("/private/var/mobile/Containers/Data/Application/UUID/Documents");
    device.mkdirs("/private/var/mobile/Containers/Data/Application/UUID/x/y");
    // The link's target is relative, so it is resolved against /var/mobile, the folder that holds
    // the link.
    device.link("/var/mobile/docs", "Containers/Data/Application/UUID/Documents");
    // The folders were made under /private/var, yet the result begins with /var: that prefix must
    // not show up in a resolved path.
    EXPECT_EQ(NSString::stringByResolvingSymlinksInPath("/var/mobile/docs"),
              "/var/mobile/Containers/Data/Application/UUID/Documents");
    // Here ".." applies after the link has been followed: from Documents up to UUID, then down to
    // x/y. Shortening the text first would give /var/mobile/x/y.
    EXPECT_EQ(NSString::stringByResolvingSymlinksInPath("/var/mobile/docs/../x/./y"), "/var/mobile/Containers/Data/Application/UUID/x/y");
}

TEST(String, CaseAndComparisonFollowUnicode) {
    // Upper-casing can lengthen a text: one letter becomes two, so it cannot be done in place
    // character by character.
    EXPECT_EQ(NSString::uppercaseString("ßa"), "SSA");
    EXPECT_EQ(NSString::uppercaseString("élan"), "ÉLAN");
    EXPECT_EQ(NSString::lowercaseString("ÀB"), "àb");
    // Takes one code point of the upper-cased text, so "ß" yields a single "S".
    EXPECT_EQ(NSString::firstCodePoint(NSString::uppercaseString("ßa")), "S");
    EXPECT_EQ(NSString::firstCodePoint("éa"), "é");
    // Counts UTF-16 units, not bytes or characters: 1 for "a" and 2 for the emoji, which needs a
    // surrogate pair.
    EXPECT_EQ(NSString::utf16Length("a😀"), 3u);
    struct Case {
        const char* a;
        const char* b;
        int compare, caseInsensitive, localized;
    };
    // The results are exactly -1, 0 or 1. "apple" against "Banana" shows the difference: by code
    // unit "a" (97) follows "B" (66), giving 1, but without case "a" precedes "b", giving -1.
    const Case cases[] = {
        {"abc", "ABC", 1, 0, 0},
        {"apple", "Banana", 1, -1, -1},
        {"Zebra", "apple", -1, 1, 1},
        {"same", "same", 0, 0, 0},
        {"Émile", "Ezra", 1, 1, -1},       // by code unit É sorts after z; by the locale's rules before
        {"a", "ab", -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(NSString::compare(c.a, c.b), c.compare);
        EXPECT_EQ(NSString::caseInsensitiveCompare(c.a, c.b), c.caseInsensitive);
        EXPECT_EQ(NSString::localizedCaseInsensitiveCompare(c.a, c.b), c.localized);
        // Swapping the texts must flip the sign, which a sort needs in order to be consistent.
        EXPECT_EQ(NSString::localizedCaseInsensitiveCompare(c.b, c.a), -c.localized);
    }
}

TEST(String, NumbersAreReadFromTheStartOfTheText) {
    struct Case {
        const char* text;
        int integer;
        double real;
        bool flag;
    };
    // Each function reads the longest start it understands and ignores the rest. "1e3" is 1 as an
    // integer but 1000 as a real, and "10.3.3" stops at the second point. The hexadecimal and
    // "inf" rows must give 0, though C's strtod would read them. An integer that is too large is
    // held at 2147483647.
    const Case cases[] = {
        {"10.3.3", 10, 10.3, true},
        {"  -42abc", -42, -42, true},
        {"+7", 7, 7, true},
        {"Full length", 0, 0, false},
        {"", 0, 0, false},
        {"0x1A", 0, 0, false},
        {"inf", 0, 0, false},
        {"1e3", 1, 1000, true},
        {".5", 0, 0.5, false},
        {"YES", 0, 0, true},
        {"true", 0, 0, true},
        {"99999999999", 2147483647, 99999999999.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSString::intValue(c.text), c.integer);
        EXPECT_DOUBLE_EQ(NSString::doubleValue(c.text), c.real);
        EXPECT_EQ(NSString::boolValue(c.text), c.flag);
    }
    EXPECT_FLOAT_EQ(NSString::floatValue("8.9"), 8.9f);
}

TEST(String, SmallTextHelpers) {
    EXPECT_EQ(NSString::trim("++Velmora+++", "+"), "Velmora");
    // Only the two ends are trimmed; a "+" inside the text stays.
    EXPECT_EQ(NSString::trim("Velm+ora", "+"), "Velm+ora");
    EXPECT_EQ(NSString::trim("+++", "+"), "");
    EXPECT_EQ(NSString::stringByReplacingOccurrences("id=ABC&ext=JPG", "&", ""), "id=ABCext=JPG");
    EXPECT_EQ(NSString::componentsSeparatedByString("3/12", "/"), (std::vector<std::string>{"3", "12"}));
    EXPECT_EQ(NSString::componentsSeparatedByString("", "/"), (std::vector<std::string>{""}));
    EXPECT_TRUE(NSString::hasPrefix("/var/stash/x", "/var/stash/"));
    // The prefix is one character longer than the text, so the folder itself does not count as
    // lying inside it.
    EXPECT_FALSE(NSString::hasPrefix("/var/stash", "/var/stash/"));
    EXPECT_TRUE(NSString::hasSuffix("a.mp3", ".mp3"));
}

TEST(String, PercentEscapingAsAURLText) {
    // Escapes byte by byte in UTF-8: the space becomes %20, and the one note character becomes
    // three escapes.
    EXPECT_EQ(NSString::stringByAddingPercentEscapes("/var/mobile/My Song ♪.mp3"), "/var/mobile/My%20Song%20%E2%99%AA.mp3");
    // Characters with a meaning in a URL stay as they are, so this suits a whole URL; a "&" inside
    // a single query value would still split it.
    EXPECT_EQ(NSString::stringByAddingPercentEscapes("filza:///a&b=c?d"), "filza:///a&b=c?d");
    EXPECT_EQ(NSString::stringByAddingPercentEscapes("a\"<>{}|\\^`b"), "a%22%3C%3E%7B%7D%7C%5C%5E%60b");
    EXPECT_EQ(NSString::stringByRemovingPercentEncoding("My%20Song%20%E2%99%AA"), "My Song ♪");
    // A "%" without two hexadecimal digits after it is kept as plain text.
    EXPECT_EQ(NSString::stringByRemovingPercentEncoding("100%"), "100%");
}

TEST(String, StandardFoldersOfTheApp) {
    TestDevice device;
    EXPECT_EQ(NSHomeDirectory(), "/var/mobile");
    // Ends in a slash, unlike the home folder, so code that joins by plain concatenation depends
    // on it.
    EXPECT_EQ(NSTemporaryDirectory(), "/tmp/");
    // The last argument decides on expanding the tilde; with false the path comes back in its
    // short form.
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, false),
              std::vector<std::string>{"~/Library"});
    auto library = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true);
    // Stops the test if the list is empty, as its first element is used next.
    ASSERT_EQ(library.size(), 1u);
    // The store folder is built this way: joined as a component, which drops the trailing "/".
    EXPECT_EQ(NSString::stringByAppendingPathComponent(library[0], NSString::stringWithFormat("/Caches/%@/", "com.velmora.plus")),
              "/var/mobile/Library/Caches/com.velmora.plus");
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSDesktopDirectory, NSUserDomainMask, true),
              std::vector<std::string>{"/var/mobile/Desktop"});
}

TEST(String, UUIDTextsAreUpperCaseGroupsAndDiffer) {
    std::string a = CFUUIDCreateString(nullptr, CFUUIDCreate(nullptr));
    std::string b = CFUUIDCreateString(nullptr, CFUUIDCreate(nullptr));
    EXPECT_NE(a, b);
    ASSERT_EQ(a.size(), 36u);
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a);
        // The dashes of the 8-4-4-4-12 layout: after 8 digits, then 4 digits and a dash further
        // each time, at 13, 18 and 23.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(a[i], '-');
        } else {
            // The cast is needed because isdigit is undefined for a negative char. Lower-case
            // hexadecimal digits fail the check.
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(a[i])) || (a[i] >= 'A' && a[i] <= 'F'));
        }
    }
    // The first digit of the third group carries the UUID version, and 4 marks a random one.
    EXPECT_EQ(a[14], '4');
}
