#pragma once

#include "filestate/FileStamp.h"
#include "library/AssetMetadata.h"
#include "library/LabelColor.h"
#include "platform/FileIdentity.h"

#include <QString>

#include <optional>

namespace vt {

// Reads an item's file again for a rebuild through the item readers: file
// facts, metadata and label anew. The zone found for the position, which no
// reader gives, is kept while the position is the same. Any thread; touches no
// library.
namespace ItemReread {

struct Read {
    AssetMetadata metadata;
    std::optional<LabelColor> label;
    std::optional<FileIdentity> identity;
    std::optional<FileStamp> stamp;
};

// None when the file cannot be examined or its content cannot be read: a read
// that gives only file facts must not replace what the item has.
std::optional<Read> read(const QString& path, const std::optional<AssetMetadata>& previous);

// The EXIF orientation (1 to 8) of a picture file; none when it records none.
std::optional<int> orientation(const QString& path);

} // namespace ItemReread
} // namespace vt
