#include "grid/GridGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vt;
using namespace vt::GridGeometry;

TEST(GridGeometryTest, ItemSizeFromThumbnailAndLines)
{
    EXPECT_EQ(itemSize(160, 0, 14), QSizeF(172, 172));
    EXPECT_EQ(itemSize(160, 1, 14), QSizeF(172, 172 + 14 + 8));
    EXPECT_EQ(itemSize(160, 4, 13.2), QSizeF(172, 172 + 4 * 14 + 8));
    // A tile never shows more than four lines.
    EXPECT_EQ(itemSize(160, 6, 14), itemSize(160, 4, 14));
}

TEST(GridGeometryTest, ColumnCounts)
{
    struct Case {
        double width;
        double item;
        int columns;
    };
    const QList<Case> cases {
        { 1000, 172, 5 }, // (1000 - 32 + 16) / 188 = 5.23
        { 20, 172, 1 }, // narrower than its insets
        { 220, 172, 1 },
        { 392, 172, 2 }, // exactly two
        { 391, 172, 1 },
        { 1000, 0, 1 },
        { 1000, std::nan(""), 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(columnCount(c.width, c.item), c.columns) << c.width << " " << c.item;
}

TEST(GridGeometryTest, PictureSides)
{
    EXPECT_EQ(pictureSide(2 * 180), 384);
    EXPECT_EQ(pictureSide(1 * 180), 192);
    EXPECT_EQ(pictureSide(2 * 170), 384);
    EXPECT_EQ(pictureSide(2 * 600), 1024);
    EXPECT_EQ(pictureSide(0), 64);
    EXPECT_EQ(pictureSide(0.5), 64);
    EXPECT_EQ(pictureSide(std::nan("")), 64);
    EXPECT_EQ(pictureSide(64), 64);
    EXPECT_EQ(pictureSide(65), 128);
}

TEST(GridGeometryTest, ArrowTargetsInTenItemsOfFourColumns)
{
    // Rows 0-3, 4-7, 8-9.
    EXPECT_EQ(arrowTarget(ArrowDir::down, 5, 10, 4), 9);
    EXPECT_EQ(arrowTarget(ArrowDir::down, 6, 10, 4), 9); // 10 is past the end: the last item
    EXPECT_EQ(arrowTarget(ArrowDir::down, 8, 10, 4), std::nullopt);
    EXPECT_EQ(arrowTarget(ArrowDir::down, 9, 10, 4), std::nullopt);
    EXPECT_EQ(arrowTarget(ArrowDir::up, 2, 10, 4), std::nullopt);
    EXPECT_EQ(arrowTarget(ArrowDir::up, 9, 10, 4), 5);
    EXPECT_EQ(arrowTarget(ArrowDir::left, 0, 10, 4), 0);
    EXPECT_EQ(arrowTarget(ArrowDir::right, 9, 10, 4), 9);
    EXPECT_EQ(arrowTarget(ArrowDir::right, 3, 10, 4), 4);
}

TEST(GridGeometryTest, PageTargets)
{
    // Visible 500 of 2000.
    EXPECT_EQ(pageTarget(PageDir::pageDown, 0, 500, 2000), 450);
    EXPECT_EQ(pageTarget(PageDir::pageDown, 1400, 500, 2000), 1500);
    EXPECT_EQ(pageTarget(PageDir::pageUp, 300, 500, 2000), 0);
    EXPECT_EQ(pageTarget(PageDir::pageUp, 1000, 500, 2000), 550);
    EXPECT_EQ(pageTarget(PageDir::home, 700, 500, 2000), 0);
    EXPECT_EQ(pageTarget(PageDir::end, 0, 500, 2000), 1500);
    // Content shorter than the view: nowhere to go.
    EXPECT_EQ(pageTarget(PageDir::end, 0, 500, 300), 0);
}

TEST(GridGeometryTest, DragImageSizes)
{
    EXPECT_EQ(dragImageSize(QSizeF(4000, 3000)), QSizeF(128, 96));
    EXPECT_EQ(dragImageSize(QSizeF(100, 2000)), QSizeF(32, 128));
    EXPECT_EQ(dragImageSize(QSizeF(0, 10)), QSizeF(32, 32));
}

TEST(GridGeometryTest, RenameSelectsTheBaseName)
{
    EXPECT_EQ(renameSelection(QStringLiteral("IMG_0001.JPG")), std::make_pair(0, 8));
    EXPECT_EQ(renameSelection(QStringLiteral("photo.final.jpeg")), std::make_pair(0, 11));
    EXPECT_EQ(renameSelection(QStringLiteral("README")), std::make_pair(0, 6));
    EXPECT_EQ(renameSelection(QString()), std::make_pair(0, 0));
    EXPECT_EQ(renameSelection(QStringLiteral(".profile")), std::make_pair(0, 8));
}

namespace {

// Tiles of 172 x 194 in a view of 1000: five to a row, spacing 16 + spare.
Layout tenTiles(int count = 10)
{
    Layout layout;
    layout.viewWidth = 1000;
    layout.item = QSizeF(172, 194);
    layout.count = count;
    return layout;
}

// The gap by walking every item's frame in order, as the rule is stated.
int walkedGap(const Layout& layout, QPointF p)
{
    if (layout.count < 1)
        return 0;
    std::optional<int> remembered;
    for (int i = 0; i < layout.count; ++i) {
        const QRectF f = layout.frame(i);
        if (f.top() <= p.y() && p.y() <= f.bottom()) {
            if (f.center().x() > p.x())
                return i;
            remembered = i;
        } else if (f.top() > p.y()) {
            return remembered ? *remembered + 1 : i;
        }
    }
    return remembered ? *remembered + 1 : layout.count;
}

} // namespace

TEST(GridGeometryTest, FramesAndHits)
{
    const Layout layout = tenTiles();
    EXPECT_EQ(layout.columns(), 5);
    EXPECT_EQ(layout.rows(), 2);
    EXPECT_EQ(layout.frame(0), QRectF(16, 16, 172, 194));
    EXPECT_EQ(layout.frame(5).top(), 16 + 194 + 16);
    EXPECT_DOUBLE_EQ(layout.frame(4).right(), 1000 - 16);
    EXPECT_EQ(layout.indexAt(QPointF(20, 20)), 0);
    EXPECT_EQ(layout.indexAt(QPointF(10, 20)), std::nullopt);
    EXPECT_EQ(layout.indexAt(QPointF(20, 215)), std::nullopt); // between rows
    EXPECT_EQ(layout.indexAt(layout.frame(7).center()), 7);
    EXPECT_EQ(layout.range(QRectF(0, 0, 1000, 100)), std::make_pair(0, 5));
    EXPECT_EQ(layout.range(QRectF(0, 220, 1000, 100)), std::make_pair(5, 10));
    EXPECT_DOUBLE_EQ(layout.contentHeight(), 32 + 2 * 194 + 16);
}

TEST(GridGeometryTest, GapIndexMatchesTheWalk)
{
    for (int count : { 1, 7, 10 }) {
        const Layout layout = tenTiles(count);
        for (double y = 0; y < layout.contentHeight() + 40; y += 7)
            for (double x = 0; x < 1000; x += 13)
                ASSERT_EQ(layout.gapIndex(QPointF(x, y)), walkedGap(layout, QPointF(x, y)))
                    << count << " " << x << "," << y;
    }
    EXPECT_EQ(tenTiles(0).gapIndex(QPointF(5, 5)), 0);
}

TEST(GridGeometryTest, InsertionBarPlaces)
{
    const Layout layout = tenTiles();
    const QRectF p0 = layout.pictureRect(0);
    const QRectF p1 = layout.pictureRect(1);
    // Within a row: midway between the two pictures, 85% of their height.
    const QRectF between = *layout.insertionBar(1, p1.center());
    EXPECT_DOUBLE_EQ(between.center().x(), (p0.right() + p1.left()) / 2);
    EXPECT_DOUBLE_EQ(between.width(), 3);
    EXPECT_DOUBLE_EQ(between.height(), 0.85 * p1.height());
    EXPECT_DOUBLE_EQ(between.top(), p1.top() + 0.075 * p1.height());
    // Gap 0: 14 points left of the first picture; past the end: right of the last.
    EXPECT_DOUBLE_EQ(layout.insertionBar(0, p0.center())->center().x(), p0.left() - 14);
    EXPECT_DOUBLE_EQ(layout.insertionBar(10, QPointF())->center().x(), layout.pictureRect(9).right() + 14);
    // A row break: after the upper row above the lower pictures' top, before the lower row at it.
    const QRectF p5 = layout.pictureRect(5);
    EXPECT_DOUBLE_EQ(
        layout.insertionBar(5, QPointF(500, p5.top() - 1))->center().x(), layout.pictureRect(4).right() + 14);
    EXPECT_DOUBLE_EQ(layout.insertionBar(5, QPointF(500, p5.top()))->center().x(), p5.left() - 14);
    EXPECT_EQ(tenTiles(0).insertionBar(0, QPointF()), std::nullopt);
}
