/*
 * Turns a file path into an upright picture, either capped to a given length or whole. Both entry
 * points try their routes in the same order: drawings, then document-like kinds, then ordinary
 * pictures, which pass a refusal check and a size probe before a stored RAW preview or the general
 * decoder is tried. The probe comes first so that a picture over the pixel limit reaches neither
 * of those two. No state is kept between calls.
 */
#include "media/MediaDecoders.h"

#include "filestate/FileStateCheck.h"
#include "library/Orientation.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "metadata/MediaKind.h"
#include "metadata/PictureSources.h"
#include "platform/EmbeddedPreview.h"
#include "platform/ImageSource.h"
#include "platform/RegularFile.h"
#include "previews/DocumentPicture.h"
#include "previews/HeifPicture.h"
#include "previews/ThumbnailService.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace vt::MediaDecoders {
namespace {

// Long side asked for when a drawing or document is decoded in full, where the caller gives no
// length.
constexpr int kDrawingPixels = 2880;

// An extension decides the key alone; ContentType is asked only for a path without one, and an
// unknown type gives an empty key.
QString typeKey(const QString& path)
{
    const QString ext = MediaFormats::pathExtension(path).toLower();
    if (!ext.isEmpty())
        return ext;
    return ContentType::known(path).value_or(QString());
}

// A rotation that yields a null image falls back to the unturned one, so the caller still has a
// picture to show.
QImage turned(const QImage& image, int extraTurns)
{
    const QImage result = Orientation::rotate(image, extraTurns);
    return result.isNull() ? image : result;
}

// The turns go to DocumentPicture with the size, so the page must not pass through turned() as
// well.
std::optional<MediaPicture> documentPicture(const QString& path, MediaKind kind, int maxPixel, int extraTurns)
{
    const std::optional<QImage> page = kind == MediaKind::model3D
        ? DocumentPicture::modelImage(path, maxPixel, extraTurns)
        : DocumentPicture::image(path, maxPixel, extraTurns);
    if (!page)
        return std::nullopt;
    return MediaPicture::ofOwnSize(*page);
}

// A drawing rendered at most `maxPixel` long.
std::optional<MediaPicture> drawing(const QString& path, int maxPixel, int extraTurns)
{
    const RegularFile regular = RegularFile::open(path);
    // The reader decodes from this file without owning it, so it has to live until read() is done.
    QFile file;
    if (maxPixel <= 0 || !regular.attach(file))
        return std::nullopt;
    QImageReader reader(&file);
    reader.setAllocationLimit(EmbeddedPreview::kAllocationLimitMB);
    const QSize size = reader.size();
    // Scaling is set before reading, so the drawing is rendered at the target size. It also
    // enlarges: 400 x 100 with a maxPixel of 2880 becomes 2880 x 720. Without a usable size the
    // reader's own is kept.
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return MediaPicture::ofOwnSize(turned(image, extraTurns));
}

struct Facts {
    QSize pixels; // as stored
    int orientation = 1; // still to be applied
};

// Asks the HEIF container, then the ImageSource properties, then the image reader. A result may
// still hold a size of 0 or -1 when none of them knew it, so callers must check before relying on
// it.
std::optional<Facts> factsOf(const QString& path)
{
    Facts facts;
    if (const std::optional<HeifPicture::Facts> heif = HeifPicture::facts(path)) {
        // The container's own turns are part of the size it gives.
        facts.pixels = heif->size;
        // Orientation stays 1, so orientedSize does not swap the sides a second time.
        return facts.pixels.isEmpty() ? std::nullopt : std::optional<Facts>(facts);
    }
    if (const std::optional<ImageSource> source = ImageSource::open(path)) {
        const QVariantMap& p = source->properties;
        facts.pixels = QSize(
            p.value(QStringLiteral("PixelWidth")).toInt(), p.value(QStringLiteral("PixelHeight")).toInt());
        const int orientation = p.value(QStringLiteral("Orientation")).toInt();
        // A missing entry reads as 0 and, like any value outside 1 to 8, counts as upright.
        facts.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    }
    // Only the size is filled in here; an orientation found above is kept.
    if (facts.pixels.width() <= 0 || facts.pixels.height() <= 0) {
        const RegularFile regular = RegularFile::open(path);
        QFile file;
        if (!regular.attach(file))
            return std::nullopt;
        QImageReader reader(&file);
        const QSize size = reader.size();
        if (size.isValid())
            facts.pixels = size;
    }
    return facts;
}

bool sizesKnown(const Facts& facts)
{
    return facts.pixels.width() > 0 && facts.pixels.height() > 0;
}

bool tooManyPixels(const Facts& facts)
{
    // Widened before multiplying, because 50000 x 50000 would overflow an int. Exactly the limit
    // still passes, and so does an unknown size.
    return qint64(facts.pixels.width()) * facts.pixels.height() > kLargestPixels;
}

// Orientations 5 to 8 contain a quarter turn and swap the sides, as does an odd number of extra
// turns. A 4000 x 3000 picture with orientation 6 is 3000 x 4000 upright, and one extra turn makes
// it 4000 x 3000 again.
QSizeF orientedSize(const Facts& facts, int extraTurns)
{
    QSizeF size = facts.pixels;
    if (facts.orientation >= 5)
        size.transpose();
    if (extraTurns & 1)
        size.transpose();
    return size;
}

int longSide(const Facts& facts)
{
    return std::max(facts.pixels.width(), facts.pixels.height());
}

} // namespace

