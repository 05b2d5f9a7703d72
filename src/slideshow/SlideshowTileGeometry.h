#pragma once

#include "slideshow/SlideshowSizing.h"

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace vt {

// The arithmetic of a slideshow viewport's grid and of the decode sizes of its
// photo tiles, so that the views only place and draw.
namespace SlideshowTileGeometry {

// The rectangle a medium of the given size is drawn into under the sizing,
// centred on the tile; it may reach past the tile (the views clip). A zoom
// below 1 counts as 1; an empty medium or tile gives the tile.
QRectF rect(QSizeF mediaSize, const QRectF& tile, double zoom, SlideshowSizing sizing);

// One tile of a rows × cols grid filling the viewport, tiles `thickness` apart,
// no margin; each side at least 1 point.
QSizeF tileSize(QSizeF viewport, int rows, int cols, double thickness);
// The rectangle of the tile at row r, column c.
QRectF tileRect(QSizeF viewport, int rows, int cols, double thickness, int row, int col);

// The first decode's bound of a grid tile: twice its longer side; none for a
// one-tile grid, which decodes the whole picture.
std::optional<double> decodeMaxPixel(QSizeF tile, int rows, int cols);

// The picture's size for drawing: the natural size shrunk so that its long
// side is at most maxPixel (never grown).
QSizeF stableSize(QSizeF naturalSize, double maxPixel);

// The sharper decode's long side for a photo view, or none when the picture
// shown is sharp enough: the drawn size times the backing scale in steps of
// 512 pixels, at least maxPixel, at most the natural long side and 4096.
std::optional<double> sharpDecodePixel(QSizeF naturalSize, double maxPixel, QSizeF bounds, double zoom,
    SlideshowSizing sizing, double backingScale, double decodedPixel);

inline constexpr double kLargestSharpDecode = 4096;

} // namespace SlideshowTileGeometry
} // namespace vt
