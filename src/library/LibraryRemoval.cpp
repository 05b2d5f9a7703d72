// Taking items out of the catalog, and what undo needs to put them back. The
// files themselves are never touched; edits and pending fields stay, so that
// putting an item back finds them unchanged.
#include "library/LibraryRemoval.h"

#include "filestate/FileStateMerge.h"
#include "library/ImageLibrary.h"

#include "library/SelectionAfterRemoval.h"
#include "library/UndoWords.h"
#include "platform/PathText.h"

#include <QDateTime>

namespace vt::LibraryRemoval {

namespace {

using IDSet = ImageLibrary::IDSet;
using Items = ImageLibrary::Items;

double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

ImageLibrary::IDSet idsOf(const QList<RestorableAsset>& records)
{
    ImageLibrary::IDSet ids;
    for (const RestorableAsset& record : records)
        ids.insert(record.asset.id());
    return ids;
}

// The shown order has to be taken before anything is removed: afterwards the neighbours of the
// removed items can no longer be told from the list.
QList<QUuid> shownIDs(const ImageLibrary::Items& shown)
{
    QList<QUuid> ids;
    ids.reserve(shown.size());
    for (const ImageAsset& asset : shown)
        ids.append(asset.id());
    return ids;
}

// The common core of the removals. It sets no undo step and hands the records back unchanged. They
// must be made by restorables beforehand, as this drops both the items and the cached pictures
// that restorables reads.
QList<RestorableAsset> takeOut(ImageLibrary& library, const QList<RestorableAsset>& records)
{
    const IDSet ids = idsOf(records);
    library.stopGridPlaybackIfRemoving(ids);
    Items kept;
    kept.reserve(library.assets->size());
    for (const ImageAsset& asset : library.assets.get()) {
        if (!ids.contains(asset.id()))
            kept.append(asset);
    }
    library.assets.set(std::move(kept));
    library.pendingDragOutMoveIDs -= ids;
    // Published only if a removed item was selected, so an unrelated removal does not announce a
    // selection change.
    if (library.selectedIDs->intersects(ids))
        library.selectedIDs.set(library.selectedIDs.get() - ids);
    if (library.anchorID.get() && ids.contains(*library.anchorID.get()))
        library.anchorID.set(std::nullopt);
    for (const QUuid& id : ids)
        library.thumbnailStore.removeCached(id);
    return records;
}

} // namespace

QList<RestorableAsset> restorables(const ImageLibrary& library, const IDSet& ids)
{
    QList<RestorableAsset> records;
    if (ids.isEmpty())
        return records;
    const Items& items = library.assets.get();
    // The index is the place in the full order before the removal, and the records come out
    // ascending. Taking B and D out of A B C D E records 1 and 3; inserted again in that order, B
    // at 1 and then D at 3 restore the old order.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QUuid id = items[i].id();
        if (!ids.contains(id))
            continue;
        // Keep the picture only when the file cannot give a new one.
        bool keepPicture = library.missingIDs->contains(id) || library.changedIDs->contains(id);
        if (const auto note = library.fileNotes->constFind(id); note != library.fileNotes->constEnd())
            keepPicture = keepPicture || note->kind == FileNote::Kind::inTrash
                || note->kind == FileNote::Kind::offline;
        records.append(
            RestorableAsset { items[i], i, keepPicture ? library.thumbnailStore.keep(id) : std::nullopt });
    }
    // Started once, after the loop has asked for all the pictures to keep.
    library.thumbnailStore.startKeptReads();
    return records;
}

void remove(ImageLibrary& library, const IDSet& ids)
{
    const QList<RestorableAsset> records = restorables(library, ids);
    if (records.isEmpty())
        return;
    // Selection and anchor are copied before takeOut, which strikes the removed ids from both; the
    // undo step needs them whole. If none of the ids is in the catalog, the function has already
    // returned and the previous undo step stands.
    const IDSet selection = library.selectedIDs.get();
    const std::optional<QUuid> anchor = library.anchorID.get();
    takeOut(library, records);
    library.setUndo(UndoableAction { UndoableAction::RemoveFromGrid { records, selection, anchor } });
}

QList<RestorableAsset> removeReturningRestorable(ImageLibrary& library, const IDSet& ids)
{
    const QList<RestorableAsset> records = restorables(library, ids);
    if (records.isEmpty())
        return {};
    return takeOut(library, records);
}

void selectAfterRemoving(ImageLibrary& library, const IDSet& removed, const QList<QUuid>& shownBefore,
    double started, const QString& label)
{
    Q_UNUSED(started);
    Q_UNUSED(label);
    std::optional<QUuid> target = SelectionAfterRemoval::next(shownBefore, removed);
    if (target) {
        // The shown list is one the caller captured earlier, so its candidate is looked up in the
        // catalog as it is now. If it is gone, nothing is selected.
        bool present = false;
        for (const ImageAsset& asset : library.assets.get()) {
            if (asset.id() == *target) {
                present = true;
                break;
            }
        }
        if (!present)
            target.reset();
    }
    library.selectedIDs.set(target ? IDSet { *target } : IDSet());
    library.anchorID.set(target);
    // A counter, so that every call is a change to observers, even when the same item is selected
    // again or none is.
    library.revealRequest.set(library.revealRequest + 1);
}

void removeFromCatalog(ImageLibrary& library, const IDSet& ids, const QString& label)
{
    const double started = nowSeconds();
    const QList<QUuid> shown = shownIDs(library.cachedDisplayedAssets());
    // Ids the catalog does not hold are sifted out first, so that a call with only such ids
    // changes neither the selection nor the undo step.
    IDSet present;
    for (const ImageAsset& asset : library.assets.get()) {
        if (ids.contains(asset.id()))
            present.insert(asset.id());
    }
    if (present.isEmpty())
        return;
    remove(library, present);
    selectAfterRemoving(library, present, shown, started, label);
}