std::optional<MediaPicture> decodeDisplayImage(const QString& path, int maxPixel, int extraTurns)
{
    const QString key = typeKey(path);
    if (MediaFormats::quickLookPictureExtensions().contains(key))
        return drawing(path, maxPixel, extraTurns);
    if (const MediaKind kind = MediaKind::of(path); kind.isDocumentLike())
        return documentPicture(path, kind, maxPixel, extraTurns);
    if (maxPixel <= 0 || FileStateCheck::refusesOpen(path))
        return std::nullopt;
    const std::optional<Facts> facts = factsOf(path);
    // An unknown size ends the display decode, since both the target length and the placed size
    // derive from it.
    if (!facts || !sizesKnown(*facts) || tooManyPixels(*facts))
        return std::nullopt;
    const QSizeF shown = orientedSize(*facts, extraTurns);
    // Never asks for more than the file has: a maxPixel of 2048 with a long side of 1200 gives
    // 1200.
    const int target = std::min(maxPixel, longSide(*facts));
    if (MediaFormats::rawExtensions().contains(key)) {
        const int least = MediaFormats::goodPreviewSide(target, longSide(*facts));
        // No suitable preview is not a failure; the file goes on to the general decoder.
        if (std::optional<QImage> preview = MediaFormats::rawPreview(path, target, least))
            return MediaPicture { turned(*preview, extraTurns), shown };
    }
    bool tooLarge = false;
    const std::optional<QImage> decoded = ThumbnailService::decodeImageFile(path, target, &tooLarge);
    if (!decoded)
        return std::nullopt;
    // The decoder has already applied the file's orientation, so only the user's turns are added.
    return MediaPicture { turned(*decoded, extraTurns), shown };
}

std::optional<MediaPicture> decodeFullImage(const QString& path, int extraTurns)
{
    const QString key = typeKey(path);
    if (MediaFormats::quickLookPictureExtensions().contains(key))
        return drawing(path, kDrawingPixels, extraTurns);
    const MediaKind kind = MediaKind::of(path);
    if (kind == MediaKind::audio)
        return std::nullopt;
    if (kind.isDocumentLike())
        return documentPicture(path, kind, kDrawingPixels, extraTurns);
    if (FileStateCheck::refusesOpen(path))
        return std::nullopt;
    const std::optional<Facts> facts = factsOf(path);
    // Unlike the display decode, an unknown size is let through here, and the decoder then gets a
    // side of 0 or less.
    if (!facts || tooManyPixels(*facts))
        return std::nullopt;
    const int side = longSide(*facts);
    if (side > 0 && MediaFormats::rawExtensions().contains(key)) {
        const int least = MediaFormats::goodPreviewSide(side, side);
        if (std::optional<QImage> preview = MediaFormats::rawPreview(path, side, least))
            return MediaPicture::ofOwnSize(turned(*preview, extraTurns));
    }
    // The decoders turn the picture upright as they decode; without a known
    // side they decode it whole, within their own pixel limits.
    bool tooLarge = false;
    const std::optional<QImage> decoded = ThumbnailService::decodeImageFile(path, side, &tooLarge);
    if (!decoded)
        return std::nullopt;
    return MediaPicture::ofOwnSize(turned(*decoded, extraTurns));
}

} // namespace vt::MediaDecoders
