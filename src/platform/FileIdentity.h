#pragma once

#include "platform/FileOrigin.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vt {

// What names a file independently of its path: its volume, its inode there and
// the origin that tells it from a later file given the same inode. It survives
// a rename or a move within the volume; a copy is a different file.
struct FileIdentity {
    QString volumeID;
    quint64 fileID = 0;
    // None in identities stored by earlier versions and on file systems that
    // keep neither a birth time nor a generation.
    std::optional<FileOrigin> origin;

    FileIdentity() = default;
    FileIdentity(QString volume, quint64 file, std::optional<FileOrigin> origin = std::nullopt)
        : volumeID(std::move(volume))
        , fileID(file)
        , origin(origin)
    {
    }

    bool operator==(const FileIdentity& other) const = default;

    // The identity of the path itself: a symbolic link has its own, not its
    // target's. Empty when the path cannot be examined.
    static std::optional<FileIdentity> of(const QString& path);

    // Whether `found`, read from a file that has this identity's volume and
    // number, is the file this identity was read from. The origins decide where
    // both have one of the same kind; else only `seenUnchanged` does: the
    // caller's word that the found file's size and modification time are those
    // it recorded of this one, which a rename or a move keeps.
    bool isSameFile(const FileIdentity& found, bool seenUnchanged) const;
};

} // namespace vt