void removeChangedTile(ImageLibrary& library, const QUuid& id)
{
    // The mark has to go before the removal: restorables keeps a picture for a changed item, and
    // with the mark cleared it does so only if the file is missing, in the trash or offline.
    if (library.changedIDs->contains(id))
        library.changedIDs.set(library.changedIDs.get() - IDSet { id });
    removeFromCatalog(library, { id }, QStringLiteral("removeChangedTile"));
}

void removeSelected(ImageLibrary& library)
{
    if (library.selectedIDs->isEmpty())
        return;
    const double started = nowSeconds();
    const QList<QUuid> shown = shownIDs(library.cachedDisplayedAssets());
    const QList<RestorableAsset> records = restorables(library, library.selectedIDs.get());
    if (records.isEmpty())
        return;
    const IDSet selection = library.selectedIDs.get();
    const std::optional<QUuid> anchor = library.anchorID.get();
    takeOut(library, records);
    // takeOut has struck only the removed items. This also clears selected ids that had no item
    // and an anchor outside the selection, before the neighbour is selected below.
    library.selectedIDs.set({});
    library.anchorID.set(std::nullopt);
    library.setUndo(UndoableAction { UndoableAction::RemoveFromGrid { records, selection, anchor } });
    selectAfterRemoving(library, idsOf(records), shown, started, QStringLiteral("removeSelected"));
}

// Sets no undo step; the records returned are all there is to put the items back with. No
// neighbour is selected: the selection just loses the removed items.
QList<RestorableAsset> removeCatalogOnly(ImageLibrary& library, const IDSet& ids)
{
    const QList<RestorableAsset> records = restorables(library, ids);
    if (records.isEmpty())
        return {};
    takeOut(library, records);
    library.flashStatus(UndoWords::removedCatalogOnly(records.size()), std::nullopt);
    return records;
}

void remove(ImageLibrary& library, const QSet<QString>& urls)
{
    if (urls.isEmpty())
        return;
    IDSet ids;
    for (const ImageAsset& asset : library.assets.get()) {
        if (urls.contains(asset.path()))
            ids.insert(asset.id());
    }
    if (ids.isEmpty())
        return;
    // Drag-out moves are not this removal's business.
    const IDSet following = library.pendingDragOutMoveIDs;
    // takeOut strikes the ids from the pending drag-out moves, which is why the set saved above is
    // put back afterwards. The records are dropped, as this removal cannot be undone.
    takeOut(library, restorables(library, ids));
    library.pendingDragOutMoveIDs = following;
}

void purgeEditState(ImageLibrary& library, const IDSet& ids)
{
    const auto purgeMap = [&ids](auto& published) {
        auto map = published.get();
        bool changed = false;
        // The removal stands left of the "or" on purpose: the other way round, the first hit would
        // cut the expression short and the remaining ids would stay in the map.
        for (const QUuid& id : ids)
            changed = map.remove(id) > 0 || changed;
        if (changed)
            published.set(std::move(map));
    };
    purgeMap(library.editedRatings);
    purgeMap(library.editedCaptions);
    purgeMap(library.editedOrientations);
    purgeMap(library.pendingEmbedFields);
    // The same for maps of two levels, field first and then item. The inner map is a copy, so it
    // has to be put back to take effect. A field left without entries is dropped: if its only
    // edited item is purged, the field's key goes too.
    const auto purgeFields = [&ids](auto& published) {
        auto outer = published.get();
        bool changed = false;
        for (const MetaField field : published->keys()) {
            auto inner = outer.value(field);
            for (const QUuid& id : ids)
                changed = inner.remove(id) > 0 || changed;
            if (inner.isEmpty())
                outer.remove(field);
            else
                outer.insert(field, inner);
        }
        if (changed)
            published.set(std::move(outer));
    };
    purgeFields(library.editedTextFields);
    purgeFields(library.editedListFields);
    purgeMap(library.editedLocationShown);
}

IDSet idsOfPaths(const ImageLibrary& library, const QStringList& urls)
{
    // Both sides are made canonical, so different spellings of one place match. Several items with
    // the same path are all found, and paths without an item add nothing.
    QSet<QString> wanted;
    for (const QString& url : urls)
        wanted.insert(PathText::canonical(url));
    IDSet found;
    for (const ImageAsset& asset : library.assets.get()) {
        if (wanted.contains(PathText::canonical(asset.path())))
            found.insert(asset.id());
    }
    return found;
}

void removeAdded(ImageLibrary& library, const QList<QUuid>& ids)
{
    const QList<RestorableAsset> records
        = removeReturningRestorable(library, IDSet(ids.cbegin(), ids.cend()));
    // Counts what was really removed: of five ids with two already gone, three are reported. The
    // message also comes when the count is zero.
    library.flashStatus(UndoWords::addedRemoved(records.size()), std::nullopt);
}

std::function<bool(const QUuid&)> usableCheck(const ImageLibrary& library)
{
    // The three states are captured by value, so the predicate can outlive the library and does
    // not see later changes; ask for a new one after a check. An item is usable when no reason
    // against it is found.
    return [missing = library.missingIDs.get(), changed = library.changedIDs.get(),
               notes = library.fileNotes.get()](const QUuid& id) {
        const auto note = notes.constFind(id);
        return !FileStateMerge::unavailableReason(missing.contains(id), changed.contains(id),
            note != notes.constEnd() ? std::optional<FileNote>(*note) : std::nullopt);
    };
}

} // namespace vt::LibraryRemoval
