/*
 * Exercises the conversion of a double to an integer type through tables of inputs and expected
 * results. NaN becomes 0, a value outside the target's range takes the nearer end of that range,
 * and a fraction is cut toward zero. The 64-bit tables dwell on powers of two, since the largest
 * 64-bit integers have no exact double.
 */
#include "library/Saturating.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vt {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(SaturatingTest, SignedSixtyFourBits)
{
    struct Case {
        double in;
        std::int64_t out;
    };
    const Case cases[] = {
        { nan, 0 },
        { 1e300, std::numeric_limits<std::int64_t>::max() },
        { -1e300, std::numeric_limits<std::int64_t>::min() },
        { 9223372036854775808.0, std::numeric_limits<std::int64_t>::max() },
        { -9223372036854775808.0, std::numeric_limits<std::int64_t>::min() },
        { 9223372036854774784.0, 9223372036854774784LL }, // the largest double below 2^63
        { inf, std::numeric_limits<std::int64_t>::max() },
        { -inf, std::numeric_limits<std::int64_t>::min() },
        { -0.9, 0 },
        { 2.9, 2 },
        { -2.9, -2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(saturating<std::int64_t>(c.in), c.out) << c.in;
}

TEST(SaturatingTest, UnsignedSixtyFourBits)
{
    struct Case {
        double in;
        std::uint64_t out;
    };
    // 18446744073709551616.0 is 2^64, one more than the largest std::uint64_t. That maximum has no
    // double of its own, so 2^64 is the first double that must clamp.
    const Case cases[] = {
        { nan, 0 },
        { -5.0, 0 },
        { 0.5, 0 },
        { 1e20, std::numeric_limits<std::uint64_t>::max() },
        { 18446744073709551616.0, std::numeric_limits<std::uint64_t>::max() },
        { inf, std::numeric_limits<std::uint64_t>::max() },
        { -inf, 0 },
        { 4000.99, 4000 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(saturating<std::uint64_t>(c.in), c.out) << c.in;
}

TEST(SaturatingTest, NarrowTypes)
{
    EXPECT_EQ(saturating<std::int32_t>(3e9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturating<std::int32_t>(-3e9), std::numeric_limits<std::int32_t>::min());
    // One below the maximum of 2147483647, so the result shows the fraction being cut and not a
    // clamp.
    EXPECT_EQ(saturating<std::int32_t>(2147483646.7), 2147483646);
    EXPECT_EQ(saturating<std::uint8_t>(300.0), 255);
    EXPECT_EQ(saturating<std::int16_t>(nan), 0);
}

} // namespace
} // namespace vt
