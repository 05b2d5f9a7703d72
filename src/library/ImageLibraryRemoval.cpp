// Taking items out of the catalog, and what undo needs to put them back. The
// files themselves are never touched; edits and pending fields stay, so that
// putting an item back finds them unchanged.
#include "library/ImageLibrary.h"

#include "filestate/FileStateMerge.h"
#include "library/SelectionAfterRemoval.h"
#include "library/UndoWords.h"
#include "platform/PathText.h"

#include <QDateTime>

namespace vt {

namespace {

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

// Copies the shown order out as plain ids. Callers take it before a removal, because
// selectAfterRemoving needs the order from before the items went.
QList<QUuid> shownIDs(const ImageLibrary::Items& shown)
{
    QList<QUuid> ids;
    ids.reserve(shown.size());
    for (const ImageAsset& asset : shown)
        ids.append(asset.id());
    return ids;
}

} // namespace

// Walks the catalog rather than the set, so the records come out in catalog order and ids the
// catalog doesn't hold are dropped; a non-empty set can still give an empty list. Each index is
// the position before removal: taking B and D out of A B C D records 1 and 3, which restore uses
// to put them back.
QList<RestorableAsset> ImageLibrary::restorables(const IDSet& ids) const
{
    QList<RestorableAsset> records;
    if (ids.isEmpty())
        return records;
    const Items& items = assets.get();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QUuid id = items[i].id();
        if (!ids.contains(id))
            continue;
        // Keep the picture only when the file cannot give a new one.
        bool keepPicture = missingIDs->contains(id) || changedIDs->contains(id);
        // A note can add a reason to keep the picture but never takes one away, hence the
        // "keepPicture ||" in front.
        if (const auto note = fileNotes->constFind(id); note != fileNotes->constEnd())
            keepPicture = keepPicture || note->kind == FileNote::Kind::inTrash
                || note->kind == FileNote::Kind::offline;
        records.append(
            RestorableAsset { items[i], i, keepPicture ? thumbnailStore.entry(id) : std::nullopt });
    }
    return records;
}

// The shared removal step. The records must be built before this runs, since their indexes and
// pictures are read from the state it changes. It records no undo; that is left to the caller, and
// the records are handed back unchanged for that purpose.
QList<RestorableAsset> ImageLibrary::takeOut(const QList<RestorableAsset>& records)
{
    const IDSet ids = idsOf(records);
    // Playback stops before the list changes, so gridPlayingID does not go on naming an item that
    // has left the catalog.
    stopGridPlaybackIfRemoving(ids);
    Items kept;
    kept.reserve(assets->size());
    for (const ImageAsset& asset : assets.get()) {
        if (!ids.contains(asset.id()))
            kept.append(asset);
    }
    assets.set(std::move(kept));
    pendingDragOutMoveIDs -= ids;
    // The selection is set only when it loses something, so removing unselected items leaves it
    // alone.
    if (selectedIDs->intersects(ids))
        selectedIDs.set(selectedIDs.get() - ids);
    if (anchorID.get() && ids.contains(*anchorID.get()))
        anchorID.set(std::nullopt);
    // Dropping the cached pictures is harmless to undo: a picture worth keeping is already inside
    // its record.
    for (const QUuid& id : ids)
        thumbnailStore.removeCached(id);
    return records;
}

// The selection and anchor are copied before takeOut, which strips the removed ids from both;
// copied afterwards, the undo record would lack them. When no id is in the catalog, the previous
// undo action stays in place.
void ImageLibrary::remove(const IDSet& ids)
{
    const QList<RestorableAsset> records = restorables(ids);
    if (records.isEmpty())
        return;
    const IDSet selection = selectedIDs.get();
    const std::optional<QUuid> anchor = anchorID.get();
    takeOut(records);
    setUndo(UndoableAction { UndoableAction::RemoveFromGrid { records, selection, anchor } });
}

// Removal for callers that keep the records themselves: unlike remove, it sets no undo action.
QList<RestorableAsset> ImageLibrary::removeReturningRestorable(const IDSet& ids)
{
    const QList<RestorableAsset> records = restorables(ids);
    if (records.isEmpty())
        return {};
    return takeOut(records);
}

// Must run after the items are gone, but with the order shown before, because the next item is
// chosen by its place among the removed ones. With no target the selection and anchor end up
// empty.
void ImageLibrary::selectAfterRemoving(
    const IDSet& removed, const QList<QUuid>& shownBefore, double started, const QString& label)
{
    Q_UNUSED(started);
    Q_UNUSED(label);
    std::optional<QUuid> target = SelectionAfterRemoval::next(shownBefore, removed);
    // The shown order was captured earlier, so its candidate is looked up in the catalog as it
    // stands now; an id that is no longer there must not become the selection.
    if (target) {
        bool present = false;
        for (const ImageAsset& asset : assets.get()) {
            if (asset.id() == *target) {
                present = true;
                break;
            }
        }
        if (!present)
            target.reset();
    }
    selectedIDs.set(target ? IDSet { *target } : IDSet());
    anchorID.set(target);
    // A counter rather than a flag: adding one changes the value even when the same item is to be
    // revealed twice in a row.
    revealRequest.set(revealRequest + 1);
}

