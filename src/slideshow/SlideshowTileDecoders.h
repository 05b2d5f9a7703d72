#pragma once

#include "media/MediaPicture.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace vt {

// The pictures of slideshow photo tiles. Each decoder first asks whether the
// file may be opened now and gives none at once for a refused file (a drive
// not connected, a file known to be unreachable), before any decoder or
// thumbnailer is asked, so that a tile never waits on a drive that does not
// answer. Any thread; blocks; touches no view. Every failure gives none.
namespace SlideshowTileDecoders {

// The picture's pixel size as shown (turned for orientations 5 to 8); none for
// documents and 3D models, refused files and pictures without a size.
std::optional<QSizeF> decodeNaturalSize(const QString& path);

// The first decode of a grid tile: at most maxPixel on the long side, turned
// by the extra quarter turns, placed by its own pixel size.
std::optional<MediaPicture> decodeTileImage(const QString& path, double maxPixel, int extraTurns);

// The sharper decode at decodePixel, placed by displaySize so that it takes
// exactly the place of the first picture.
std::optional<MediaPicture> decodeSharpImage(
    const QString& path, double decodePixel, QSizeF displaySize, int extraTurns);

// The whole picture of a one-tile show.
std::optional<MediaPicture> decodeFullImage(const QString& path, int extraTurns);

} // namespace SlideshowTileDecoders
} // namespace vt
