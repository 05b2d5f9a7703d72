/*
 * Checks that each caption text size keeps its raw text and point size, and that reading back
 * accepts exact raw texts only.
 */
#include "library/TileTextSize.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(TileTextSizeTest, CasesRawTextsAndSizes)
{
    struct Case {
        TileTextSize size;
        const char* raw;
        double points;
    };
    const Case cases[] = {
        { TileTextSize::small, "small", 11 },
        { TileTextSize::medium, "medium", 13 },
        { TileTextSize::large, "large", 16 },
        { TileTextSize::extraLarge, "extraLarge", 20 },
    };
    // The count is asserted first because the loop indexes both tables up to 4.
    ASSERT_EQ(TileTextSize::allCases().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        EXPECT_TRUE(TileTextSize::allCases()[i] == c.size);
        EXPECT_EQ(c.size.rawValue(), QString::fromLatin1(c.raw));
        EXPECT_EQ(c.size.captionPointSize(), c.points);
        const auto back = TileTextSize::fromRawValue(QString::fromLatin1(c.raw));
        // Stops the test here, as dereferencing an empty optional below would be undefined.
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == c.size);
    }
}

TEST(TileTextSizeTest, OtherTextsGiveNone)
{
    // Neither case nor surrounding space is forgiven: "Small" and "small " both give none.
    for (const char* raw : { "", "Small", "extra large", "huge", "small " })
        EXPECT_FALSE(TileTextSize::fromRawValue(QString::fromLatin1(raw)).has_value()) << raw;
}

} // namespace
} // namespace vt
