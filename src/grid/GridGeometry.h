#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <utility>

namespace vt {

// The arithmetic of the thumbnail grid's layout: tiles of one size in rows,
// 16 points around the edges and between rows, at least 16 between tiles of a
// row (the room left over in a row is spread between its tiles).
namespace GridGeometry {

inline constexpr double kInset = 16;
inline constexpr double kLineSpacing = 16;
inline constexpr double kItemSpacing = 16;
// The picture square sits 6 points inside the tile.
inline constexpr double kPicturePad = 6;

// Tile size for a thumbnail size, a number of text lines (at most 4) and the
// height of one caption line.
QSizeF itemSize(double thumbnailSize, int textLines, double lineHeight);
// Tiles per row for a view width; at least 1.
int columnCount(double viewWidth, double itemWidth);

// The pixel side a picture is made at for a display size: a multiple of 64
// from 64 to 1024.
int pictureSide(double displayPixel);

enum class ArrowDir { left, right, up, down };
enum class PageDir { pageUp, pageDown, home, end };

// Where an arrow moves the current item (number h of n, k per row); none when
// it stays.
std::optional<int> arrowTarget(ArrowDir dir, int h, int n, int k);

// The new scroll offset of a page key: offset y, visible height, content height.
double pageTarget(PageDir dir, double y, double visibleHeight, double contentHeight);

// Where a drag image goes: fits in 128 x 128 keeping its shape, then at least
// 32 on each side.
QSizeF dragImageSize(QSizeF picture);

// The selected part of a file name at the start of a rename: the base name,
// or all of a name without an extension (UTF-16 units).
std::pair<int, int> renameSelection(const QString& fileName);

// A grid of `count` tiles laid out in a view of one width.
struct Layout {
    double viewWidth = 0;
    QSizeF item;
    int count = 0;

    int columns() const;
    int rows() const;
    // The horizontal distance between tiles of a row.
    double spacing() const;
    double contentHeight() const;
    QRectF frame(int index) const;
    // The picture square of a tile.
    QRectF pictureRect(int index) const;
    // The tile under a point; none on the background.
    std::optional<int> indexAt(QPointF point) const;
    // The first and one past the last index of the tiles that meet the rect.
    std::pair<int, int> range(const QRectF& rect) const;
    // The gap between tiles under the pointer: 0 to count.
    int gapIndex(QPointF point) const;
    // The insertion bar of a gap: 3 points wide, beside the pictures; none
    // for an empty grid.
    std::optional<QRectF> insertionBar(int gap, QPointF point) const;
};

} // namespace GridGeometry
} // namespace vt
