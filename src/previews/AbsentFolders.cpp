#include "previews/AbsentFolders.h"

#include "filestate/DriveStatus.h"
#include "platform/PathText.h"
#include "previews/PreviewCopy.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace vt::AbsentFolders {

bool thereOnDisk(const QString& folder)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(folder).constData(), &info) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR;
}

QStringList foldersOf(const QList<ImageAsset>& items)
{
    QStringList folders;
    QSet<QString> seen;
    QString last;
    for (const ImageAsset& item : items) {
        // Items of one folder mostly follow each other.
        QString folder = PathText::folderOf(item.path());
        if (folder == last)
            continue;
        last = folder;
        if (seen.contains(folder))
            continue;
        seen.insert(folder);
        folders << std::move(folder);
    }
    return folders;
}

QSet<QString> absentAmong(const QStringList& folders, const Look& look)
{
    const auto there = look.there ? look.there : std::function<bool(const QString&)>(&thereOnDisk);
    const auto network
        = look.onNetworkDrive ? look.onNetworkDrive : std::function<bool(const QString&)>(&isOnNetworkDrive);
    const auto unreachable = look.driveKnownUnreachable
        ? look.driveKnownUnreachable
        : std::function<bool(const QString&)>(
            [](const QString& path) { return DriveStatus::shared().isKnownUnreachable(path); });
    QSet<QString> absent;
    for (const QString& folder : folders)
        if (unreachable(folder) || (!network(folder) && !there(folder)))
            absent.insert(folder);
    return absent;
}

QSet<QString> of(const QList<ImageAsset>& items, const Look& look)
{
    return absentAmong(foldersOf(items), look);
}

} // namespace vt::AbsentFolders
