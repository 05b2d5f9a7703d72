#include "map/LoupeLayout.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Rect = LoupeLayout::Rect;

LoupeLayout shown(MapSize container, const LoupeLayout::Stored& stored = {})
{
    LoupeLayout l;
    l.container = container;
    l.placeFromPrefs(stored);
    return l;
}

TEST(LoupeLayoutTest, NothingStoredGivesTheDefaultsInTheBottomRightCorner)
{
    const LoupeLayout l = shown({ 1000, 700 });
    EXPECT_EQ(l.loupe, (Rect { 818, 12, 170, 170 }));
    EXPECT_EQ(l.mask(), 33); // pinned bottom-right
    EXPECT_EQ(l.grip, (Rect { 0, 156, 14, 14 })); // its top-left corner
    EXPECT_TRUE(l.gripCornerOnLeft);
    EXPECT_FALSE(l.gripCornerOnBottom);
    EXPECT_EQ(l.inner, (Rect { 88, 88, 76, 76 }));
    EXPECT_EQ(l.innerGrip, (Rect { 62, 0, 14, 14 }));
}

TEST(LoupeLayoutTest, ShrinkingTheMapKeepsThePinnedCornerAndTheInsetInside)
{
    LoupeLayout l = shown({ 1000, 700 });
    EXPECT_TRUE(l.resizeContainer({ 200, 150 }));
    EXPECT_EQ(l.loupe, (Rect { 18, 12, 170, 126 }));
    EXPECT_EQ(l.inner, (Rect { 88, 44, 76, 76 })); // 6 points below the loupe's top edge
    EXPECT_EQ(l.mask(), 33);
    // Growing back leaves the size alone and the corner's distance too.
    EXPECT_FALSE(l.resizeContainer({ 1000, 700 }));
    EXPECT_EQ(l.loupe, (Rect { 818, 12, 170, 126 }));
}

TEST(LoupeLayoutTest, StoredSizesAndPlacesAreClampedIntoTheRoom)
{
    struct Case {
        const char* what;
        LoupeLayout::Stored stored;
        Rect loupe;
        Rect inner;
    };
    const Case cases[] = {
        { "centre on the middle lines pins top-right",
            { MapSize { 170, 170 }, MapPoint { 0.5, 0.5 }, {}, {} }, { 415, 265, 170, 170 },
            { 88, 88, 76, 76 } },
        { "too small a size", { MapSize { 20, 30 }, {}, MapSize { 10, 10 }, {} }, { 888, 12, 100, 100 },
            { 44, 44, 50, 50 } },
        { "too large a size", { MapSize { 5000, 5000 }, {}, MapSize { 5000, 5000 }, {} },
            { 12, 12, 976, 676 }, { 6, 6, 964, 664 } },
        { "a centre outside the map", { {}, MapPoint { 3, -1 }, {}, MapPoint { 0, 0 } },
            { 818, 12, 170, 170 }, { 6, 6, 76, 76 } },
    };
    for (const Case& c : cases) {
        const LoupeLayout l = shown({ 1000, 700 }, c.stored);
        EXPECT_EQ(l.loupe, c.loupe) << c.what;
        EXPECT_EQ(l.inner, c.inner) << c.what;
    }
    EXPECT_EQ(shown({ 1000, 700 }, cases[0].stored).mask(), 9);
}

TEST(LoupeLayoutTest, ADroppedLoupeIsPinnedToTheNearestCorner)
{
    LoupeLayout l = shown({ 1000, 700 });
    l.moveLoupe({ 300 - 85, 500 - 85 });
    const std::optional<MapPoint> centre = l.loupeDragEnded();
    ASSERT_TRUE(centre);
    EXPECT_DOUBLE_EQ(centre->x, 0.3);
    EXPECT_DOUBLE_EQ(centre->y, 500.0 / 700.0);
    EXPECT_EQ(l.mask(), 12); // top-left
    EXPECT_EQ(l.grip, (Rect { 156, 0, 14, 14 })); // its bottom-right corner
    // Dragging against the edges stops 12 points inside.
    l.moveLoupe({ -500, 5000 });
    EXPECT_EQ(l.loupe, (Rect { 12, 518, 170, 170 }));
}

TEST(LoupeLayoutTest, ResizingKeepsThePinnedCornerAndStaysInTheRoom)
{
    LoupeLayout l = shown({ 1000, 700 }); // pinned bottom-right, corner (988, 12)
    // Past the anchor: the smallest loupe, never a mirrored one.
    l.resizeLoupe({ 2000, -300 });
    EXPECT_EQ(l.loupe, (Rect { 888, 12, 100, 100 }));
    l.resizeLoupe({ -5000, 5000 });
    EXPECT_EQ(l.loupe, (Rect { 12, 12, 976, 676 }));

    LoupeLayout left = shown({ 1000, 700 });
    left.moveLoupe({ 12, 12 });
    left.loupeDragEnded();
    ASSERT_EQ(left.mask(), 36);
    left.resizeLoupe({ 5000, 5000 });
    EXPECT_EQ(left.loupe, (Rect { 12, 12, 976, 676 }));
    // The centre now lies in the other halves: pinned anew, the grip moves.
    const std::optional<LoupeLayout::SizeAndPlace> end = left.loupeResizeEnded();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->size, (MapSize { 976, 676 }));
    EXPECT_EQ(left.mask(), 9);
    EXPECT_EQ(left.grip, (Rect { 0, 0, 14, 14 }));
}

TEST(LoupeLayoutTest, TheInsetStaysSixPointsInsideAndKeepsItsTopLeftWhenResized)
{
    LoupeLayout l = shown({ 1000, 700 });
    l.moveInner({ -50, 500 });
    EXPECT_EQ(l.inner, (Rect { 6, 88, 76, 76 }));
    l.resizeInner({ 500, -500 });
    EXPECT_EQ(l.inner, (Rect { 6, 6, 158, 158 }));
    l.resizeInner({ 0, 500 });
    EXPECT_EQ(l.inner, (Rect { 6, 114, 50, 50 })); // top edge still at 164
    EXPECT_EQ(l.innerGrip, (Rect { 36, 0, 14, 14 }));
    const std::optional<LoupeLayout::SizeAndPlace> end = l.innerResizeEnded();
    ASSERT_TRUE(end);
    EXPECT_DOUBLE_EQ(end->position.x, 31.0 / 170);
    EXPECT_DOUBLE_EQ(end->position.y, 139.0 / 170);
    // Shrinking the loupe shrinks or moves the inset with it.
    l.resizeInner({ 500, -500 });
    l.resizeLoupe({ 888, 112 });
    EXPECT_EQ(l.loupe, (Rect { 888, 12, 100, 100 }));
    EXPECT_EQ(l.inner, (Rect { 6, 6, 88, 88 }));
}

} // namespace
} // namespace vt
