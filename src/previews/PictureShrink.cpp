/*
 * Decodes picture data at a reduced size. The leading bytes choose the decoder; on the
 * QImageReader path, cap() sets the size to ask for up front and downscaled() then settles the
 * exact limit.
 */
#include "previews/PictureShrink.h"

#include "library/ThumbnailStore.h"
#include "previews/HeifPicture.h"
#include "previews/JpegDecode.h"
#include "previews/PictureEncoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vt::PictureShrink {

QImage downscaled(const QImage& image, double maxPixel)
{
    const int longSide = std::max(image.width(), image.height());
    // Written as negations so that a NaN limit also returns the picture as it is. The half pixel
    // of slack leaves a side of 256 alone at a limit of 255.5.
    if (image.isNull() || !(maxPixel > 0) || !(longSide > maxPixel + 0.5))
        return image;
    const double scale = maxPixel / longSide;
    auto side = [&](int n) {
        const double v = std::round(n * scale);
        // Thin pictures keep at least one pixel: 4000 x 3 at 400 gives 400 x 0.3, which becomes
        // 400 x 1.
        return v < 2 ? 1 : int(std::min(v, double(std::numeric_limits<int>::max())));
    };
    const QSize size(side(image.width()), side(image.height()));
    QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!scaled.hasAlphaChannel())
        return scaled;
    // Shrunken pictures come out opaque, on the store's flatten colour.
    QImage opaque(size, QImage::Format_RGB32);
    opaque.fill(PictureEncoding::flattenBackground());
    QPainter painter(&opaque);
    painter.drawImage(0, 0, scaled);
    painter.end();
    return opaque;
}

double pixelSize(const QImage& image)
{
    return image.isNull() ? 0 : std::max(image.width(), image.height());
}

int cap(double wanted, int width, int height)
{
    double rounded = std::ceil(wanted);
    // NaN would pass through the clamp, and converting it to int is undefined.
    if (std::isnan(rounded))
        rounded = 0;
    const int side = int(std::clamp(rounded, 0.0, double(std::numeric_limits<int>::max())));
    if (width > 0 && height > 0)
        return std::min(side, std::max(width, height));
    return side;
}

std::optional<QImage> decode(const QByteArray& data, double maxPixel)
{
    if (data.startsWith("\xFF\xD8"))
        return JpegDecode::decode(data, maxPixel, JpegDecode::orientationOf(data));
    if (HeifPicture::looksLikeHeif(data.left(16)))
        return HeifPicture::decode(data, maxPixel);
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        const int side = cap(maxPixel, size.width(), size.height());
        // The box is square, so a quarter turn applied by the auto-transform still fits it.
        if (side > 0 && side < std::max(size.width(), size.height()))
            reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // cap() rounds up, so a limit of 255.2 can yield a side of 256; this brings it to 255. It also
    // does the whole reduction when the reader could not tell the size beforehand.
    return downscaled(image, maxPixel);
}

} // namespace vt::PictureShrink
