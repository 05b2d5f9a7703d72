#include "metadata/PictureSources.h"

#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "platform/EmbeddedPreview.h"
#include "platform/MovieFrames.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>

#include <cmath>

namespace vt::MediaFormats {

namespace {

// Scales a picture down so its longer side is at most `maxSide` (whole pixels, rounded down).
QImage fitted(const QImage& image, double maxSide)
{
    const double scale = maxSide / std::max(image.width(), image.height());
    if (!(scale < 1))
        return image;
    const int width = std::max(1, int(std::floor(image.width() * scale)));
    const int height = std::max(1, int(std::floor(image.height() * scale)));
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

MovieAsset avAsset(const QString& filePath)
{
    // The media libraries read the container from the content; the remembered
    // code only names it for them when the file has no extension.
    if (!pathExtension(filePath).isEmpty())
        return { filePath, {} };
    return { filePath, ContentType::known(filePath).value_or(QString()) };
}

std::optional<QImage> firstVideoFrame(const MovieAsset& asset, double maxPixel)
{
    const std::optional<QImage> frame = MovieFrames::firstFrame(asset.path, asset.typeCode);
    if (!frame)
        return std::nullopt;
    QImage scaled = fitted(*frame, maxPixel);
    if (scaled.size() != frame->size())
        scaled = scaled.convertToFormat(QImage::Format_RGB32);
    return scaled;
}

std::optional<QImage> pdfFirstPage(const QString& filePath, double maxPixel)
{
    const RegularFile regular = RegularFile::open(filePath);
    QPdfDocument document;
    if (!regular || document.load(regular.handOver()) != QPdfDocument::Error::None
        || document.pageCount() < 1)
        return std::nullopt;
    // The page's own rotation is already in its size.
    const QSizeF page = document.pagePointSize(0);
    if (!(page.width() > 0) || !(page.height() > 0))
        return std::nullopt;
    const double scale = maxPixel / std::max(page.width(), page.height());
    const QSize size(std::max(1, int(std::round(page.width() * scale))),
        std::max(1, int(std::round(page.height() * scale))));
    const QImage drawn = document.render(0, size);
    if (drawn.isNull())
        return std::nullopt;
    QImage onWhite(size, QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter painter(&onWhite);
    painter.drawImage(QRect(QPoint(0, 0), size), drawn);
    painter.end();
    return onWhite;
}

std::optional<QImage> rawPreview(const QString& filePath, int maxPixel, int minLongSide)
{
    std::optional<QImage> picture = EmbeddedPreview::largest(filePath);
    if (!picture) {
        const RegularFile regular = RegularFile::open(filePath);
        QFile file;
        if (!regular.attach(file))
            return std::nullopt;
        QImageReader reader(&file, QFileInfo(filePath).suffix().toLower().toLatin1());
        reader.setAutoTransform(true);
        reader.setAllocationLimit(EmbeddedPreview::kAllocationLimitMB);
        QImage whole = reader.read();
        if (whole.isNull())
            return std::nullopt;
        picture = whole;
    }
    const QImage result = fitted(*picture, std::max(1, maxPixel));
    if (std::max(result.width(), result.height()) < minLongSide)
        return std::nullopt;
    return result;
}

int goodPreviewSide(int wanted, int rawLongSide)
{
    const int side = (rawLongSide > 0 && rawLongSide < wanted) ? rawLongSide : wanted;
    const int good = int(std::floor(side * 0.9));
    return good < 2 ? 1 : good;
}

} // namespace vt::MediaFormats
