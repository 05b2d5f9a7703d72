#include "grid/GridWords.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(GridWordsTest, DetailTitlesInListOrder)
{
    const char* titles[] = { "File Name", "Rating", "Capture Date", "Title", "Description", "People",
        "Camera", "Dimensions", "Duration", "File Type", "File Size", "Location Badge" };
    const QList<TileDetails>& rows = TileDetails::ordered();
    ASSERT_EQ(rows.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(GridWords::detailTitle(rows[i]), QString::fromLatin1(titles[i]));
    // Badges without a line of their own, and combined values, have no title.
    EXPECT_EQ(GridWords::detailTitle(TileDetails::clockBadge), QString());
    EXPECT_EQ(GridWords::detailTitle(TileDetails::fileName | TileDetails::rating), QString());
}

TEST(GridWordsTest, TextSizeNames)
{
    const std::pair<TileTextSize, const char*> cases[] = {
        { TileTextSize::small, "Small" },
        { TileTextSize::medium, "Medium" },
        { TileTextSize::large, "Large" },
        { TileTextSize::extraLarge, "Extra Large" },
    };
    for (const auto& [size, name] : cases)
        EXPECT_EQ(GridWords::textSizeName(size), QString::fromLatin1(name)) << name;
}

} // namespace
} // namespace vt
