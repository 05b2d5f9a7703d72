#include "catalog/CatalogThumbnails.h"

namespace vt::CatalogThumbnails {

SaveSnapshot snapshot(const ThumbnailStore& store)
{
    SaveSnapshot result;
    for (auto it = store.unsaved.cbegin(); it != store.unsaved.cend(); ++it)
        result.writes.insert(it.key(), it.value());
    store.noteFinishedKeptReads();
    result.deletes = store.unsavedDeletes - store.keptReadsUnderWay();
    return result;
}

QString itemOf(const QString& fileName)
{
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return (dot < 0 ? fileName : fileName.left(dot)).toUpper();
}

SaveSnapshot keptOnly(const SaveSnapshot& snapshot, const QSet<QString>& itemIDs)
{
    SaveSnapshot result;
    for (auto it = snapshot.writes.cbegin(); it != snapshot.writes.cend(); ++it)
        if (itemIDs.contains(itemOf(it.key())))
            result.writes.insert(it.key(), it.value());
    for (const QString& name : snapshot.deletes)
        if (!itemIDs.contains(itemOf(name)))
            result.deletes.insert(name);
    return result;
}

void addTo(CatalogWriteFiles& files, const SaveSnapshot& snapshot)
{
    for (auto it = snapshot.writes.cbegin(); it != snapshot.writes.cend(); ++it) {
        if (it->file.isEmpty())
            files.thumbWrites.insert(it.key(), it->data);
        else
            files.thumbLinks.insert(it.key(), it->file);
    }
}

void markSaved(ThumbnailStore& store, const SaveSnapshot& snapshot)
{
    for (auto it = snapshot.writes.cbegin(); it != snapshot.writes.cend(); ++it) {
        const auto now = store.unsaved.constFind(it.key());
        if (now != store.unsaved.cend() && now->generation == it->generation)
            store.unsaved.erase(now);
    }
    // A name stored again since the snapshot is left to its new write.
    for (const QString& name : snapshot.deletes) {
        if (!store.unsaved.contains(name))
            store.unsavedDeletes.remove(name);
        store.removedFromPackage(name);
    }
    if (store.unsaved.isEmpty() && store.unsavedDeletes.isEmpty())
        store.directoryIsCurrent = true;
}

FileWrapper folderForSave(const ThumbnailStore& store, const QSet<QString>* itemIDs)
{
    // Pictures are made again when lost: only the catalog file and its folder are flushed.
    FileWrapper folder = FileWrapper::folder().unflushed();
    for (auto it = store.children.cbegin(); it != store.children.cend(); ++it)
        if (!itemIDs || itemIDs->contains(itemOf(it.key())))
            folder.children.insert(it.key(), FileWrapper::file(it.value()).unflushed());
    // Spilled pictures are on the disk already: a link puts them in the package.
    for (auto it = store.spilled.cbegin(); it != store.spilled.cend(); ++it)
        if (!itemIDs || itemIDs->contains(itemOf(it.key())))
            folder.children.insert(it.key(), FileWrapper::linkedFile(it.value()).unflushed());
    // Pictures never read are read one at a time as they are written.
    const auto fromPackage = [&](const QString& name) {
        folder.children.insert(name, FileWrapper::deferredFile([read = store.packageReader, name] {
            const ThumbnailStore::Fetch fetch = read ? read(name) : ThumbnailStore::Fetch();
            return fetch ? fetch() : std::nullopt;
        }).unflushed());
    };
    store.onDisk.forEach([&](const QString& name) {
        if (!folder.children.contains(name) && (!itemIDs || itemIDs->contains(itemOf(name))))
            fromPackage(name);
    });
    // A picture undo may still call back from the package goes with it to its
    // new place, whichever items the write keeps.
    for (const QString& name : store.keptReadsUnderWay())
        if (!folder.children.contains(name) && store.unsavedDeletes.contains(name))
            fromPackage(name);
    return folder;
}

} // namespace vt::CatalogThumbnails
