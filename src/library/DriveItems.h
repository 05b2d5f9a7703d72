#pragma once

#include "library/ImageAsset.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

namespace vt {

struct FileNote;

// The items of one drive that came, went or stopped answering, found in copies
// of the list and the file notes: a walk of every item that at a million items
// takes a second, so it is made on a worker and never on the window's thread.
namespace DriveItems {

struct Drive {
    // Where it is (was) mounted, canonical; none to leave paths out.
    QString root;
    // Items noted offline on a drive of this name are its items.
    QString name;
    // Items whose identity was recorded on this drive are its items too,
    // wherever their paths say they were; none to leave identities out.
    QString volumeID;
};

// Items whose path, as it stands or made canonical, is the root or lies under it,
// noted offline on a drive of the name, or recorded on the drive's volume.
QSet<QUuid> find(const QList<ImageAsset>& items, const QHash<QUuid, FileNote>& notes, const Drive& drive);

} // namespace DriveItems
} // namespace vt
