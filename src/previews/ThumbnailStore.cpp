#include "previews/ThumbnailStore.h"

#include <QBuffer>
#include <QColor>
#include <QImageWriter>
#include <QPainter>

namespace vt {

namespace {

const QString& heic()
{
    static const QString ext = QStringLiteral("heic");
    return ext;
}

const QString& jpg()
{
    static const QString ext = QStringLiteral("jpg");
    return ext;
}

} // namespace

QString ThumbnailStore::fileName(const QUuid& id, const QString& ext)
{
    return id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') + ext;
}

std::optional<ThumbnailStore::Encoded> ThumbnailStore::encode(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QImage opaque = image;
    if (image.hasAlphaChannel()) {
        // Transparent parts show on the dark grey of a window background.
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(QColor::fromRgbF(0.117f, 0.117f, 0.117f));
        QPainter painter(&opaque);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(0, 0, image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(80);
    if (!writer.write(opaque) || bytes.isEmpty())
        return std::nullopt;
    return Encoded { bytes, jpg() };
}

qint64 ThumbnailStore::cacheCost(const QImage& image)
{
    const qint64 cost = qint64(image.width()) * qint64(image.height()) * 4;
    return cost < 1 ? 1 : cost;
}

std::optional<QByteArray> ThumbnailStore::data(const QString& name) const
{
    const auto it = children.constFind(name);
    if (it != children.constEnd())
        return *it;
    if (onDisk.contains(name) && readFromPackage)
        return readFromPackage(name);
    return std::nullopt;
}

std::optional<ThumbnailStore::Entry> ThumbnailStore::entry(const QUuid& id) const
{
    for (const QString* ext : { &heic(), &jpg() }) {
        const QString name = fileName(id, *ext);
        if (!has(name))
            continue;
        if (std::optional<QByteArray> bytes = data(name))
            return Entry { std::move(*bytes), *ext, provisionalIDs.contains(id) };
    }
    return std::nullopt;
}

std::optional<QByteArray> ThumbnailStore::cachedData(const QUuid& id) const
{
    if (auto found = entry(id))
        return found->data;
    return std::nullopt;
}

bool ThumbnailStore::hasCached(const QUuid& id) const
{
    return has(fileName(id, heic())) || has(fileName(id, jpg()));
}

QByteArray ThumbnailStore::keep(const QByteArray& data, const QString& name)
{
    forget(name);
    m_memoryBacked.insert(name, data.size());
    bytesInMemory += data.size();
    return data;
}

void ThumbnailStore::forget(const QString& name)
{
    const auto it = m_memoryBacked.constFind(name);
    if (it == m_memoryBacked.constEnd())
        return;
    bytesInMemory -= *it;
    m_memoryBacked.erase(it);
}

void ThumbnailStore::removeCached(const QUuid& id)
{
    for (const QString* ext : { &heic(), &jpg() }) {
        const QString name = fileName(id, *ext);
        const bool inPackage = (children.remove(name) > 0) | (onDisk.remove(name) > 0);
        const bool wasUnsaved = unsaved.remove(name) > 0;
        forget(name);
        if (inPackage)
            directoryIsCurrent = false;
        if (inPackage || wasUnsaved)
            unsavedDeletes.insert(name);
    }
    provisionalIDs.remove(id);
}

void ThumbnailStore::store(const QString& name, const QByteArray& data)
{
    children.insert(name, keep(data, name));
    onDisk.remove(name);
    directoryIsCurrent = false;
    ++generation;
    unsaved.insert(name, Unsaved { data, generation });
    unsavedDeletes.remove(name);
}

} // namespace vt
