#pragma once

#include "library/ImageAsset.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace vt {

// The folders of a picture pass's files that are not there, each looked at
// once, off the main thread: a file whose folder is gone cannot be opened, and
// a catalog of files on a drive that is not connected (or whose file state is
// not known yet) holds many of them in few folders. A folder on a drive known
// not to answer counts as gone without a look; one on a network drive is not
// looked at, as a share that stops answering would hold the look, and counts
// as there. Any thread.
namespace AbsentFolders {

struct Look {
    // Whether the folder is there; empty: `thereOnDisk`.
    std::function<bool(const QString& folder)> there;
    // Empty: isOnNetworkDrive.
    std::function<bool(const QString& path)> onNetworkDrive;
    // Empty: DriveStatus.
    std::function<bool(const QString& path)> driveKnownUnreachable;
};

// Whether an item's folder is there, kept by the item's place in the list: a
// pass over a million items of a drive that is not connected then works out
// no folder on the main thread. `unknown`: the item changed since, and its
// folder is to be found again.
enum class Mark : std::uint8_t { unknown, absent, there };

// The folders of the items' files, each once, and each item's among them.
struct Places {
    QStringList folders;
    std::vector<qint32> folderOf;
};

struct Found {
    // The folders that are not there.
    QSet<QString> absent;
    // By the items' places; one for every item.
    std::vector<Mark> marks;
};

// The folders of the items' files that are not there, and each item's mark.
Found of(const QList<ImageAsset>& items, const Look& look);
// The same in two steps: the items' places, then the looks, which need no items.
Places placesOf(const QList<ImageAsset>& items);
Found absentAmong(const Places& places, const Look& look);

// False only when the folder, or a folder above it, does not exist; a folder
// that cannot be examined otherwise counts as there, for the picture maker to
// try its files.
bool thereOnDisk(const QString& folder);

} // namespace AbsentFolders
} // namespace vt
