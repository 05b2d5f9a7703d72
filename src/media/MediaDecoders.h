#pragma once

#include "media/MediaPicture.h"

#include <QString>

#include <optional>

namespace vt {

// The pictures of the media view, the neighbour prefetch and the slideshow,
// from the source that suits the file (a drawing's own renderer, the document
// and model pictures, a RAW file's stored preview, the picture decoders),
// upright and turned by the user's extra clockwise quarter turns. Every
// failure (no decoder, an unreadable or refused file, missing sizes, a picture
// claiming more pixels than may be decoded) gives none. Any thread; blocks.
namespace MediaDecoders {

// Pictures claiming more pixels than this are not decoded.
inline constexpr qint64 kLargestPixels = 250'000'000;

// At most `maxPixel` pixels on the long side, placed by the full upright size.
std::optional<MediaPicture> decodeDisplayImage(const QString& path, int maxPixel, int extraTurns);
// The whole picture, placed by its own size.
std::optional<MediaPicture> decodeFullImage(const QString& path, int extraTurns);

} // namespace MediaDecoders
} // namespace vt
