/*
 * Computes where tiles, pictures and the insertion bar lie, and which tile, gap or scroll offset a
 * pointer or key leads to. Layout stores only the view width, tile size and count and works out
 * the rest on each call: columns feeds rows and spacing, these feed frame, and the hit tests build
 * on frame. indexAt, range and gapIndex invert the formula in frame, so a change to the pitch
 * there must be made in them too. The examples below use tiles of 140 x 176 in a view 800 wide.
 */
#include "grid/GridGeometry.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace vt::GridGeometry {

QSizeF itemSize(double thumbnailSize, int textLines, double lineHeight)
{
    // The 12 is kPicturePad on both sides, so pictureRect gets the thumbnail size back. Size 128
    // with 2 lines of 13.2 gives 140 wide and 140 + 2 * 14 + 8 = 176 high; with no lines the tile
    // is square.
    const double w = thumbnailSize + 12;
    const int n = std::clamp(textLines, 0, 4);
    const double text = n == 0 ? 0 : n * std::ceil(lineHeight) + 2 + 6;
    return { w, w + text };
}

int columnCount(double viewWidth, double itemWidth)
{
    // Written as a negation so that NaN is caught as well as zero and negative widths.
    if (!(itemWidth > 0))
        return 1;
    // k tiles have only k - 1 gaps, hence one spacing is added back: (800 - 32 + 16) / 156 is
    // 5.03, so 5 columns.
    const double n = (viewWidth - 2 * kInset + kItemSpacing) / (itemWidth + kItemSpacing);
    if (!std::isfinite(n))
        return n > 0 ? 1 : 1;
    const long long whole = n >= 2147483647.0 ? 2147483647LL : (long long)(n);
    return whole >= 2 ? int(whole) : 1;
}

int pictureSide(double d)
{
    if (!(d >= 1))
        return 64;
    // Rounds up to the next step: 65 gives 128. The cap comes before the conversion, so that a
    // huge or infinite size still fits an int.
    const int px = int(std::ceil(std::min(d, 1024.0) / 64.0)) * 64;
    return std::min(px, 1024);
}

// Left and right stop at the ends and return the end index itself; up and down return none when
// there is no row to go to.
std::optional<int> arrowTarget(ArrowDir dir, int h, int n, int k)
{
    if (n <= 0)
        return std::nullopt;
    k = std::max(k, 1);
    switch (dir) {
    case ArrowDir::left:
        return std::max(h - 1, 0);
    case ArrowDir::right:
        return std::min(h + 1, n - 1);
    case ArrowDir::up:
        if (h - k < 0)
            return std::nullopt;
        return h - k;
    case ArrowDir::down:
        if (h + k < n)
            return h + k;
        // With no tile straight below, a tile above the last row goes to the last tile. For n = 10
        // and k = 4 the last row starts at 8: from 6 down leads to 9, from 8 to none.
        if (h < k * ((n - 1) / k))
            return n - 1;
        return std::nullopt;
    }
    return std::nullopt;
}

double pageTarget(PageDir dir, double y, double visibleHeight, double contentHeight)
{
    const double minY = 0;
    // Content shorter than the view gives 0, so it cannot scroll. For content 1000 and view 400
    // the limit is 600, and page down from 300 gives 600, not 660.
    const double maxY = std::max(minY, contentHeight - visibleHeight);
    const double page = std::max(visibleHeight, 1.0);
    switch (dir) {
    case PageDir::home:
        return minY;
    case PageDir::end:
        return maxY;
    case PageDir::pageUp:
        return std::max(std::min(y - 0.9 * page, maxY), minY);
    case PageDir::pageDown:
        return std::min(std::max(y + 0.9 * page, minY), maxY);
    }
    return y;
}

QSizeF dragImageSize(QSizeF picture)
{
    double w = picture.width();
    double h = picture.height();
    if (w > 0 && h > 0) {
        // Small pictures are enlarged too: 64 x 32 becomes 128 x 64. A long strip of 1000 x 100
        // scales to 128 x 12.8 and is then raised to 128 x 32.
        const double factor = std::min(128.0 / h, 128.0 / w);
        w *= factor;
        h *= factor;
    }
    return { std::max(w, 32.0), std::max(h, 32.0) };
}

// Returns start and length. "photo.jpg" gives 0 and 5; only the last dot counts, and a name that
// ends in a dot is selected whole.
std::pair<int, int> renameSelection(const QString& fileName)
{
    const int t = int(fileName.size());
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file, not an extension.
    const int e = dot > 0 && dot < fileName.size() - 1 ? int(fileName.size() - dot - 1) : 0;
    const int length = e > 0 ? t - e - 1 : t;
    return { 0, std::max(length, 0) };
}

int Layout::columns() const
{
    return columnCount(viewWidth, item.width());
}

int Layout::rows() const
{
    const int k = columns();
    // Division rounded up, so a partly filled row counts; columns() is at least 1, which keeps the
    // divisor from being zero.
    return count <= 0 ? 0 : (count + k - 1) / k;
}

