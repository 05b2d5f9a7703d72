#pragma once

#include "catalog/CatalogWriteFiles.h"
#include "library/ThumbnailStore.h"
#include "platform/FileWrapper.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vt {

// What a save takes of a catalog's thumbnail store: the pictures and
// deletions not yet in the package, as they stood when the save began.
namespace CatalogThumbnails {

struct SaveSnapshot {
    QHash<QString, ThumbnailStore::Unsaved> writes; // file name to picture
    QSet<QString> deletes; // file names

    bool operator==(const SaveSnapshot&) const = default;
};

// The files of pictures kept for undo whose reads were under way when the
// snapshot was taken are left for a later save; a new package takes them along
// (folderForSave).
SaveSnapshot snapshot(const ThumbnailStore& store);

// The upper-case item id a picture's file name ("<UUID>.heic") belongs to.
QString itemOf(const QString& fileName);

// Only what fits a record holding exactly these items (upper-case ids): the
// pictures of its items are written and theirs are never deleted.
SaveSnapshot keptOnly(const SaveSnapshot& snapshot, const QSet<QString>& itemIDs);

// The snapshot's pictures as an in-place write takes them: bytes to write, or
// files of the spill folder to link into the package.
void addTo(CatalogWriteFiles& files, const SaveSnapshot& snapshot);

// The snapshot's pictures and deletions stop being unsaved; a picture made
// again since the snapshot stays unsaved.
void markSaved(ThumbnailStore& store, const SaveSnapshot& snapshot);

// The "Thumbnails" folder of a whole new package; with `itemIDs`, only the
// pictures of those items. Pictures still in the package are read when the
// folder is written.
FileWrapper folderForSave(const ThumbnailStore& store, const QSet<QString>* itemIDs = nullptr);

} // namespace CatalogThumbnails
} // namespace vt
