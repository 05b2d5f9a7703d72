/*
 * Runs a table of texts through the number parser and compares each result with the expected value
 * or with none.
 */
#include "platform/FiniteNumber.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(FiniteNumberTest, OnlyAFiniteNumberInTheCForm)
{
    const struct {
        const char* text;
        // Empty where the text must be refused: "1e999" is well formed but exceeds the largest
        // double, about 1.8e308.
        std::optional<double> number;
    } cases[] = {
        { "1.5", 1.5 },
        { "-12", -12.0 },
        { "+0.25", 0.25 },
        { "1e3", 1000.0 },
        { " 3\t", 3.0 },
        { "", std::nullopt },
        { "abc", std::nullopt },
        { "1.5 m", std::nullopt },
        { "1,5", std::nullopt },
        { "inf", std::nullopt },
        { "-inf", std::nullopt },
        { "nan", std::nullopt },
        { "1e999", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FiniteNumber::of(QString::fromLatin1(c.text)), c.number) << c.text;
}

} // namespace
} // namespace vt
