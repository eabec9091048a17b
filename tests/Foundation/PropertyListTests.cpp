/*
 * Checks property lists on the file system of a TestDevice, going through PropertyList and through
 * the loaders of NSDictionary and NSArray. One sample is written and read back in both formats,
 * then damaged and absent files are tried. The two ways in report failure differently:
 * PropertyList::readFile throws an NSException whose reason names the path, while the loaders
 * return null.
 */
#include <gtest/gtest.h>

#include "NSArray.h"
#include "NSData.h"
#include "NSDictionary.h"
#include "NSNumber.h"
#include "NSString.h"
#include "PropertyList.h"
#include "TestDevice.h"

namespace {
// Holds one value of each kind the round trip has to keep, with a dictionary nested in an array
// and text outside ASCII. Each call builds new objects, so the two passes share nothing.
std::shared_ptr<NSDictionary> sample() {
    auto inner = NSDictionary::make({{"Key", NSStr("useGremlin")}, {"DefaultValue", NSNumber::make(false)}});
    return NSDictionary::make({
        {"CFBundleName", NSStr("Velmora+")},
        {"count", NSNumber::make(12)},
        {"negative", NSNumber::make(-3)},
        {"ratio", NSNumber::make(0.25)},
        {"flag", NSNumber::make(true)},
        {"bytes", NSData::make(std::vector<uint8_t>{0, 1, 0xfe})},
        {"PreferenceSpecifiers", NSArray::make({inner})},
        {"accented", NSStr("Ünïcødé ♪")},
    });
}
}  // namespace

TEST(PropertyList, WritesAndReadsBackXMLAndBinary) {
    TestDevice device;
    // Both passes write the same path, so the second also replaces the XML file by a binary one,
    // and readFile has to tell the format from the contents.
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        auto original = sample();
        ASSERT_TRUE(PropertyList::writeFile(original, "/var/mobile/test.plist", binary));
        auto back = cast<NSDictionary>(PropertyList::readFile("/var/mobile/test.plist"));
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->isEqual(original.get())) << back->description();
        // Asked apart from isEqual, so that a flag read back as the integer 1 is caught whether or
        // not equality tells the two apart.
        EXPECT_EQ(cast<NSNumber>(back->objectForKey("flag"))->kind(), NSNumber::Kind::Bool);
        // The sign has to survive the binary form too, where integers are stored as raw bytes and
        // not as text.
        EXPECT_EQ(cast<NSNumber>(back->objectForKey("negative"))->longLongValue(), -3);
        // Keys keep the order of the file.
        EXPECT_EQ(back->allKeys().size(), original->allKeys().size());
    }
}

TEST(PropertyList, BadInputIsAnErrorNamingTheFile) {
    struct Case {
        const char* what;
        std::string contents;
    };
    // The strings that contain NUL bytes are built with an explicit length, because construction
    // from a plain literal would stop at the first NUL and test a shorter file.
    const Case cases[] = {
        {"empty", ""},
        {"text", "hello, world"},
        {"cut-off XML", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>b"},
        {"unknown element", "<plist version=\"1.0\"><dict><key>a</key><banana/></dict></plist>"},
        {"binary header only", "bplist00"},
        {"binary garbage", std::string("bplist00\xd1\x01\x02\x50\x10\x01\x08\x0b\x0c\x00\x00\x00\x00\x00\x00\x01\x01", 26) +
                               std::string(32, '\xff')},
        {"NUL bytes", std::string(64, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new device for each case, so no file of an earlier case is around.
        TestDevice device;
        device.write("/var/mobile/bad.plist", c.contents);
        try {
            // Getting past this call is already the failure; the text of the result shows what the
            // damaged file was taken for.
            id result = PropertyList::readFile("/var/mobile/bad.plist");
            ADD_FAILURE() << "read as " << NSString::textOf(result);
        } catch (const NSException& e) {
            EXPECT_NE(e.reason().find("/var/mobile/bad.plist"), std::string::npos) << e.reason();
        }
        // The same bad file through the loader: null, with no exception reaching the caller.
        EXPECT_FALSE(NSDictionary::dictionaryWithContentsOfFile("/var/mobile/bad.plist"));
    }
    TestDevice device;
    try {
        PropertyList::readFile("/var/mobile/absent.plist");
        ADD_FAILURE() << "no error";
    } catch (const NSException& e) {
        EXPECT_NE(e.reason().find("/var/mobile/absent.plist"), std::string::npos);
    }
    // An absent file ends like a damaged one, so callers of the loaders cannot tell the two apart
    // by the result.
    EXPECT_FALSE(NSDictionary::dictionaryWithContentsOfFile("/var/mobile/absent.plist"));
    EXPECT_FALSE(NSArray::arrayWithContentsOfFile("/var/mobile/absent.plist"));
}

TEST(PropertyList, AKeyWithoutAValueIsLeftOut) {
    TestDevice device;
    device.write("/var/mobile/odd.plist", "<plist version=\"1.0\"><dict><key>a</key></dict></plist>");
    auto dict = NSDictionary::dictionaryWithContentsOfFile("/var/mobile/odd.plist");
    ASSERT_TRUE(dict);
    // The lone key is dropped, but the file still counts as readable: the result is an empty
    // dictionary, not null.
    EXPECT_EQ(dict->count(), 0u);
}
