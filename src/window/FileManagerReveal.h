#pragma once

#include <QStringList>

namespace vt {

// Shows files in the desktop's file manager: the freedesktop FileManager1
// ShowItems call on the session bus, else the folder of the first file opened
// with the application the desktop opens folders with. Whether either worked:
// false when nothing can show a folder (no file manager on the bus and no
// application for folders), so that the caller can say where the files are
// instead.
namespace FileManagerReveal {

bool show(const QStringList& paths);

// Opens a folder itself in the file manager: ShowFolders on the bus, else the
// folder opened with the desktop's application for folders. Whether either
// worked.
bool openFolder(const QString& folder);

} // namespace FileManagerReveal
} // namespace vt
