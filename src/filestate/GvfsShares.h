#pragma once

#include <QString>

#include <optional>

namespace vt {

// Shares the desktop mounts through gvfs: one FUSE mount ($XDG_RUNTIME_DIR/gvfs)
// holds a folder per share, named for its location
// ("smb-share:server=127.0.0.1,share=photos"). Each such folder is a drive of
// its own, which goes when its share is unmounted while the FUSE mount stays.
// Works on path text alone.
namespace GvfsShares {

// The file-system types of the gvfs FUSE mount.
bool isSharesType(const QString& fsType);

// The share folder that holds a canonical path below a gvfs mount at
// `mountPoint` (canonical): the mount point and the path's next component.
// None for the mount point itself and for a path outside it.
std::optional<QString> shareFolder(const QString& canonicalPath, const QString& mountPoint);

// The share folder by the usual layout alone, mounted or not:
// /run/user/<uid>/gvfs/<share>.
std::optional<QString> layoutShareFolder(const QString& canonicalPath);

// The name the desktop gives the share of a folder name ("photos on
// 127.0.0.1"); none when the name is not one of a gvfs share.
std::optional<QString> displayName(const QString& folderName);

// The name of the drive at a root: a share's as the desktop gives it, else the
// root's folder name.
QString driveName(const QString& root);

} // namespace GvfsShares
} // namespace vt
