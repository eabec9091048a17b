// The predicate formats the system uses, and a clear refusal of every other.
#include <gtest/gtest.h>

#include "CoreData.h"
#include "Foundation.h"

namespace {
// Predicates read values by key, so a plain dictionary can stand for a record and no store is
// needed.
std::shared_ptr<NSDictionary> record(std::initializer_list<std::pair<std::string, id>> values) { return NSDictionary::make(values); }

TEST(PredicateTests, TheSystemsFormatsReadAndEvaluate) {
    auto song = record({{"fileName", NSStr("a.mp3")}, {"filePath", NSStr("/x")}, {"queueType", NSNumber::make(1)},
                        {"foundInSearch", NSNumber::make(false)}, {"bundleID", NSStr("com.a")}});
    // The expected text is what predicateFormat prints after parsing. A null format skips that
    // check, as for the case that compares the record with itself.
    struct Case {
        std::shared_ptr<NSPredicate> predicate;
        bool matches;
        const char* format;
    };
    // The printed form has its arguments filled in: NO becomes 0, text gets double quotes and %i
    // becomes digits. Text arguments may be C strings or std::string. The case with queueType 2
    // matches in its first two comparisons and fails in the third, which shows that AND needs all
    // of them.
    std::vector<Case> cases = {
        {NSPredicate::predicateWithFormat("foundInSearch == NO"), true, "foundInSearch == 0"},
        {NSPredicate::predicateWithFormat("bundleID == %@", "com.a"), true, "bundleID == \"com.a\""},
        {NSPredicate::predicateWithFormat("bundleID == %@", std::string("com.b")), false, "bundleID == \"com.b\""},
        {NSPredicate::predicateWithFormat("fileName == %@ AND filePath == %@ AND queueType == %i", "a.mp3", "/x", 1), true,
         "fileName == \"a.mp3\" AND filePath == \"/x\" AND queueType == 1"},
        {NSPredicate::predicateWithFormat("fileName == %@ AND filePath == %@ AND queueType == %i", "a.mp3", "/x", 2), false,
         "fileName == \"a.mp3\" AND filePath == \"/x\" AND queueType == 2"},
        {NSPredicate::predicateWithFormat("self == %@", song), true, nullptr},
        {NSPredicate::predicateWithFormat("queueType >= 1 AND queueType < 2"), true, "queueType >= 1 AND queueType < 2"},
        {NSPredicate::predicateWithFormat("missing == nil"), true, "missing == nil"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.predicate->evaluateWithObject(song), c.matches) << c.predicate->predicateFormat();
        if (c.format) {
            EXPECT_EQ(c.predicate->predicateFormat(), c.format);
        }
    }
    auto count = NSPredicate::predicateWithFormat("trovixFiles.@count > 0");
    ASSERT_EQ(count->comparisons().size(), 1u);
    // "@count" stays a path component of its own, so code that walks the path has to treat it as
    // an operation on the array and not as a key.
    EXPECT_EQ(count->comparisons()[0].keyPath, (std::vector<std::string>{"trovixFiles", "@count"}));
    EXPECT_TRUE(count->evaluateWithObject(record({{"trovixFiles", NSArray::make({NSStr("f")})}})));
    // An empty array counts 0, and 0 > 0 is false.
    EXPECT_FALSE(count->evaluateWithObject(record({{"trovixFiles", NSArray::make()}})));
}

TEST(PredicateTests, NoValueIsNeitherYesNorNo) {
    // An unset value equals neither 0 nor 1, so a query for NO leaves out records whose flag was
    // never set. Comparing with nil does find them, as "missing == nil" in the cases above shows.
    auto unset = record({});
    EXPECT_FALSE(NSPredicate::predicateWithFormat("foundInSearch == NO")->evaluateWithObject(unset));
    EXPECT_FALSE(NSPredicate::predicateWithFormat("foundInSearch == YES")->evaluateWithObject(unset));
}

TEST(PredicateTests, OtherFormatsAreRefusedWithTheReason) {
    struct Case {
        const char* format;
        const char* reason;
    };
    // Each format breaks a rule of the parser, and the second text is a fragment its message must
    // contain. "a == %@" is valid in itself but is passed no argument here.
    const Case cases[] = {
        {"", "empty"},
        {"name CONTAINS 'x'", "comparison"},
        {"a == 1 OR b == 2", "AND expected"},
        {"a ==", "value"},
        {"== 3", "key path"},
        {"a.@avg > 1", "@count"},
        {"ANY items.name == 'x'", "ANY"},
        {"a == %@", "too few arguments"},
        {"a == %x", "specifier"},
        {"a == 'open", "does not end"},
    };
    for (const auto& c : cases) {
        try {
            NSPredicate::predicateWithFormat(c.format);
            // Reached only if the format was accepted. The failure is recorded without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.format;
        } catch (const NSException& e) {
            EXPECT_EQ(e.name(), NSInvalidArgumentException);
            EXPECT_NE(e.reason().find("Unable to parse the format string"), std::string::npos) << e.reason();
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.format << ": " << e.reason();
        }
    }
    // The specifier is known and an argument is present, but %i does not take text.
    EXPECT_THROW(NSPredicate::predicateWithFormat("queueType == %i", "text"), NSException);
}
}  // namespace
