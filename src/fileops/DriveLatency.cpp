#include "fileops/DriveLatency.h"

#include "platform/MountTable.h"

namespace vt::DriveLatency {

QString root(const QString& path, const MountTable& table)
{
    if (const std::optional<MountTable::Entry> entry = table.mountFor(path))
        return entry->mountPoint;
    return QStringLiteral("/");
}

QString root(const QString& path)
{
    return root(path, MountTable::current());
}

} // namespace vt::DriveLatency
