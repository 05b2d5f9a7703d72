#include "details/ItemReread.h"

#include "details/ItemReader.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>

#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>

namespace vt::ItemReread {

std::optional<int> orientation(const QString& path)
{
    const RegularFile regular = RegularFile::open(path);
    QFile file;
    if (!regular.attach(file))
        return std::nullopt;
    QImageReader reader(&file, QFileInfo(path).suffix().toLower().toLatin1());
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
    if (::statx(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &info) != 0)
        return std::nullopt;
    // A read that gives only file facts is a failure: the item keeps its record.
    // A document no reader knows has nothing but its facts to give: they are
    // read anew and its stored details are kept.
    ItemReader::Read fresh = ItemReader::readMetadataAndLabel(path, true, true);
    if (!ItemReader::succeeded(fresh, path))
        return std::nullopt;
    const bool factsOnlyDocument = !fresh.contentRead;

    Read out;
    out.metadata = *fresh.metadata;
    out.label = fresh.label;
    if (factsOnlyDocument && previous)
        out.metadata.extendedMetadata = previous->extendedMetadata;
    // The zone found for the position is no reader's: it stays while the
    // position does, and is looked up anew for a position that moved.
    if (previous && previous->extendedMetadata && out.metadata.extendedMetadata) {
        const ExtendedMetadata& before = *previous->extendedMetadata;
        const ExtendedMetadata& now = *out.metadata.extendedMetadata;
        const auto same = [](std::optional<double> a, std::optional<double> b) {
            return a && b && std::abs(*a - *b) <= 1e-7;
        };
        if (same(before.latitude(), now.latitude()) && same(before.longitude(), now.longitude())) {
            ExtendedMetadata& record = out.metadata.extendedMetadata.edit();
            record.setLocationZone(before.locationZone());
            record.setLocationZoneMap(before.locationZoneMap());
        }
    }
    out.identity = FileIdentity::of(path);
    out.stamp = FileStamp { double(info.stx_mtime.tv_sec) + double(info.stx_mtime.tv_nsec) / 1e9,
        qint64(info.stx_size) };
    return out;
}

} // namespace vt::ItemReread
