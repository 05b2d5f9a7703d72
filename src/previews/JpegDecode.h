#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace vt {

// JPEG pictures decoded small: the decoder's own DCT scaling brings the picture
// to the nearest size at or above the wanted side, a smooth shrink does the
// rest. Any thread.
namespace JpegDecode {

// Pictures claiming more pixels than this are refused before any decoding.
inline constexpr qint64 kLargestPixels = 250'000'000;
// ... and pictures decoded whole (no wanted side) above this many.
inline constexpr qint64 kLargestWholePixels = 40'000'000;
// Files larger than this are not read whole.
inline constexpr qint64 kLargestFile = 512LL * 1024 * 1024;

// The picture at most `maxPixel` on its longer side, turned upright by
// `orientation` (1 to 8); none when the bytes do not decode. `tooLarge` tells
// when the picture was refused for the pixels it claims.
std::optional<QImage> decode(
    const QByteArray& bytes, double maxPixel, int orientation, bool* tooLarge = nullptr);
// The same for a file; the orientation is read from the file's head.
std::optional<QImage> decodeFile(const QString& filePath, double maxPixel, bool* tooLarge = nullptr);

// The orientation recorded in a JPEG's head, 1 when none.
int orientationOf(const QByteArray& bytes);

} // namespace JpegDecode
} // namespace vt
