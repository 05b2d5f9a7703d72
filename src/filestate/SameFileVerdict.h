#pragma once

#include "filestate/FileStamp.h"
#include "platform/FileIdentity.h"
#include "platform/FileOrigin.h"

#include <QtGlobal>

#include <optional>

namespace vt {

// The cached answer of whether the file at an item's path is still the same
// photo, good for as long as the path keeps this file: its number and, where
// the file system keeps one, its origin (a new file may get the same number);
// for the item's own file written over in place, also its stamp then.
struct SameFileVerdict {
    quint64 inode = 0;
    bool samePhoto = false;
    std::optional<FileOrigin> origin = std::nullopt;
    std::optional<FileStamp> stamp = std::nullopt;

    bool operator==(const SameFileVerdict&) const = default;

    static SameFileVerdict of(
        const FileIdentity& file, bool samePhoto, const std::optional<FileStamp>& stamp = std::nullopt)
    {
        return { file.fileID, samePhoto, file.origin, stamp };
    }
    bool isFor(const FileIdentity& file, const std::optional<FileStamp>& stampNow = std::nullopt) const
    {
        return inode == file.fileID && origin == file.origin && stamp == stampNow;
    }
};

} // namespace vt
