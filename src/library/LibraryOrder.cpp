/*
 * Moves items by hand within a catalog's full order, and saves and restores that order for undo.
 * The move commands turn ids or the selection into indexes of the full list and meet in moveRows,
 * which records the undo step before it assigns the new list. Shown rows can be a filtered part of
 * that list, so a drop position is first translated by absoluteIndex. Restoring a snapshot also
 * brings back the sort settings, the selection and the anchor.
 */
#include "library/LibraryOrder.h"

#include "library/ImageLibrary.h"
#include "library/ItemOrder.h"

#include <algorithm>

namespace vt::LibraryOrder {

namespace {
using IDSet = ImageLibrary::IDSet;
using Items = ImageLibrary::Items;
} // namespace

// The order is kept as ids, not as items, so restoring it rearranges the items as they are by then
// and does not undo other edits to them.
OrderSnapshot snapshot(const ImageLibrary& library)
{
    OrderSnapshot taken;
    taken.order = ItemOrder::idsOf(library.assets.get());
    taken.sortField = library.sortField.get();
    taken.sortAscending = library.sortAscending.get();
    taken.lastSortField = library.lastSortField.get();
    taken.lastSortAscending = library.lastSortAscending.get();
    taken.selection = library.selectedIDs.get();
    taken.anchor = library.anchorID.get();
    return taken;
}

void restore(ImageLibrary& library, const OrderSnapshot& snapshot)
{
    library.sorting.retireRunning();
    // Items go back in the saved order; items that came since follow in their order.
    QHash<QUuid, qsizetype> position;
    position.reserve(library.assets->size());
    for (qsizetype i = 0; i < library.assets->size(); ++i)
        position.insert(library.assets->at(i).id(), i);
    Items restored;
    restored.reserve(library.assets->size());
    QSet<QUuid> placed;
    // With a saved order of A, B, C and a present list of C, D, A, this loop gives A, C and the
    // next one adds D. B is gone and is skipped.
    for (const QUuid& id : snapshot.order) {
        const auto it = position.constFind(id);
        if (it != position.constEnd() && !placed.contains(id)) {
            restored.append(library.assets->at(*it));
            placed.insert(id);
        }
    }
    for (const ImageAsset& asset : library.assets.get()) {
        if (!placed.contains(asset.id()))
            restored.append(asset);
    }
    if (ItemOrder::sameOrder(restored, library.assets.get())) {
    } else if (restored.size() == library.assets->size()) {
        // No id was held twice: the same items, in another order.
        library.assignReordering(library.assets.get(), restored);
    } else {
        // The list got shorter because a saved id was held by more than one item and only one was
        // placed, so this is a change of content and not a mere reordering.
        library.assets.set(std::move(restored));
    }
    library.sortField.set(snapshot.sortField);
    library.sortAscending.set(snapshot.sortAscending);
    library.lastSortField.set(snapshot.lastSortField);
    library.lastSortAscending.set(snapshot.lastSortAscending);
    // Items removed since the snapshot must not come back into the selection.
    IDSet selection;
    for (const QUuid& id : snapshot.selection) {
        if (position.contains(id))
            selection.insert(id);
    }
    // If the saved anchor is gone, some selected item takes its place; a set has no order, so
    // which one is not fixed. With nothing selected there is no anchor.
    std::optional<QUuid> anchor;
    if (snapshot.anchor && position.contains(*snapshot.anchor))
        anchor = snapshot.anchor;
    else if (!selection.isEmpty())
        anchor = *selection.cbegin();
    library.selectedIDs.set(std::move(selection));
    library.anchorID.set(anchor);
    library.pruneSelectionToVisible();
    library.revealRequest.set(library.revealRequest + 1);
}
// Turns a gap between shown rows into a gap in the full list. With A, B, C, D in the catalog and
// A, C shown, row 1 gives 2, just before C, and row 2 gives 3, right after C and not at the end.
// When nothing is shown the end of the list is meant.
int absoluteIndex(const ImageLibrary& library, int row)
{
    const Items& shown = library.cachedDisplayedAssets();
    const Items& all = library.assets.get();
    auto indexOf = [&all](const QUuid& id) -> int {
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].id() == id)
                return int(i);
        }
        return -1;
    };
    if (shown.isEmpty())
        return int(all.size());
    if (row <= 0) {
        const int i = indexOf(shown.first().id());
        return i < 0 ? 0 : i;
    }
    if (row < shown.size()) {
        const int i = indexOf(shown[row].id());
        return i < 0 ? int(all.size()) : i;
    }
    const int i = indexOf(shown.last().id());
    return i < 0 ? int(all.size()) : i + 1;
}

