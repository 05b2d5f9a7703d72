/*
 * Finds the biggest picture stored inside an image file and returns it upright. The metadata has
 * to be read first, because both the orientation and the list of previews come from it. The
 * previews are then tried in descending size, and the first that decodes goes through the
 * orientation switch. An exception on the way ends as an empty result.
 */
#include "platform/EmbeddedPreview.h"

#include "platform/Exiv2Library.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>

namespace vt::EmbeddedPreview {

std::optional<QImage> largest(const QString& filePath)
{
    // Declared ahead of the image, so it is destroyed after it and the file stays held while the
    // image reads.
    RegularFile file;
    try {
        Exiv2::Image::AutoPtr image = openExiv2(filePath, file);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        int orientation = 1;
        const Exiv2::ExifData& exif = image->exifData();
        const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (found != exif.end() && found->count() > 0)
            orientation = int(found->toLong());

        Exiv2::PreviewManager previews(*image);
        Exiv2::PreviewPropertiesList list = previews.getPreviewProperties();
        // Largest first, by pixels and then by bytes.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            // Widened before multiplying: 70000 x 70000 is 4,900,000,000, more than 32 bits hold.
            const quint64 pa = quint64(a.width_) * a.height_, pb = quint64(b.width_) * b.height_;
            return pa != pb ? pa > pb : a.size_ > b.size_;
        });
        for (const Exiv2::PreviewProperties& properties : list) {
            const Exiv2::PreviewImage preview = previews.getPreviewImage(properties);
            // No copy is made: the bytes stay in `preview`, which must outlive the buffer and the
            // reader.
            const QByteArray bytes = QByteArray::fromRawData(
                reinterpret_cast<const char*>(preview.pData()), qsizetype(preview.size()));
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            // A small preview claiming a huge picture is refused, not allocated.
            reader.setAllocationLimit(kAllocationLimitMB);
            const QImage decoded = reader.read();
            if (!decoded.isNull())
                return upright(decoded, orientation);
        }
    } catch (...) {
    }
    return std::nullopt;
}

QImage upright(const QImage& image, int orientation)
{
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 4:
        return image.mirrored(false, true);
    case 5:
        // Turning right moves the top-left pixel to the top right and mirroring brings it back, so
        // rows and columns swap.
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

} // namespace vt::EmbeddedPreview
