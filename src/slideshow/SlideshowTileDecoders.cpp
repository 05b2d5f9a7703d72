/*
 * Supplies a photo tile's size and pictures from a file path. The size comes from the HEIF reader
 * or else from the image source's properties, while the three picture functions pass the work to
 * MediaDecoders and differ in the pixel bound they ask for and the display size they return. The
 * functions keep no state, so the caller has to carry the display size from the first picture over
 * to the sharper one.
 */
#include "slideshow/SlideshowTileDecoders.h"

#include "filestate/FileStateCheck.h"
#include "media/MediaDecoders.h"
#include "metadata/MediaKind.h"
#include "platform/ImageSource.h"
#include "previews/HeifPicture.h"

#include <cmath>
#include <limits>

namespace vt::SlideshowTileDecoders {
namespace {

bool refused(const QString& path)
{
    return FileStateCheck::refusesOpen(path).has_value();
}

// Rounds a pixel bound up, so 300.2 gives 301. Zero, negatives and NaN give 0, and a value at or
// past the largest int gives that int, because converting a double out of range is undefined.
int wholePixels(double pixels)
{
    if (!(pixels > 0))
        return 0;
    const double up = std::ceil(pixels);
    return up >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(up);
}

} // namespace

std::optional<QSizeF> decodeNaturalSize(const QString& path)
{
    if (MediaKind::of(path).isDocumentLike() || refused(path))
        return std::nullopt;
    // An answer from the HEIF reader is final: with an empty size the result is none, and the
    // general image source is not tried.
    if (const std::optional<HeifPicture::Facts> heif = HeifPicture::facts(path)) {
        if (heif->size.width() > 0 && heif->size.height() > 0)
            return QSizeF(heif->size);
        return std::nullopt;
    }
    const std::optional<ImageSource> source = ImageSource::open(path);
    if (!source)
        return std::nullopt;
    const double width = source->properties.value(QStringLiteral("PixelWidth")).toDouble();
    const double height = source->properties.value(QStringLiteral("PixelHeight")).toDouble();
    if (!(width > 0) || !(height > 0))
        return std::nullopt;
    const int orientation = source->properties.value(QStringLiteral("Orientation")).toInt();
    // Orientations 5 to 8 include a quarter turn, so the sides swap: a 4000 by 3000 file with
    // orientation 6 is shown as 3000 by 4000.
    if (orientation >= 5 && orientation <= 8)
        return QSizeF(height, width);
    return QSizeF(width, height);
}

std::optional<MediaPicture> decodeTileImage(const QString& path, double maxPixel, int extraTurns)
{
    if (refused(path))
        return std::nullopt;
    std::optional<MediaPicture> picture
        = MediaDecoders::decodeDisplayImage(path, wholePixels(maxPixel), extraTurns);
    if (!picture || picture->image.isNull())
        return std::nullopt;
    return MediaPicture::ofOwnSize(std::move(picture->image));
}

std::optional<MediaPicture> decodeSharpImage(
    const QString& path, double decodePixel, QSizeF displaySize, int extraTurns)
{
    if (refused(path))
        return std::nullopt;
    std::optional<MediaPicture> picture
        = MediaDecoders::decodeDisplayImage(path, wholePixels(decodePixel), extraTurns);
    if (!picture || picture->image.isNull())
        return std::nullopt;
    // The caller's size is attached whatever the decode gave: 2048 pixels across with a display
    // size of 800 by 600 are still placed as 800 by 600.
    return MediaPicture { std::move(picture->image), displaySize };
}

std::optional<MediaPicture> decodeFullImage(const QString& path, int extraTurns)
{
    if (refused(path))
        return std::nullopt;
    return MediaDecoders::decodeFullImage(path, extraTurns);
}

} // namespace vt::SlideshowTileDecoders
