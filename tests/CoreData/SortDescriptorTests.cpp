// Sort keys by comparison selector name.
#include <gtest/gtest.h>

#include "CoreData.h"
#include "Foundation.h"

namespace {
TEST(SortDescriptorTests, EachSelectorComparesAsItsNameSays) {
    struct Case {
        const char* selector;
        const char* a;
        const char* b;
        // Negative when a sorts before b, 0 when they are equal and positive when a sorts after b.
        int expected;
    };
    // With case ignored "B" comes after "a", so the first two rows give opposite signs for the
    // same pair. In the accented row the first letters count as equal, and the second ones decide:
    // l comes before m, hence -1.
    const Case cases[] = {
        {"compare:", "B", "a", -1},                         // code points: capitals first
        {"caseInsensitiveCompare:", "B", "a", 1},
        {"caseInsensitiveCompare:", "ABC", "abc", 0},
        {"localizedCaseInsensitiveCompare:", "\xc3\x89lan", "Emu", -1},   // É sorts with E
        {"localizedCaseInsensitiveCompare:", "b", "A", 1},
    };
    for (const auto& c : cases) {
        auto d = NSSortDescriptor::sortDescriptorWithKeyAscendingSelector("k", true, c.selector);
        EXPECT_EQ(d->compareValues(NSStr(c.a), NSStr(c.b)), c.expected) << c.selector << " " << c.a << " " << c.b;
    }
}

TEST(SortDescriptorTests, NumbersByValueNoValueFirstAndDescendingReversed) {
    auto d = NSSortDescriptor::sortDescriptorWithKeyAscendingSelector("k", true, "compare:");
    // As text "10" would come before "2"; as numbers 2 comes first.
    EXPECT_EQ(d->compareValues(NSNumber::make(2), NSNumber::make(10)), -1);
    // A missing value sorts before every number tried here, even 0, and two missing values are
    // equal.
    EXPECT_EQ(d->compareValues(nullptr, NSNumber::make(0)), -1);
    EXPECT_EQ(d->compareValues(nullptr, nullptr), 0);
    auto down = NSSortDescriptor::sortDescriptorWithKeyAscendingSelector("k", false, "compare:");
    // The same pair as above with the sign turned round.
    EXPECT_EQ(down->compareValues(NSNumber::make(2), NSNumber::make(10)), 1);
    auto byAlbum = NSSortDescriptor::sortDescriptorWithKeyAscendingSelector("id3tag.album", true, "compare:");
    EXPECT_EQ(byAlbum->keyPathComponents(), (std::vector<std::string>{"id3tag", "album"}));
    auto first = NSDictionary::make({{"id3tag", NSDictionary::make({{"album", NSStr("A")}})}});
    auto second = NSDictionary::make({{"id3tag", NSDictionary::make({{"album", NSStr("B")}})}});
    // Follows the dotted key through both dictionaries and compares "A" with "B".
    EXPECT_EQ(byAlbum->compareObjectToObject(first, second), -1);
}

TEST(SortDescriptorTests, AnUnknownSelectorIsRefused) {
    // Refused when the descriptor is made, before anything is compared. The empty key on the next
    // line is refused in the same way.
    EXPECT_THROW(NSSortDescriptor::sortDescriptorWithKeyAscendingSelector("k", true, "naturalCompare:"), NSException);
    EXPECT_THROW(NSSortDescriptor::sortDescriptorWithKeyAscendingSelector("", true, "compare:"), NSException);
}
}  // namespace
