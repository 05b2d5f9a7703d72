#include "fileops/TrashReturns.h"

#include "filestate/FileStamp.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRestore.h"
#include "platform/PathText.h"

namespace vt::TrashReturns {

namespace {

const UndoableAction::MoveToTrash* trashInUndo(const ImageLibrary& library)
{
    const std::optional<UndoableAction>& undo = library.undoAction.get();
    return undo ? undo->as<UndoableAction::MoveToTrash>() : nullptr;
}

QSet<QUuid> idsInCatalog(const ImageLibrary& library)
{
    QSet<QUuid> ids;
    for (const ImageAsset& asset : library.assets.get())
        ids.insert(asset.id());
    return ids;
}

} // namespace

QList<TrashedItem> waiting(const ImageLibrary& library)
{
    const UndoableAction::MoveToTrash* trash = trashInUndo(library);
    if (!trash || trash->items.isEmpty())
        return {};
    const QSet<QUuid> present = idsInCatalog(library);
    QList<TrashedItem> items;
    for (const TrashedItem& item : trash->items)
        if (!present.contains(item.asset.id()))
            items.append(item);
    return items;
}

QList<TrashedItem> takeBack(ImageLibrary& library, const QSet<QUuid>& ids)
{
    const UndoableAction::MoveToTrash* trash = trashInUndo(library);
    if (!trash || ids.isEmpty())
        return {};
    const QSet<QUuid> present = idsInCatalog(library);
    // A file the catalog has as another item since (added again) stays that item.
    QSet<QString> held;
    for (const ImageAsset& asset : library.assets.get())
        held.insert(PathText::canonical(asset.path()));
    UndoableAction::MoveToTrash rest = *trash;
    rest.items.clear();
    QList<TrashedItem> back;
    for (const TrashedItem& item : trash->items) {
        const QUuid id = item.asset.id();
        if (ids.contains(id) && !present.contains(id)
            && !held.contains(PathText::canonical(item.asset.path())))
            back.append(item);
        else
            rest.items.append(item);
    }
    if (back.isEmpty())
        return {};
    // The indexes are those of the list before the trash. An item back now
    // goes before as many fewer items as are still in the Trash before it;
    // those keep their indexes, which hold again once they are back too.
    QList<RestorableAsset> records;
    for (const TrashedItem& item : std::as_const(back)) {
        qsizetype index = item.index;
        for (const TrashedItem& still : std::as_const(rest.items))
            if (still.index < item.index)
                --index;
        records.append({ item.asset, index, std::nullopt });
    }
    LibraryRestore::putBack(library, records);
    if (rest.items.isEmpty() && rest.catalogOnly.isEmpty())
        library.clearUndo();
    else
        library.setUndo(UndoableAction { std::move(rest) });
    library.realChangeRecheck.set(library.realChangeRecheck.get() + 1);
    return back;
}

bool isBack(const ImageAsset& item)
{
    if (!item.identity())
        return false;
    const std::optional<FileIdentity> there = FileIdentity::of(item.path());
    if (!there)
        return false;
    const std::optional<FileStamp> stamp = item.fileStamp() ? FileStamp::of(item.path()) : std::nullopt;
    return item.identity()->isSameFile(*there, stamp && *stamp == *item.fileStamp());
}

} // namespace vt::TrashReturns
