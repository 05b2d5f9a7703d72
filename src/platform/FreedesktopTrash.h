#pragma once

#include <QString>
#include <QStringList>

namespace vt {

// The desktop's Trash: $XDG_DATA_HOME/Trash for files on the same file system
// as the user's data folder, else the drive's own "$topdir/.Trash/UID" (when
// that folder exists, is no link and has the sticky bit) or "$topdir/.Trash-UID".
// Each trashed item lies in "files/" with its ".trashinfo" in "info/", written
// first so that the name is reserved before the item moves. Blocking; any thread.
namespace FreedesktopTrash {

struct Trashed {
    QString trashedPath; // where the item lies in the Trash; empty on failure
    int error = 0; // errno of the step that failed
};

// Moves the item at `path` into its Trash. Never replaces anything there.
Trashed put(const QString& path);

// Moves a trashed item to `target` (never replacing what has that name) and
// removes its ".trashinfo". 0 or the errno of the failed move.
int putBack(const QString& trashedPath, const QString& target);

// The ".trashinfo" of an item in a Trash's "files/" folder.
QString infoPathFor(const QString& trashedPath);

// The home Trash folder ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash).
QString homeTrash();

// The "files/" folders where items of these folders go when trashed: the home
// Trash's and, for each folder's drive, both per-drive forms.
QStringList filesFolders(const QStringList& roots);

} // namespace FreedesktopTrash
} // namespace vt
