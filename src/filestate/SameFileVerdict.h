#pragma once

#include "platform/FileIdentity.h"
#include "platform/FileOrigin.h"

#include <QtGlobal>

#include <optional>

namespace vt {

// The cached answer of whether the file at an item's path is still the same
// photo, good for as long as the path keeps this file: its number and, where
// the file system keeps one, its origin (a new file may get the same number).
struct SameFileVerdict {
    quint64 inode = 0;
    bool samePhoto = false;
    std::optional<FileOrigin> origin = std::nullopt;

    bool operator==(const SameFileVerdict&) const = default;

    static SameFileVerdict of(const FileIdentity& file, bool samePhoto)
    {
        return { file.fileID, samePhoto, file.origin };
    }
    bool isFor(const FileIdentity& file) const { return inode == file.fileID && origin == file.origin; }
};

} // namespace vt
