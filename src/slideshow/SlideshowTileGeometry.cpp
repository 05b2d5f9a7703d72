/*
 * Works out where tiles lie in a viewport, where a medium lies in its tile and how many pixels a
 * photo decode needs, from the arguments alone. tileRect builds on tileSize, so positions and
 * sizes agree. sharpDecodePixel goes through stableSize and then rect, so that its answer follows
 * the size at which the picture is drawn.
 */
#include "slideshow/SlideshowTileGeometry.h"

#include <algorithm>
#include <cmath>

namespace vt::SlideshowTileGeometry {

QRectF rect(QSizeF mediaSize, const QRectF& tile, double zoom, SlideshowSizing sizing)
{
    const double mw = mediaSize.width();
    const double mh = mediaSize.height();
    const double w = tile.width();
    const double h = tile.height();
    // Written so that NaN fails every test.
    if (!(mw > 0) || !(mh > 0) || !(w > 0) || !(h > 0))
        return tile;
    // A 400 by 200 medium in a 100 by 100 tile has the ratios 0.25 and 0.5: scaleToFit takes 0.25
    // and shows all of it at 100 by 50, pinSmaller takes 0.5 and covers the tile at 200 by 100.
    double s = 1;
    switch (sizing) {
    case SlideshowSizing::scaleToFit:
        s = std::min(w / mw, h / mh);
        break;
    case SlideshowSizing::fitWidth:
        s = w / mw;
        break;
    case SlideshowSizing::fitHeight:
        s = h / mh;
        break;
    case SlideshowSizing::pinSmaller:
        s = std::max(w / mw, h / mh);
        break;
    case SlideshowSizing::actualSize:
        s = 1;
        break;
    }
    const double k = std::max(zoom, 1.0) * s;
    const QSizeF size(mw * k, mh * k);
    const QPointF centre = tile.center();
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

QSizeF tileSize(QSizeF viewport, int rows, int cols, double thickness)
{
    rows = std::max(rows, 1);
    cols = std::max(cols, 1);
    // Only the gaps between tiles are taken off: a width of 1000 with 3 columns 10 apart gives 980
    // / 3, about 326.7. The floor of 1 keeps the size positive when the gaps use up the viewport.
    const double w = std::max(1.0, (viewport.width() - (cols - 1) * thickness) / cols);
    const double h = std::max(1.0, (viewport.height() - (rows - 1) * thickness) / rows);
    return { w, h };
}

QRectF tileRect(QSizeF viewport, int rows, int cols, double thickness, int row, int col)
{
    const QSizeF tile = tileSize(viewport, rows, cols, thickness);
    return { col * (tile.width() + thickness), row * (tile.height() + thickness), tile.width(),
        tile.height() };
}

std::optional<double> decodeMaxPixel(QSizeF tile, int rows, int cols)
{
    if (rows * cols == 1)
        return std::nullopt;
    return 2 * std::max(tile.width(), tile.height());
}

QSizeF stableSize(QSizeF naturalSize, double maxPixel)
{
    const double longSide = std::max(naturalSize.width(), naturalSize.height());
    if (!(longSide > 0))
        return naturalSize;
    // With maxPixel 1000, 4000 by 3000 becomes 1000 by 750, while 800 by 600 stays as it is.
    return naturalSize * std::min(maxPixel / longSide, 1.0);
}

std::optional<double> sharpDecodePixel(QSizeF naturalSize, double maxPixel, QSizeF bounds, double zoom,
    SlideshowSizing sizing, double backingScale, double decodedPixel)
{
    if (!(naturalSize.width() > 0) || !(naturalSize.height() > 0) || !(bounds.width() > 0)
        || !(bounds.height() > 0))
        return std::nullopt;
    const double longSide = std::max(naturalSize.width(), naturalSize.height());
    const QSizeF stable = stableSize(naturalSize, maxPixel);
    const QRectF drawn = rect(stable, QRectF(QPointF(0, 0), bounds), zoom, sizing);
    // The steps keep a small change of zoom or tile size from asking for another decode: 700 drawn
    // at backing scale 2 needs 1400, which becomes 1536.
    const double need = std::ceil(std::max(drawn.width(), drawn.height()) * backingScale / 512) * 512;
    // The upper limits win over maxPixel: a need of 1536 with maxPixel 800 and a natural long side
    // of 1200 gives 1200.
    const double target = std::min({ kLargestSharpDecode, longSide, std::max(maxPixel, need) });
    // The margin of one pixel lets a picture decoded at 1199 count as enough for a target of 1200.
    if (!(target > decodedPixel + 1))
        return std::nullopt;
    return target;
}

} // namespace vt::SlideshowTileGeometry
