#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace vt {

// Pictures stored inside image files (the previews of RAW files, EXIF thumbnails).
namespace EmbeddedPreview {

// The most memory, in megabytes, that decoding one stored preview may take.
inline constexpr int kAllocationLimitMB = 256;

// The largest stored preview, decoded and turned upright by the file's EXIF
// orientation; none when the file has no preview that decodes.
std::optional<QImage> largest(const QString& filePath);

// A picture turned by an EXIF orientation (1 to 8; anything else leaves it as it is).
QImage upright(const QImage& image, int orientation);

} // namespace EmbeddedPreview
} // namespace vt
