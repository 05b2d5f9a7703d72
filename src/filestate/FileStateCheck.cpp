#include "filestate/FileStateCheck.h"

#include "filestate/DriveStatus.h"
#include "platform/PathText.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <sys/stat.h>

#include <QStorageInfo>
#include <QStringList>

namespace vt::FileStateCheck {

std::optional<QString> volumesRoot(const QString& path)
{
    const QString canonical = PathText::canonical(path);
    if (!canonical.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QStringList parts = canonical.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // How many leading components make up a drive root under each mount folder.
    qsizetype depth = 0;
    if (parts.size() >= 3 && parts[0] == QLatin1String("media"))
        depth = 3;
    else if (parts.size() >= 4 && parts[0] == QLatin1String("run") && parts[1] == QLatin1String("media"))
        depth = 4;
    else if (parts.size() >= 2 && parts[0] == QLatin1String("mnt"))
        depth = 2;
    if (depth == 0)
        return std::nullopt;
    return QLatin1Char('/') + parts.mid(0, depth).join(QLatin1Char('/'));
}

std::optional<QString> refusesOpen(const QString& path)
{
    if (DriveStatus::shared().isKnownUnreachable(path))
        return QStringLiteral("drive not answering");
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        return std::nullopt;
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("not found");
    if (RegularFile::isSpecial(path))
        return QStringLiteral("not a regular file");
    return std::nullopt;
}

std::optional<QString> mountTableFSType(const QString& mountPoint, const MountTable& table)
{
    const QString wanted = PathText::canonical(mountPoint);
    std::optional<QString> type;
    // The last entry on a mount point is the one mounted over the others.
    for (const MountTable::Entry& entry : table.entries())
        if (PathText::canonical(entry.mountPoint) == wanted)
            type = entry.fsType;
    return type;
}

std::optional<QString> mountTableFSType(const QString& mountPoint)
{
    return mountTableFSType(mountPoint, MountTable::current());
}

const QSet<QString>& stableFileSystems()
{
    // FAT and exFAT number files by their place in a folder, so a move renumbers them.
    static const QSet<QString> names { "apfs", "hfs", "hfsplus", "ext2", "ext3", "ext4", "btrfs", "xfs",
        "f2fs", "zfs", "ntfs", "ntfs3", "bcachefs" };
    return names;
}

bool isNetworkFileSystem(const QString& fsType)
{
    return MountTable::isNetworkFileSystem(fsType);
}

QString thisMacDiskName()
{
    static const QString name = [] {
        const QString read = QStorageInfo::root().name();
        return read.isEmpty() ? QStringLiteral("this computer’s disk") : read;
    }();
    return name;
}

} // namespace vt::FileStateCheck
