#pragma once

#include "platform/MountTable.h"

#include <QSet>
#include <QString>

#include <optional>

namespace vt {

// Shared path and volume rules of the file state checks. Removable drives and
// mounted shares live in the usual mount folders: /media/<user>/<drive>,
// /run/media/<user>/<drive> and /mnt/<drive>; the drive's root is that folder.
namespace FileStateCheck {

// The drive root that holds the path, or none for a path on the start-up disk.
// Text work only: the drive is never touched.
std::optional<QString> volumesRoot(const QString& path);

// Why the file must not be opened now: its drive was last found not to answer,
// or, off the main thread, the path cannot be examined or names a pipe, socket
// or device (reading it could wait for ever). None when it may be opened.
std::optional<QString> refusesOpen(const QString& path);

// The file-system type of the mount at exactly this mount point, none when
// nothing is mounted there. Reads only the mount table.
std::optional<QString> mountTableFSType(const QString& mountPoint, const MountTable& table);
std::optional<QString> mountTableFSType(const QString& mountPoint);

// Whether a file-system type is one of the network file systems.
bool isNetworkFileSystem(const QString& fsType);

// File systems whose file numbers survive a move within the drive, so that a
// file found at a new path with a known number is the same file.
const QSet<QString>& stableFileSystems();

// The volume name of the start-up disk, read once; "this computer’s disk" when it
// has none.
QString thisMacDiskName();

} // namespace FileStateCheck
} // namespace vt
