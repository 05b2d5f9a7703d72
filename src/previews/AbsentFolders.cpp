/*
 * Finds which folders of a list of items are missing, with at most one disk look per distinct
 * folder. The items are first reduced to a list of folders and an index per item; the folders are
 * then judged, and the verdicts are spread back over the items through the indexes. The second
 * step needs no items, so it can run apart from the first.
 */
#include "previews/AbsentFolders.h"

#include "filestate/DriveStatus.h"
#include "platform/PathText.h"
#include "previews/PreviewCopy.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <sys/stat.h>

namespace vt::AbsentFolders {

bool thereOnDisk(const QString& folder)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(folder).constData(), &info) == 0)
        return true;
    // A missing path, or a plain file where a folder should be on the way, counts as absent. Other
    // errors, such as a refused permission, count as there.
    return errno != ENOENT && errno != ENOTDIR;
}

Places placesOf(const QList<ImageAsset>& items)
{
    Places places;
    places.folderOf.reserve(std::size_t(items.size()));
    QHash<QString, qint32> seen;
    QString last;
    qint32 lastAt = -1;
    for (const ImageAsset& item : items) {
        // Items of one folder mostly follow each other.
        QString folder = PathText::folderOf(item.path());
        // Items in /a, /a, /b, /a give the folders /a, /b and the indexes 0, 0, 1, 0; the second
        // item skips the hash.
        if (lastAt < 0 || folder != last) {
            const auto found = seen.constFind(folder);
            if (found != seen.cend()) {
                lastAt = *found;
            } else {
                lastAt = qint32(places.folders.size());
                seen.insert(folder, lastAt);
                places.folders << folder;
            }
            last = std::move(folder);
        }
        places.folderOf.push_back(lastAt);
    }
    return places;
}

Found absentAmong(const Places& places, const Look& look)
{
    const auto there = look.there ? look.there : std::function<bool(const QString&)>(&thereOnDisk);
    const auto network
        = look.onNetworkDrive ? look.onNetworkDrive : std::function<bool(const QString&)>(&isOnNetworkDrive);
    const auto unreachable = look.driveKnownUnreachable
        ? look.driveKnownUnreachable
        : std::function<bool(const QString&)>(
            [](const QString& path) { return DriveStatus::shared().isKnownUnreachable(path); });
    Found found;
    std::vector<bool> gone(std::size_t(places.folders.size()), false);
    for (qsizetype at = 0; at < places.folders.size(); ++at) {
        const QString& folder = places.folders.at(at);
        // The order keeps the disk look last: it is reached only for a folder on a drive that is
        // neither known unreachable nor a network drive.
        if (unreachable(folder) || (!network(folder) && !there(folder))) {
            found.absent.insert(folder);
            gone[std::size_t(at)] = true;
        }
    }
    found.marks.reserve(places.folderOf.size());
    for (const qint32 folder : places.folderOf)
        found.marks.push_back(gone[std::size_t(folder)] ? Mark::absent : Mark::there);
    return found;
}

Found of(const QList<ImageAsset>& items, const Look& look)
{
    return absentAmong(placesOf(items), look);
}

} // namespace vt::AbsentFolders
