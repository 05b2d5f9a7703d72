#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace vt {

// Making pictures smaller for tiles. Any thread.
namespace PictureShrink {

// The picture scaled down so its longer side is at most `maxPixel` (sides
// rounded, at least 1), flattened when it has transparency; the same picture
// when it is no larger or `maxPixel` is not above 0. Never enlarged.
QImage downscaled(const QImage& image, double maxPixel);
// The longer pixel side; 0 for a null picture.
double pixelSize(const QImage& image);

// Encoded picture data decoded with its longer side at most `maxPixel`, the
// file's orientation applied; none when the data cannot be decoded.
std::optional<QImage> decode(const QByteArray& data, double maxPixel);

// The side to ask a decoder for: the wanted side rounded up, but never more
// than the picture's own longer side when that is known (above 0).
int cap(double wanted, int width, int height);

} // namespace PictureShrink
} // namespace vt
