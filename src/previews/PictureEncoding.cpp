#include "previews/PictureEncoding.h"

#include "library/ThumbnailStore.h"
#include "previews/HeifPicture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QPalette>

#include <mutex>

namespace vt::PictureEncoding {

namespace {

std::mutex& flattenLock()
{
    static std::mutex lock;
    return lock;
}

std::optional<QColor>& flattenColour()
{
    static std::optional<QColor> colour;
    return colour;
}

} // namespace

QColor flattenBackground()
{
    std::lock_guard guard(flattenLock());
    return flattenColour().value_or(QColor::fromRgbF(0.117f, 0.117f, 0.117f));
}

void setFlattenBackground(const QColor& colour)
{
    std::lock_guard guard(flattenLock());
    flattenColour() = colour;
}

void refreshFlattenBackground()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    setFlattenBackground(QGuiApplication::palette().color(QPalette::Window));
}

std::optional<Encoded> encode(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QImage opaque = image;
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(flattenBackground());
        QPainter painter(&opaque);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(0, 0, image);
    }
    if (std::optional<QByteArray> heif = HeifPicture::encode(opaque, 80))
        return Encoded { *heif, ThumbnailStore::heic() };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(80);
    if (!writer.write(opaque) || bytes.isEmpty())
        return std::nullopt;
    return Encoded { bytes, ThumbnailStore::jpg() };
}

qint64 cacheCost(const QImage& image)
{
    const qint64 cost = qint64(image.width()) * qint64(image.height()) * 4;
    return cost < 1 ? 1 : cost;
}

} // namespace vt::PictureEncoding
