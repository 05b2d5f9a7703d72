#include "details/ItemReread.h"

#include "metadata/DocumentInfo.h"
#include "metadata/MediaFormats.h"
#include "metadata/MediaKind.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QMimeDatabase>

#include <fcntl.h>
#include <sys/stat.h>

namespace vt::ItemReread {

namespace {

PlistDate dateOf(const struct timespec& time)
{
    const QDateTime at
        = QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000, Qt::UTC);
    PlistDate date = PlistDate::fromDateTime(at);
    // Keep the nanoseconds the millisecond time drops.
    date.secondsSince2001 += double(time.tv_nsec % 1000000) / 1e9;
    return date;
}

QString fractionOf(long nanoseconds)
{
    QString digits = QString::number(nanoseconds).rightJustified(9, QLatin1Char('0'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return digits;
}

} // namespace

std::optional<int> orientation(const QString& path)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return std::nullopt;
    switch (int(reader.transformation())) {
    case QImageIOHandler::TransformationNone:
        return std::nullopt;
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    }
    return std::nullopt;
}

std::optional<Read> read(const QString& path, const std::optional<AssetMetadata>& previous)
{
    const QByteArray name = QFile::encodeName(path);
    struct statx info { };
    if (::statx(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return std::nullopt;
    const struct timespec modified {
        time_t(info.stx_mtime.tv_sec), long(info.stx_mtime.tv_nsec)
    };

    Read out;
    out.metadata = previous.value_or(AssetMetadata {});
    AssetMetadata& record = out.metadata;
    record.sizeBytes = qint64(info.stx_size);
    record.modified = dateOf(modified);
    record.modifiedFraction = fractionOf(modified.tv_nsec);
    if (info.stx_mask & STATX_BTIME) {
        const struct timespec created {
            time_t(info.stx_btime.tv_sec), long(info.stx_btime.tv_nsec)
        };
        record.created = dateOf(created);
        record.createdFraction = fractionOf(created.tv_nsec);
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.isValid() && !type.isDefault())
        record.typeDescription = type.comment();
    record.detailsPending.reset();

    ExtendedMetadata extended = record.extendedMetadata ? *record.extendedMetadata : ExtendedMetadata {};
    const MediaKind kind = MediaKind::of(path);
    if (kind == MediaKind::image) {
        QImageReader reader(path);
        reader.setAutoTransform(false);
        const QSize size = reader.size();
        if (size.isValid()) {
            record.pixelWidth = size.width();
            record.pixelHeight = size.height();
        }
        extended.orientation = orientation(path);
    } else if (kind == MediaKind::document && MediaFormats::pathExtension(path) == QLatin1String("pdf")) {
        if (const auto info = DocumentInfo::read(path)) {
            if (info->title)
                extended.title = info->title;
            if (!info->authors.isEmpty())
                extended.creator = info->authors;
            if (!info->keywords.isEmpty())
                extended.keywords = info->keywords;
            if (info->software)
                extended.software = info->software;
        }
    }
    record.extendedMetadata = extended;

    out.identity = FileIdentity::of(path);
    out.stamp = FileStamp { double(modified.tv_sec) + double(modified.tv_nsec) / 1e9, qint64(info.stx_size) };
    return out;
}

} // namespace vt::ItemReread
