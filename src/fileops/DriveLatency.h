#pragma once

#include <QString>

namespace vt {

class MountTable;

// The drive a path lies on, as the mount point holding it.
namespace DriveLatency {

// The mount point of the file system holding the path; "/" when the table
// knows none. Text work on the table, no access to the drive.
QString root(const QString& path, const MountTable& table);
QString root(const QString& path);

} // namespace DriveLatency
} // namespace vt
