#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace vt {

// HEIC pictures through libheif: decoding at a wanted side, the thumbnails the
// container lists, and encoding the catalog's stored pictures. Any thread.
namespace HeifPicture {

// Decoding refuses pictures larger than this many pixels, whatever the file claims.
// HEVC pictures decode whole, so the ceiling is lower than for JPEG.
inline constexpr qint64 kLargestPixels = 120'000'000;

struct Facts {
    QSize size; // as shown: the container's turns and mirrors applied
    QList<QSize> thumbnails; // the listed thumbnails, shown the same way
};

// What the container says of its primary picture; none when it is no readable HEIC.
std::optional<Facts> facts(const QString& filePath);

// The primary picture, upright, at most `maxPixel` on its longer side.
// `tooLarge` tells when it was refused for the pixels it claims.
std::optional<QImage> decode(const QString& filePath, double maxPixel, bool* tooLarge = nullptr);
std::optional<QImage> decode(const QByteArray& bytes, double maxPixel);

// The largest listed thumbnail whose longer side is at most `maxLongSide`, upright.
std::optional<QImage> thumbnail(const QString& filePath, int maxLongSide);

// Whether bytes begin like a HEIF file ("ftyp" box of a HEIF brand).
bool looksLikeHeif(const QByteArray& head);

// An opaque picture encoded as HEIC at `quality` percent; none when no encoder
// is at hand or encoding fails.
std::optional<QByteArray> encode(const QImage& image, int quality);

// The libheif objects made here and not yet released: none once every call has returned.
int liveObjects();

} // namespace HeifPicture
} // namespace vt