// Narrows the ids to those in the catalog first, so a call with only unknown ids changes neither
// the undo action nor the selection.
void ImageLibrary::removeFromCatalog(const IDSet& ids, const QString& label)
{
    const double started = nowSeconds();
    const QList<QUuid> shown = shownIDs(m_cachedDisplayedAssets);
    IDSet present;
    for (const ImageAsset& asset : assets.get()) {
        if (ids.contains(asset.id()))
            present.insert(asset.id());
    }
    if (present.isEmpty())
        return;
    remove(present);
    selectAfterRemoving(present, shown, started, label);
}

void ImageLibrary::removeChangedTile(const QUuid& id)
{
    // The mark goes before the removal, so restorables no longer counts the item as changed; its
    // picture is then recorded only if the item is missing or its note says trash or offline.
    if (changedIDs->contains(id))
        changedIDs.set(changedIDs.get() - IDSet { id });
    removeFromCatalog({ id }, QStringLiteral("removeChangedTile"));
}

void ImageLibrary::removeSelected()
{
    if (selectedIDs->isEmpty())
        return;
    const double started = nowSeconds();
    const QList<QUuid> shown = shownIDs(m_cachedDisplayedAssets);
    const QList<RestorableAsset> records = restorables(selectedIDs.get());
    if (records.isEmpty())
        return;
    const IDSet selection = selectedIDs.get();
    const std::optional<QUuid> anchor = anchorID.get();
    takeOut(records);
    // takeOut subtracts only the ids that had a record. Clearing here also drops selected ids that
    // are not in the catalog.
    selectedIDs.set({});
    anchorID.set(std::nullopt);
    setUndo(UndoableAction { UndoableAction::RemoveFromGrid { records, selection, anchor } });
    selectAfterRemoving(idsOf(records), shown, started, QStringLiteral("removeSelected"));
}

// Records no undo and leaves the choice of a new selection to the caller, who gets the records
// back.
QList<RestorableAsset> ImageLibrary::removeCatalogOnly(const IDSet& ids)
{
    const QList<RestorableAsset> records = restorables(ids);
    if (records.isEmpty())
        return {};
    takeOut(records);
    flashStatus(UndoWords::removedCatalogOnly(records.size()), std::nullopt);
    return records;
}

// Matches paths exactly as stored, whereas ids() compares canonical forms. Neither an undo action
// nor the records come out of this removal.
void ImageLibrary::remove(const QSet<QString>& urls)
{
    if (urls.isEmpty())
        return;
    IDSet ids;
    for (const ImageAsset& asset : assets.get()) {
        if (urls.contains(asset.path()))
            ids.insert(asset.id());
    }
    if (ids.isEmpty())
        return;
    // Drag-out moves are not this removal's business.
    const IDSet following = pendingDragOutMoveIDs;
    // takeOut subtracts the removed ids from pendingDragOutMoveIDs, so the copy taken above is put
    // back afterwards.
    takeOut(restorables(ids));
    pendingDragOutMoveIDs = following;
}

void ImageLibrary::purgeEditState(const IDSet& ids)
{
    const auto purgeMap = [&ids](auto& published) {
        auto map = published.get();
        bool changed = false;
        // The remove call has to stand left of the "||". The other way round, the first hit would
        // short-circuit the rest: of three ids with edits, two would keep theirs.
        for (const QUuid& id : ids)
            changed = map.remove(id) > 0 || changed;
        if (changed)
            published.set(std::move(map));
    };
    purgeMap(editedRatings);
    purgeMap(editedCaptions);
    purgeMap(editedOrientations);
    purgeMap(pendingEmbedFields);
    const auto purgeFields = [&ids](auto& published) {
        auto outer = published.get();
        bool changed = false;
        // keys() gives a separate list, so entries can be dropped from outer during the loop. A
        // field whose last edit goes is removed whole, leaving no empty inner map behind.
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
    purgeFields(editedTextFields);
    purgeFields(editedListFields);
    purgeMap(editedLocationShown);
}

// Both sides are made canonical, so different spellings of one path can meet. Paths without an
// item are left out, and items sharing a path are all found.
ImageLibrary::IDSet ImageLibrary::ids(const QStringList& urls) const
{
    QSet<QString> wanted;
    for (const QString& url : urls)
        wanted.insert(PathText::canonical(url));
    IDSet found;
    for (const ImageAsset& asset : assets.get()) {
        if (wanted.contains(PathText::canonical(asset.path())))
            found.insert(asset.id());
    }
    return found;
}

// Reports how many were really taken out, not how many ids came in: of five added items with two
// already gone, the count is three.
void ImageLibrary::removeAdded(const QList<QUuid>& ids)
{
    const QList<RestorableAsset> records = removeReturningRestorable(IDSet(ids.cbegin(), ids.cend()));
    flashStatus(UndoWords::addedRemoved(records.size()), std::nullopt);
}

// The function holds its own copies of the three states and no pointer to the library. Its answers
// therefore stay as of this call: an item marked missing later still passes.
std::function<bool(const QUuid&)> ImageLibrary::usableCheck() const
{
    return
        [missing = missingIDs.get(), changed = changedIDs.get(), notes = fileNotes.get()](const QUuid& id) {
            const auto note = notes.constFind(id);
            return !FileStateMerge::unavailableReason(missing.contains(id), changed.contains(id),
                note != notes.constEnd() ? std::optional<FileNote>(*note) : std::nullopt);
        };
}

} // namespace vt
