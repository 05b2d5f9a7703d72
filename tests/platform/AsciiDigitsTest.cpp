/*
 * Checks that AsciiDigits::read turns exactly `count` ASCII digits at a place into a number and
 * moves the place past them only when it succeeds.
 */
#include "platform/AsciiDigits.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(AsciiDigitsTest, TheDigitsAtAPlaceAndThePlaceAfterThem)
{
    // "/" and ":" are the characters just before "0" and just after "9", so they catch a range
    // that is one too wide. A count of 0 gives 0 and stays where it is; "12" with a count of 3
    // fails for want of a character.
    const struct {
        const char* text;
        qsizetype at;
        qsizetype count;
        std::optional<int> value;
        qsizetype after; // where a reading that succeeds leaves the place
    } cases[] = {
        { "2024-05", 0, 4, 2024, 4 },
        { "2024-05", 5, 2, 5, 7 },
        { "007", 0, 3, 7, 3 },
        { "12", 0, 0, 0, 0 },
        { "123", 0, 2, 12, 2 },
        { "12", 0, 3, std::nullopt, 0 },
        { "1a", 0, 2, std::nullopt, 0 },
        { "-1", 0, 2, std::nullopt, 0 },
        { " 12", 0, 2, std::nullopt, 0 },
        { "12:30", 0, 3, std::nullopt, 0 },
        { "/1", 0, 1, std::nullopt, 0 },
    };
    for (const auto& c : cases) {
        qsizetype at = c.at;
        EXPECT_EQ(AsciiDigits::read(QString::fromLatin1(c.text), at, c.count), c.value) << c.text;
        // `after` is compared for successful readings only; the 0 in the failing rows is not
        // looked at.
        if (c.value) {
            EXPECT_EQ(at, c.after) << c.text;
        }
    }
    // Digits of other scripts are no ASCII digits.
    qsizetype at = 0;
    EXPECT_EQ(AsciiDigits::read(QStringLiteral("\u0661\u0662"), at, 2), std::nullopt);
}

} // namespace
} // namespace vt
