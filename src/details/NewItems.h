#pragma once

#include "filestate/ListedAttributes.h"
#include "library/ImageAsset.h"
#include "platform/PlistValue.h"

#include <QString>

#include <optional>
#include <sys/types.h>

namespace vt {

// The two makers of new items: a light one for folder scans, which reads no
// content and leaves the details pending, and a full one for files added one by
// one. Also the file facts sorting uses while an item has no record yet.
namespace NewItems {

// What a folder scan already knows of a file.
struct ResourceValues {
    std::optional<qint64> size;
    std::optional<PlistDate> created;
    std::optional<PlistDate> modified;
    std::optional<QString> volumeUUID;
};

// One file of a bulk listing of its folder.
using ListedEntry = ListedAttributes::Entry;

// A new item of the file named by its path (a file without an extension by
// the type found for it earlier), with nothing read yet.
ImageAsset bare(const QUuid& id, const QString& filePath);
// The same on the drive root already found for the path.
ImageAsset bare(const QUuid& id, const QString& filePath, const std::optional<QString>& volumesRoot);
// The item of a folder scan; a scan making many keeps a LightItemMaker.
ImageAsset enteringLight(const QString& filePath, const std::optional<ResourceValues>& values,
    const std::optional<ListedEntry>& listed);
ImageAsset entering(const QString& filePath);

// The record's values when the item has one, else the shared file facts.
qint64 effectiveSize(const ImageAsset& item);
std::optional<PlistDate> effectiveCreated(const ImageAsset& item);
std::optional<PlistDate> effectiveModified(const ImageAsset& item);

} // namespace NewItems
} // namespace vt