double Layout::spacing() const
{
    const int k = columns();
    if (k <= 1)
        return kItemSpacing;
    // Spare room here is 800 - 32 - 700 = 68, over 4 gaps 17 each, which puts the last tile's
    // right edge at 784, one inset from the view's edge.
    const double spare = viewWidth - 2 * kInset - k * item.width();
    return std::max(kItemSpacing, spare / (k - 1));
}

double Layout::contentHeight() const
{
    const int r = rows();
    if (r == 0)
        return 2 * kInset;
    return 2 * kInset + r * item.height() + (r - 1) * kLineSpacing;
}

// Does not check the index against count. Index 7 with 5 columns is row 1, column 2: x = 16 + 2 *
// 157 = 330, y = 16 + 192 = 208.
QRectF Layout::frame(int index) const
{
    const int k = columns();
    const int row = index / k;
    const int col = index % k;
    return { kInset + col * (item.width() + spacing()), kInset + row * (item.height() + kLineSpacing),
        item.width(), item.height() };
}

QRectF Layout::pictureRect(int index) const
{
    const QRectF f = frame(index);
    // The height is taken from the width: the picture is a square at the top and the text lies
    // below it.
    return { f.x() + kPicturePad, f.y() + kPicturePad, f.width() - 2 * kPicturePad,
        f.width() - 2 * kPicturePad };
}

std::optional<int> Layout::indexAt(QPointF p) const
{
    if (count <= 0 || item.height() <= 0)
        return std::nullopt;
    // floor, not a plain cast, which would turn a point just left of or above the first tile into
    // column or row 0.
    const int row = int(std::floor((p.y() - kInset) / (item.height() + kLineSpacing)));
    const int col = int(std::floor((p.x() - kInset) / (item.width() + spacing())));
    if (row < 0 || col < 0 || col >= columns())
        return std::nullopt;
    const int index = row * columns() + col;
    // The division also assigns the space after a tile to it; the frame test rules that out.
    if (index >= count || !frame(index).contains(p))
        return std::nullopt;
    return index;
}

std::pair<int, int> Layout::range(const QRectF& rect) const
{
    if (count <= 0 || item.height() <= 0)
        return { 0, 0 };
    const double rowPitch = item.height() + kLineSpacing;
    const int k = columns();
    // The first row whose bottom lies below the rect's top. For top 192 row 0, which ends at 192,
    // is left out; with bottom 500 the rows are 1 and 2, so the range is 5 to 15 if count allows.
    const int first = std::max(0, int(std::floor((rect.top() - kInset - item.height()) / rowPitch)) + 1);
    const int last = std::max(0, int(std::floor((rect.bottom() - kInset) / rowPitch)));
    const int from = std::min(count, first * k);
    const int to = std::min(count, (last + 1) * k);
    return { from, std::max(from, to) };
}

int Layout::gapIndex(QPointF p) const
{
    if (count < 1)
        return 0;
    const int k = columns();
    const double rowPitch = item.height() + kLineSpacing;
    // The first row whose bottom is at or below the pointer.
    int row = int(std::ceil((p.y() - kInset - item.height()) / rowPitch));
    row = std::max(row, 0);
    const int firstOfRow = row * k;
    if (firstOfRow >= count)
        return count;
    const QRectF first = frame(firstOfRow);
    if (first.top() > p.y())
        return firstOfRow; // between rows, or above the first
    const int end = std::min(count, firstOfRow + k);
    for (int i = firstOfRow; i < end; ++i)
        if (frame(i).center().x() > p.x())
            return i;
    // Right of the last centre the gap is the one after the row, the same number as the gap before
    // the next row; insertionBar tells them apart by the pointer.
    return end;
}

std::optional<QRectF> Layout::insertionBar(int gap, QPointF point) const
{
    if (count <= 0)
        return std::nullopt;
    auto thumb = [this](int i) -> std::optional<QRectF> {
        if (i < 0 || i >= count)
            return std::nullopt;
        return pictureRect(i);
    };
    auto bar = [](double centre, const QRectF& s) {
        return QRectF(centre - 1.5, s.top() + 0.075 * s.height(), 3, 0.85 * s.height());
    };
    const std::optional<QRectF> prev = gap >= 1 ? thumb(gap - 1) : std::nullopt;
    // 14 is the picture's pad of 6 plus half the least gap of 16, so next to the first tile the
    // bar is centred in the inset, at x = 8.
    auto after = [&](const QRectF& p) { return bar(p.right() + 14, p); };
    auto before = [&](const QRectF& n) { return bar(n.left() - 14, n); };
    if (gap >= count)
        return prev ? std::optional<QRectF>(after(*prev)) : std::nullopt;
    const std::optional<QRectF> next = thumb(gap);
    if (!prev)
        return next ? std::optional<QRectF>(before(*next)) : std::nullopt;
    if (!next)
        return after(*prev);
    if (next->top() <= prev->top() + 1)
        return bar((prev->right() + next->left()) / 2, *next);
    // The gap lies between two rows: the bar goes to the start of the lower row once the pointer
    // has reached it, else to the end of the upper one.
    if (point.y() >= next->top())
        return before(*next);
    return after(*prev);
}

} // namespace vt::GridGeometry
