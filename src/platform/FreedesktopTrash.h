#pragma once

#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vt {

// The desktop's Trash: $XDG_DATA_HOME/Trash for files on the same file system
// as the user's data folder, else the drive's own "$topdir/.Trash/UID" or
// "$topdir/.Trash-UID", each used only when it passes TrashFolders' checks.
// Each trashed item lies in "files/" with its ".trashinfo" in "info/", written
// first so that the name is reserved before the item moves. Blocking; any thread.
namespace FreedesktopTrash {

struct Trashed {
    QString trashedPath; // where the item lies in the Trash; empty on failure
    int error = 0; // errno of the step that failed
};

// Moves the item at `path` into its Trash. Never replaces anything there.
Trashed put(const QString& path);

// Moves the item at `path` into the Trash of the drive whose top folder is
// `topdir`, as put() does for an item off the home Trash's drive.
Trashed putOnDrive(const QString& path, const QString& topdir);

// What putBack gives when the item's folders in a drive's Trash, or the item
// itself, are no longer the user's alone (a link, another owner, writable by
// others): nothing moved.
inline constexpr int kNotOwnTrash = -1;

// Moves a trashed item to `target` (never replacing what has that name) and
// removes its ".trashinfo". 0, kNotOwnTrash, or the errno of the failed move.
int putBack(const QString& trashedPath, const QString& target);

// The ".trashinfo" of an item in a Trash's "files/" folder.
QString infoPathFor(const QString& trashedPath);

// The home Trash folder ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash).
QString homeTrash();

// The "files/" folders where items of these folders go when trashed: the home
// Trash's and, for each folder's drive, both per-drive forms.
QStringList filesFolders(const QStringList& roots);

// The items lying in the Trashes where items of these paths go (filesFolders)
// whose inode is one of `inodes`, by inode: each with its ".trashinfo"
// beside it, and in a drive's Trash only while that passes TrashFolders'
// checks. Blocking; any thread.
QMultiHash<quint64, QString> trashedWithInodes(const QStringList& paths, const QSet<quint64>& inodes);

} // namespace FreedesktopTrash
} // namespace vt
