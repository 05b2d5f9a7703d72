#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace vt {

// A movie file as the movie readers open it: the file, and for a file without an
// extension the type code remembered for it, which names its container.
struct MovieAsset {
    QString path;
    QString typeCode;
    bool operator==(const MovieAsset& other) const = default;
};

// Pictures of movies, PDF documents and RAW files made without a full decode.
namespace MediaFormats {

// Always gives an asset; whether it plays shows when it is read.
MovieAsset avAsset(const QString& filePath);

// The first frame of the first video track, at most `maxPixel` on its longer side
// (never enlarged); the track's rotation is not applied.
std::optional<QImage> firstVideoFrame(const MovieAsset& asset, double maxPixel);

// The first page drawn on white, scaled up or down so its longer side is `maxPixel`.
// None for a document that needs a password.
std::optional<QImage> pdfFirstPage(const QString& filePath, double maxPixel);

// The preview stored in a RAW file (or, without one, the picture itself), upright
// and at most `maxPixel` on its longer side; none when that side is below `minLongSide`.
std::optional<QImage> rawPreview(const QString& filePath, int maxPixel, int minLongSide);

// The smallest long side of a preview good enough for a picture `wanted` pixels
// long from a RAW picture `rawLongSide` long (0 or less when unknown): 90 % of the
// smaller of the two, at least 1.
int goodPreviewSide(int wanted, int rawLongSide);

} // namespace MediaFormats
} // namespace vt
