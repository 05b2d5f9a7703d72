#include "previews/PictureShrink.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vt::PictureShrink {

QImage downscaled(const QImage& image, double maxPixel)
{
    const int longSide = std::max(image.width(), image.height());
    if (image.isNull() || !(maxPixel < longSide))
        return image;
    return image.scaled(QSize(int(maxPixel), int(maxPixel)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

int cap(double wanted, int width, int height)
{
    double rounded = std::ceil(wanted);
    if (std::isnan(rounded))
        rounded = 0;
    const int side = int(std::clamp(rounded, 0.0, double(std::numeric_limits<int>::max())));
    if (width > 0 && height > 0)
        return std::min(side, std::max(width, height));
    return side;
}

std::optional<QImage> decode(const QByteArray& data, double maxPixel)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        const int side = cap(maxPixel, size.width(), size.height());
        if (side > 0 && side < std::max(size.width(), size.height()))
            reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return downscaled(image, maxPixel);
}

} // namespace vt::PictureShrink
