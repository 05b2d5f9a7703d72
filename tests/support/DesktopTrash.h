#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vt::test {

// The desktop's own Trash client, as another program the catalog lives beside.
namespace DesktopTrash {

// Trashes the paths with `gio trash`, which needs no session bus; none when it
// did, else what went wrong.
std::optional<QString> trash(const QStringList& paths);

// Where the Trash folder `trash` (with its "files/" and "info/") holds the
// item trashed from `original`, by its ".trashinfo"; none when it holds none.
std::optional<QString> whereTrashed(const QString& original, const QString& trash);

// Puts a trashed item back as `gio trash --restore` does: moved to the path its
// ".trashinfo" names, never over another file, and the ".trashinfo" removed.
// (`gio trash --restore` itself needs the trash:// backend of gvfs on a session
// bus, which a test machine does not have.) None when it did.
std::optional<QString> restore(const QString& trashedPath);

} // namespace DesktopTrash
} // namespace vt::test
