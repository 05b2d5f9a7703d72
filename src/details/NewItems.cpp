#include "details/NewItems.h"

#include "details/ItemReader.h"
#include "filestate/FileFacts.h"
#include "filestate/FileStateCheck.h"
#include "filestate/FileTimes.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "metadata/MediaKind.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vt::NewItems {

namespace {

struct Naming {
    QString fileExtension;
    std::optional<QString> contentType;
};

// A file without an extension is named by the content type sniffed for it.
Naming naming(const QString& filePath)
{
    Naming out;
    out.fileExtension = ImageAsset::extensionOf(filePath);
    if (!MediaFormats::pathExtension(filePath).isEmpty())
        return out;
    const std::optional<QString> code = ContentType::known(filePath);
    if (code && !code->isEmpty()) {
        ContentType::remember(filePath, *code);
        out.contentType = code;
        out.fileExtension = *code;
    }
    return out;
}

ImageAsset make(const QString& filePath, const Naming& names)
{
    return ImageAsset(QUuid::createUuid(), filePath, names.fileExtension, names.contentType,
        FileStateCheck::volumesRoot(filePath), MediaKind::of(filePath));
}

} // namespace

ImageAsset enteringLight(const QString& filePath, const std::optional<ResourceValues>& values,
    const std::optional<ListedEntry>& listed)
{
    const Naming names = naming(filePath);
    AssetMetadata m;
    m.sizeBytes = values && values->size ? *values->size : 0;
    if (values) {
        m.created = values->created;
        m.modified = values->modified;
    }
    m.typeDescription = ItemReader::typeName(names.fileExtension);
    m.detailsPending = true;

    std::optional<FileIdentity> identity;
    FileTimes::Fractions fractions;
    auto fill = [&](quint64 fileID, dev_t device, qint64 createdNanos, qint64 modifiedNanos,
                    const std::optional<FileOrigin>& origin) {
        if (values && values->volumeUUID)
            identity = FileIdentity { *values->volumeUUID, fileID, origin };
        const auto kept = FileTimes::digits(FileTimes::fileSystemName(device, filePath));
        fractions.created = FileTimes::text(createdNanos, kept ? kept->created : 0, !kept);
        fractions.modified = FileTimes::text(modifiedNanos, kept ? kept->modified : 0, !kept);
    };
    if (listed) {
        fill(listed->fileID, listed->device, listed->createdNanos, listed->modifiedNanos, listed->origin);
    } else {
        struct statx info { };
        if (::statx(
                AT_FDCWD, QFile::encodeName(filePath).constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &info)
            == 0)
            fill(info.stx_ino, makedev(info.stx_dev_major, info.stx_dev_minor),
                (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_nsec : 0, info.stx_mtime.tv_nsec,
                FileOrigin::of(filePath, info));
    }
    if (m.created)
        m.createdFraction = fractions.created;
    if (m.modified)
        m.modifiedFraction = fractions.modified;

    ImageAsset item = make(filePath, names);
    item.setMetadata(m);
    item.setIdentity(identity);
    return item;
}

ImageAsset entering(const QString& filePath)
{
    const ItemReader::Read read = ItemReader::readMetadataAndLabel(filePath, false, false);
    ImageAsset item = make(filePath, naming(filePath));
    item.setMetadata(read.metadata);
    item.setLabel(read.label);
    item.setIdentity(FileIdentity::of(filePath));
    return item;
}

qint64 effectiveSize(const ImageAsset& item)
{
    if (item.metadata())
        return item.metadata()->sizeBytes;
    return FileFacts::shared().facts(item.path()).size.value_or(0);
}

std::optional<PlistDate> effectiveCreated(const ImageAsset& item)
{
    if (item.metadata() && item.metadata()->created)
        return item.metadata()->created;
    return FileFacts::shared().facts(item.path()).created;
}

std::optional<PlistDate> effectiveModified(const ImageAsset& item)
{
    if (item.metadata() && item.metadata()->modified)
        return item.metadata()->modified;
    return FileFacts::shared().facts(item.path()).modified;
}

} // namespace vt::NewItems
