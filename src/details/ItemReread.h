#pragma once

#include "filestate/FileStamp.h"
#include "library/AssetMetadata.h"
#include "platform/FileIdentity.h"

#include <QString>

#include <optional>

namespace vt {

// Reads an item's file again for a rebuild: the file facts, the picture's size
// and orientation, and what a PDF's information dictionary names. What the
// readers do not give is kept from the item's record. Any thread; touches no
// library.
namespace ItemReread {

struct Read {
    AssetMetadata metadata;
    std::optional<FileIdentity> identity;
    std::optional<FileStamp> stamp;
};

// None when the file cannot be examined.
std::optional<Read> read(const QString& path, const std::optional<AssetMetadata>& previous);

// The EXIF orientation (1 to 8) of a picture file; none when it records none.
std::optional<int> orientation(const QString& path);

} // namespace ItemReread
} // namespace vt
