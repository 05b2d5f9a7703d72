#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vt {

// What names a file independently of its path: its volume and its inode there.
// It survives a rename within the volume; a copy is a different file.
struct FileIdentity {
    QString volumeID;
    quint64 fileID = 0;

    bool operator==(const FileIdentity& other) const = default;

    // The identity of the path itself: a symbolic link has its own, not its
    // target's. Empty when the path cannot be examined.
    static std::optional<FileIdentity> of(const QString& path);
};

} // namespace vt
