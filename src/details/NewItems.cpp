/*
 * Makes library items from a path and supplies the size and dates sorting uses. Both makers of
 * single items go through bare(), which settles extension, content type, drive root and media
 * kind; entering() then adds what it read from the file, while enteringLight() hands over to a
 * LightItemMaker. The effective values prefer the item's own record over the shared file facts.
 */
#include "details/NewItems.h"

#include "details/ItemReader.h"
#include "details/LightItemMaker.h"
#include "filestate/FileFacts.h"
#include "filestate/FileStateCheck.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "metadata/MediaKind.h"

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
    // This stays the answer for a path with an extension, and for one whose type is unknown or
    // known only as an empty code.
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

} // namespace

ImageAsset bare(const QUuid& id, const QString& filePath)
{
    return bare(id, filePath, FileStateCheck::volumesRoot(filePath));
}

ImageAsset bare(const QUuid& id, const QString& filePath, const std::optional<QString>& volumesRoot)
{
    const Naming names = naming(filePath);
    return ImageAsset(
        id, filePath, names.fileExtension, names.contentType, volumesRoot, MediaKind::of(filePath));
}

ImageAsset enteringLight(const QString& filePath, const std::optional<ResourceValues>& values,
    const std::optional<ListedEntry>& listed)
{
    return LightItemMaker().make(filePath, values, listed);
}

ImageAsset entering(const QString& filePath)
{
    const ItemReader::Read read = ItemReader::readMetadataAndLabel(filePath, false, false);
    ImageAsset item = bare(QUuid::createUuid(), filePath);
    item.setMetadata(read.metadata);
    item.setLabel(read.label);
    item.setIdentity(FileIdentity::of(filePath));
    return item;
}

qint64 effectiveSize(const ImageAsset& item)
{
    // A record decides the size even when it says 0; an item with no record and no known size
    // counts as 0.
    if (item.metadata())
        return item.metadata()->sizeBytes;
    return FileFacts::shared().facts(item.path()).size.value_or(0);
}

std::optional<PlistDate> effectiveCreated(const ImageAsset& item)
{
    // Unlike the size, a date missing from an existing record still falls through to the file
    // facts.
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
