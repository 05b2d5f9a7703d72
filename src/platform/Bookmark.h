#pragma once

#include "platform/FileOrigin.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vt {

// Plain bookmarks of files and folders: a binary property list of the path, the
// volume's ID, the inode and its origin. Resolving tries the path, then looks
// for the inode on the mounted volume with that ID; it never mounts anything
// and shows nothing.
namespace Bookmark {

struct Resolved {
    QString path;
    // The bookmark no longer names the item as it is: make a new one of `path`.
    bool stale = false;
};

// What a bookmark holds.
struct Contents {
    QString path;
    QString volumeID;
    quint64 inode = 0;
    // Of a regular file: what a file found by its inode must still have.
    std::optional<qint64> size;
    std::optional<qint64> modifiedNanoseconds;
    // What a file found by its inode must have where it has one; none in
    // bookmarks made by earlier versions.
    std::optional<FileOrigin> origin;
};

// Empty when the path cannot be examined.
QByteArray make(const QString& path);
// None unless the bytes are a property list with a non-empty path, a volume ID
// and an inode.
std::optional<Contents> read(const QByteArray& bytes);

// At most this many folders are read when looking for an item by its identity.
constexpr int kSearchedFolders = 2000;

// None when the bytes are not a bookmark or the item is found neither at its
// path nor by its identity.
std::optional<Resolved> resolve(const QByteArray& bytes, int searchedFolders = kSearchedFolders);

} // namespace Bookmark
} // namespace vt
