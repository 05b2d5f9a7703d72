#pragma once

#include "platform/FolderIdentity.h"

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
    // The folder the item was moved out of, for its put-back.
    std::optional<FolderIdentity> folder;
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

// What putBack gives when the target's folder is not the one the item came
// from: reached through a link, or another folder under its name (with no
// folder recorded, one of another user). Nothing moved.
inline constexpr int kNotItsFolder = -2;

// Moves a trashed item to `target` (never replacing what has that name) and
// removes its ".trashinfo". The target's folder is opened with no link on its
// path and the item moves into that descriptor, so a folder swapped meanwhile
// cannot redirect it; it must be the folder the ".trashinfo" recorded when the
// item was trashed (folderKey). A path through a link is taken only when it
// leads to that very folder. 0, kNotOwnTrash, kNotItsFolder, or the errno of
// the failed move.
int putBack(const QString& trashedPath, const QString& target);

// The key of the ".trashinfo" line that records the folder an item left
// (FolderIdentity::text); other Trash clients pass over keys they do not know.
inline constexpr const char* folderKey = "X-Vantorelle-Folder";

// The folder recorded in the text of a ".trashinfo"; none without a valid one.
std::optional<FolderIdentity> recordedFolder(const QByteArray& info);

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
