#include "library/DriveItems.h"

#include "filestate/FileNote.h"
#include "platform/PathText.h"

namespace vt::DriveItems {

QSet<QUuid> find(const QList<ImageAsset>& items, const QHash<QUuid, FileNote>& notes, const Drive& drive)
{
    QSet<QUuid> ids;
    const QString& root = drive.root;
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    for (const ImageAsset& asset : items) {
        if (!root.isEmpty()) {
            const QString& path = asset.path();
            if (path == root || path.startsWith(prefix)) {
                ids.insert(asset.id());
                continue;
            }
            const QString canonical = PathText::canonical(path);
            if (canonical == root || canonical.startsWith(prefix)) {
                ids.insert(asset.id());
                continue;
            }
        }
        if (!drive.volumeID.isEmpty() && asset.identity() && asset.identity()->volumeID == drive.volumeID) {
            ids.insert(asset.id());
            continue;
        }
        if (notes.isEmpty())
            continue;
        const auto note = notes.constFind(asset.id());
        if (note != notes.constEnd() && note->kind == FileNote::Kind::offline
            && note->driveName == drive.name)
            ids.insert(asset.id());
    }
    return ids;
}

} // namespace vt::DriveItems
