/*
 * Checks how a list row gets its height from the shape of its picture. The shape is height over
 * width as shown, taken from the recorded pixel size and orientation, or from a decoded picture
 * when no size is recorded. A known shape is remembered per item, so later changes show only after
 * it is forgotten, and several tests rely on that order of calls.
 */
#include "list/ListRowHeights.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Builds a picture with the given pixel size and orientation. The metadata record is copied,
// changed and set back whole, so the fixture's other details stay.
ImageAsset shaped(qint64 width, qint64 height, int orientation = 1)
{
    ImageAsset item = test::picture(
        QStringLiteral("a.jpg"), [&](ExtendedMetadata& ext) { ext.setOrientation(orientation); });
    AssetMetadata record = *item.metadata();
    record.pixelWidth = width;
    record.pixelHeight = height;
    item.setMetadata(record);
    return item;
}

TEST(ListRowHeightsTest, TheShapeIsThePixelSizeAsShown)
{
    ImageLibrary library;
    // The decoded size is square, so a case that wrongly fell back to it would give 1, which none
    // of the cases expects.
    ListRowHeights heights(library, [](const ImageAsset&) { return std::optional<QSize>(QSize(100, 100)); });
    struct Case {
        qint64 width, height;
        int orientation;
        double aspect;
    };
    // Orientations 5, 6 and 8 swap the sides: 4000 x 3000 is shown as 3000 x 4000, giving 4/3.
    const Case cases[] = {
        { 4000, 3000, 1, 0.75 },
        { 3000, 4000, 1, 4.0 / 3.0 },
        { 4000, 3000, 6, 4.0 / 3.0 }, // turned a quarter
        { 4000, 3000, 8, 4.0 / 3.0 },
        { 4000, 3000, 5, 4.0 / 3.0 },
        { 4000, 3000, 3, 0.75 }, // upside down keeps its shape
        { 4000, 2000, 2, 0.5 },
    };
    for (const Case& c : cases) {
        const ImageAsset item = shaped(c.width, c.height, c.orientation);
        const auto aspect = heights.aspectRatio(item);
        ASSERT_TRUE(aspect) << c.width << "x" << c.height << " " << c.orientation;
        EXPECT_DOUBLE_EQ(*aspect, c.aspect) << c.width << "x" << c.height << " " << c.orientation;
    }
    EXPECT_EQ(heights.rowHeight(shaped(4000, 3000), ListSize::large, 13), 100);
    // A tall picture is capped at the square row's height, so 4/3 gives no more than a ratio of 1
    // would.
    EXPECT_EQ(heights.rowHeight(shaped(3000, 4000), ListSize::large, 13), 132);
    // Rows are laid out in whole points.
    EXPECT_EQ(heights.rowHeight(shaped(6000, 4000), ListSize::medium, 13), 47);
    EXPECT_EQ(ListRowHeights::squareRowHeight(ListSize::medium, 13), 68);
}

TEST(ListRowHeightsTest, AChangedItemKeepsItsShapeUnlessItsSizeOrTurnChanged)
{
    const ImageAsset before = shaped(4000, 3000, 1);
    // This item takes its pixel size from the fixture, which has to match that of the item before.
    ImageAsset captioned = test::picture(QStringLiteral("a.jpg"), [](ExtendedMetadata& ext) {
        ext.setOrientation(1);
        ext.setCaption(QStringLiteral("new"));
    });
    ImageAsset undetailed = before;
    undetailed.setMetadata(std::nullopt);
    struct Case {
        const char* what;
        ImageAsset after;
        bool same;
    };
    const Case cases[] = {
        { "unchanged", before, true },
        { "another caption", captioned, true },
        { "another width", shaped(640, 3000, 1), false },
        { "another height", shaped(4000, 640, 1), false },
        { "turned in its file", shaped(4000, 3000, 6), false },
        { "no details any more", undetailed, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListRowHeights::sameShape(before, c.after), c.same) << c.what;
}

TEST(ListRowHeightsTest, AnOrientationEditTurnsTheShapeOnceTheShapesAreForgotten)
{
    ImageLibrary library;
    // No decoder is needed, as the recorded pixel size already gives the shape.
    ListRowHeights heights(library, {});
    const ImageAsset item = shaped(4000, 3000);
    library.assets.set({ item });
    EXPECT_DOUBLE_EQ(heights.aspectRatio(item).value_or(0), 0.75);
    // The edited orientation takes the place of the file's own and swaps the sides, turning 0.75
    // into 4/3.
    library.editedOrientations.set({ { item.id(), 6 } });
    // Kept until forgotten.
    EXPECT_DOUBLE_EQ(heights.aspectRatio(item).value_or(0), 0.75);
    heights.forgetShapes();
    EXPECT_DOUBLE_EQ(heights.aspectRatio(item).value_or(0), 4.0 / 3.0);
}

TEST(ListRowHeightsTest, WithoutAPixelSizeTheDecodedPictureGivesTheShapeOnceItIsThere)
{
    ImageLibrary library;
    // Captured by reference below, so assigning to it changes what the next request for a decoded
    // picture returns.
    std::optional<QSize> decoded;
    ListRowHeights heights(library, [&](const ImageAsset&) { return decoded; });
    const ImageAsset item = shaped(0, 0);
    // Not decoded yet: a square row, asked again next time.
    EXPECT_FALSE(heights.aspectRatio(item));
    EXPECT_EQ(heights.rowHeight(item, ListSize::large, 13), 132);
    // A width of zero gives no ratio. It must not be remembered either, or the good size that
    // follows would be ignored.
    decoded = QSize(0, 50);
    EXPECT_FALSE(heights.aspectRatio(item));
    decoded = QSize(200, 100);
    EXPECT_DOUBLE_EQ(heights.aspectRatio(item).value_or(0), 0.5);
    // Half as high as wide: the row shrinks from the square's 132 to 68.
    EXPECT_EQ(heights.rowHeight(item, ListSize::large, 13), 68);
    // Kept once known.
    decoded = QSize(100, 200);
    EXPECT_DOUBLE_EQ(heights.aspectRatio(item).value_or(0), 0.5);
    // A changed item is asked again.
    heights.forgetShape(item.id());
    EXPECT_DOUBLE_EQ(heights.aspectRatio(item).value_or(0), 2.0);
}

} // namespace
} // namespace vt
