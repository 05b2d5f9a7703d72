#include "previews/AbsentFolders.h"

#include "filestate/DriveStatus.h"
#include "previews/PreviewCopy.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace vt::AbsentFolders {

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool thereOnDisk(const QString& folder)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(folder).constData(), &info) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR;
}

QSet<QString> of(const QList<ImageAsset>& items, const Look& look)
{
    const auto there = look.there ? look.there : std::function<bool(const QString&)>(&thereOnDisk);
    const auto network
        = look.onNetworkDrive ? look.onNetworkDrive : std::function<bool(const QString&)>(&isOnNetworkDrive);
    const auto unreachable = look.driveKnownUnreachable
        ? look.driveKnownUnreachable
        : std::function<bool(const QString&)>(
            [](const QString& path) { return DriveStatus::shared().isKnownUnreachable(path); });
    QSet<QString> seen;
    QSet<QString> absent;
    QString last;
    for (const ImageAsset& item : items) {
        // Items of one folder mostly follow each other.
        QString folder = folderOf(item.path());
        if (folder == last)
            continue;
        last = folder;
        if (seen.contains(folder))
            continue;
        seen.insert(folder);
        if (unreachable(folder) || (!network(folder) && !there(folder)))
            absent.insert(std::move(folder));
    }
    return absent;
}

} // namespace vt::AbsentFolders
