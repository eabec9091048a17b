/*
 * Checks that numberFromString reads a text as a number only if the whole of it is one, and
 * returns null otherwise. The style decides what counts: grouping commas are read under Decimal
 * but refused under None.
 */
#include <gtest/gtest.h>

#include "NSNumberFormatter.h"

TEST(NumberFormatter, TheWholeTextMustBeANumber) {
    struct Case {
        const char* text;
        NSNumberFormatter::Style style;
        bool reads;
        double value;
    };
    using S = NSNumberFormatter::Style;
    // "1,234" appears under both styles: 1234 with Decimal, null with None. Surrounding spaces are
    // accepted with Decimal, while trailing letters or a second point spoil the text.
    const Case cases[] = {
        {"7", S::None, true, 7},
        {"A", S::None, false, 0},
        {"", S::None, false, 0},
        {"-", S::None, false, 0},
        {".", S::None, false, 0},
        {"7a", S::None, false, 0},
        {"007", S::Decimal, true, 7},
        {"", S::Decimal, false, 0},
        {"  12 ", S::Decimal, true, 12},
        {"-3", S::Decimal, true, -3},
        {"2.5", S::Decimal, true, 2.5},
        {"1,234", S::Decimal, true, 1234},
        {"1,234", S::None, false, 0},
        {"1.2.3", S::Decimal, false, 0},
        {"12 songs", S::Decimal, false, 0},
        {"2017", S::Decimal, true, 2017},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        NSNumberFormatter formatter;
        formatter.setNumberStyle(c.style);
        auto number = formatter.numberFromString(c.text);
        EXPECT_EQ(number != nullptr, c.reads);
        // The check above does not stop the test, so a wrong null must not be dereferenced here.
        if (number && c.reads) {
            EXPECT_DOUBLE_EQ(number->doubleValue(), c.value);
        }
    }
    NSNumberFormatter formatter;
    formatter.setNumberStyle(NSNumberFormatter::Style::Decimal);
    auto track = formatter.numberFromString("007");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->intValue(), 7);
    // Leading zeros neither make the text octal nor turn the result into a floating-point number.
    EXPECT_EQ(track->kind(), NSNumber::Kind::Integer);
}
