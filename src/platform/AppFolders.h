#pragma once

#include <QString>

namespace vt {

// The application's own folders. Each call reads the environment anew.
namespace AppFolders {

// $XDG_DATA_HOME/Vantorelle, else ~/.local/share/Vantorelle. Not created.
QString dataFolder();

// $XDG_CONFIG_HOME/Vantorelle, else ~/.config/Vantorelle. Not created.
QString configFolder();

// $VT_TEMP_DIR when set, else $TMPDIR (or /tmp)/vantorelle-<uid>, created with
// mode 0700. The shared folder is used only when it is a real folder of this
// user that no one else can write to; otherwise a fresh private folder is made
// beside it (once per process). Empty when no folder could be had.
QString temporaryFolder();

// Creates the folder and any missing parents (new ones with mode 0700); true
// when it exists as a folder afterwards.
bool ensureFolder(const QString& path);

} // namespace AppFolders
} // namespace vt