// The target is a gap counted in the list before anything is taken out. Moving indexes 0 and 2 of
// A, B, C, D to target 3 takes out A and C, both below the target, so they go in at 3 - 2 = 1 and
// give B, A, C, D.
void moveRows(ImageLibrary& library, const QList<int>& indexes, int target)
{
    const Items& all = library.assets.get();
    QList<int> valid;
    for (int i : indexes) {
        if (i >= 0 && i < all.size())
            valid.append(i);
    }
    // Sorting keeps the moved items in their present relative order and puts equal indexes side by
    // side for unique; an index left in twice would remove a second, wrong item.
    std::sort(valid.begin(), valid.end());
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    if (valid.isEmpty())
        return;

    Items moving;
    moving.reserve(valid.size());
    int below = 0;
    for (int i : valid) {
        moving.append(all[i]);
        if (i < target)
            ++below;
    }
    Items moved = all;
    // Taken out from the back, so that the smaller indexes still to come stay valid.
    for (auto it = valid.crbegin(); it != valid.crend(); ++it)
        moved.removeAt(*it);
    const int insertAt = std::clamp(target - below, 0, int(moved.size()));
    for (qsizetype k = 0; k < moving.size(); ++k)
        moved.insert(insertAt + k, moving[k]);

    // With no sort in force, a move that leaves every item in place records no undo step. Under a
    // sort it goes on even then, because the move still ends the sort.
    if (!library.sortField.get()) {
        bool same = true;
        for (qsizetype i = 0; i < moved.size() && same; ++i)
            same = moved[i].id() == all[i].id();
        if (same)
            return;
    }
    // The snapshot has to be taken before the assignment, or undo would hold the new order.
    library.setUndo(UndoableAction { UndoableAction::Reorder { library.orderSnapshot(), false } });
    library.assets.set(std::move(moved));
    if (library.sortField.get())
        library.sortField.set(std::nullopt);
    library.sortAscending.set(true);
}

void moveDisplayedRows(ImageLibrary& library, const QList<QUuid>& ids, int displayedTarget)
{
    // The order of the given ids does not matter: the indexes are gathered in catalog order, and
    // ids that are not in the catalog drop out.
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    QList<int> indexes;
    for (qsizetype i = 0; i < library.assets->size(); ++i) {
        if (wanted.contains(library.assets->at(i).id()))
            indexes.append(int(i));
    }
    if (indexes.isEmpty())
        return;
    moveRows(library, indexes, absoluteIndex(library, displayedTarget));
}

void moveSelectedToEdge(ImageLibrary& library, bool top)
{
    QList<int> indexes;
    for (qsizetype i = 0; i < library.assets->size(); ++i) {
        if (library.selectedIDs->contains(library.assets->at(i).id()))
            indexes.append(int(i));
    }
    if (indexes.isEmpty())
        return;
    // The edge is that of the full list, so the items also pass any hidden ones.
    moveRows(library, indexes, top ? 0 : int(library.assets->size()));
    library.revealRequest.set(library.revealRequest + 1);
}

// Counts the selected items in the catalog, then checks that many places from the edge. With two
// of five selected, the top needs indexes 0 and 1, the bottom 4 and 3. No selected item counts as
// being at the edge, as there is nothing to move.
bool selectionIsAtEdge(const ImageLibrary& library, bool top)
{
    const Items& all = library.assets.get();
    qsizetype n = 0;
    for (const ImageAsset& asset : all) {
        if (library.selectedIDs->contains(asset.id()))
            ++n;
    }
    if (n == 0)
        return true;
    for (qsizetype k = 0; k < n; ++k) {
        const ImageAsset& asset = top ? all[k] : all[all.size() - 1 - k];
        if (!library.selectedIDs->contains(asset.id()))
            return false;
    }
    return true;
}

} // namespace vt::LibraryOrder
