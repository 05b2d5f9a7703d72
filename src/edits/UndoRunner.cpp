/*
 * Runs Undo and Redo on the library's two slots. Undo first works out the inverse of the slot's
 * action, then tries to put the action back in the catalog; what the catalog cannot take back goes
 * to the file operations along with that inverse. Redo picks one of three ways by the action's
 * kind: apply the stored inverse, do the catalog work again on the items concerned, or hand the
 * action to the file operations. Each way that ends here also settles the slots, while work on
 * disk settles them itself.
 */
#include "edits/UndoRunner.h"

#include "library/EditUndo.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"
#include "library/LibraryRestore.h"
#include "library/UndoWords.h"

namespace vt::UndoRunner {

namespace {

// Merges several lambdas into one callable, so that std::visit picks the one that matches the
// payload's type.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

using A = UndoableAction;

ImageLibrary::IDSet idsOf(const QList<RestorableAsset>& records)
{
    ImageLibrary::IDSet ids;
    for (const RestorableAsset& record : records)
        ids.insert(record.asset.id());
    return ids;
}

// Narrows ids to the items the catalog holds now. If a redo names five items and two have left the
// catalog since, the three others come back.
ImageLibrary::IDSet presentOf(const ImageLibrary& library, const ImageLibrary::IDSet& ids)
{
    ImageLibrary::IDSet present;
    for (const ImageAsset& asset : library.assets.get()) {
        if (ids.contains(asset.id()))
            present.insert(asset.id());
    }
    return present;
}

// True when the action was put back in the catalog.
bool undoInCatalog(const UndoableAction& action, ImageLibrary& library)
{
    if (const auto* add = action.as<A::AddItems>()) {
        LibraryRemoval::removeAdded(library, add->ids);
        return true;
    }
    // The files are checked after the restore, since before it these items are not in the catalog.
    // Their files may have gone while the items were out of it.
    const auto putBack = [&library](const QList<RestorableAsset>& records,
                             const ImageLibrary::IDSet& selection, const std::optional<QUuid>& anchor) {
        LibraryRestore::restore(library, records, selection, anchor);
        library.checkMissingFiles(idsOf(records), NetworkCheckRule::Mode::always);
    };
    if (const auto* removal = action.as<A::RemoveFromGrid>()) {
        putBack(removal->restorables, removal->selection, removal->anchor);
        return true;
    }
    if (const auto* clear = action.as<A::ClearGrid>()) {
        putBack(clear->restorables, clear->selection, clear->anchor);
        return true;
    }
    if (action.is<A::Reorder>() || action.isEdit() || action.is<A::UpdateToNewFile>()
        || action.is<A::LocateMissing>() || action.is<A::ReadChanges>()) {
        applyRestore(action, library);
        return true;
    }
    // Reached by moves to the trash, moves out by dragging, renames, and moves and copies between
    // windows, whose reversal needs work on disk.
    return false;
}

} // namespace

void applyRestore(const UndoableAction& action, ImageLibrary& library)
{
    // The last lambda takes any type without one of its own, since an exact non-template match
    // wins over it. A new kind of action therefore compiles here and does nothing until it gets
    // its own lambda.
    std::visit(
        Overloaded {
            [&](const A::Reorder& r) { library.undoOrder(r.previous); },
            [&](const A::EditRating& e) { EditUndo::rating(library, e.previous, e.previousPending); },
            [&](const A::EditOrientation& e) {
                EditUndo::orientation(library, e.previous, e.previousPending);
            },
            [&](const A::EditGPSTrust& e) { EditUndo::gpsTrust(library, e.previous, e.previousPending); },
            [&](const A::EditLabel& e) { EditUndo::label(library, e.previous, e.previousPending); },
            [&](const A::EditCaption& e) { EditUndo::caption(library, e.previous, e.previousPending); },
            [&](const A::EditField& e) { EditUndo::field(library, e.field, e.previous, e.previousPending); },
            [&](const A::EditListField& e) {
                EditUndo::listField(library, e.field, e.previous, e.previousPending);
            },
            [&](const A::EditLocationShown& e) {
                EditUndo::locationShown(library, e.previous, e.previousPending);
            },
            [&](const A::UpdateToNewFile& u) {
                LibraryRestore::restore(library, u.snapshot, UndoWords::updateToNewFile());
            },
            [&](const A::ReadChanges& r) {
                // Each item has its own snapshot, but the words passed along carry the count of
                // the whole read.
                for (const ItemSnapshot& snapshot : r.snapshots)
                    LibraryRestore::restore(library, snapshot, UndoWords::readChanges(r.snapshots.size()));
            },
            [&](const A::LocateMissing& l) { LibraryRestore::undoLocate(library, l.records); },
            [](const auto&) {},
        },
        action.payload);
}

void performUndo(ImageLibrary& library, const FileWork& onDisk)
{
    // A copy, not a reference: it is still needed for the redo slot after clearUndo() has run.
    const std::optional<UndoableAction> action = library.undoAction.get();
    if (!action)
        return;
    // Must be worked out before anything is put back, because afterwards the library holds the
    // older state and the one to redo is gone.
    const std::optional<UndoableAction> inverse = EditUndo::redoInverse(library, *action);
    if (!undoInCatalog(*action, library)) {
        // Work on disk: the file operations refill the slots when it ends.
        if (onDisk.undo)
            onDisk.undo(library, *action, inverse);
        else
            library.beep();
        return;
    }
    // The undo slot is emptied first and the redo slot filled after it. An action without an
    // inverse is undone all the same, but leaves nothing to redo.
    library.clearUndo();
    if (inverse)
        library.setRedo(*action, *inverse);
    // Counts up so that the value differs after each undo done in the catalog; undo on disk has
    // returned before this.
    library.realChangeRecheck.set(library.realChangeRecheck.get() + 1);
}

void performRedo(ImageLibrary& library, const FileWork& onDisk)
{
    const std::optional<UndoableAction> action = library.redoAction.get();
    const std::optional<UndoableAction> inverse = library.redoInverseAction;
    if (!action || !inverse)
        return;
    // The inverse carries the values the undo replaced. If a rating went from 2 to 4, undo put
    // back 2, and applying the inverse gives 4 again. The original action, which still holds the
    // 2, then becomes the next undo.
    if (action->is<A::Reorder>() || action->isEdit()) {
        applyRestore(*inverse, library);
        library.setUndo(*action);
        return;
    }
    if (const auto* add = action->as<A::AddItems>()) {
        const auto* back = inverse->as<A::AddItems>();
        // Without records of the removed items there is nothing to add again, so the slot is given
        // up.
        if (!back || back->restorable.isEmpty()) {
            library.clearUndo();
            return;
        }
        LibraryRestore::restore(library, back->restorable, {}, std::nullopt);
        // Undoing an add needs only the ids, so the new action carries no records.
        library.setUndo(UndoableAction { A::AddItems { add->ids, {} } });
        library.flashStatus(UndoWords::reAdded(back->restorable.size()), std::nullopt);
        return;
    }
    if (const auto* removal = action->as<A::RemoveFromGrid>()) {
        const ImageLibrary::IDSet present = presentOf(library, idsOf(removal->restorables));
        if (present.isEmpty()) {
            library.clearUndo();
            return;
        }
        LibraryRemoval::removeFromCatalog(library, present, QStringLiteral("redo"));
        return;
    }
    if (const auto* clear = action->as<A::ClearGrid>()) {
        const ImageLibrary::IDSet present = presentOf(library, idsOf(clear->restorables));
        if (present.isEmpty()) {
            library.clearUndo();
            return;
        }
        // Selection and anchor are read before the removal, while they can still refer to the
        // items; undo hands them back to the restore.
        const ImageLibrary::IDSet selection = library.selectedIDs.get();
        const std::optional<QUuid> anchor = library.anchorID.get();
        const QList<RestorableAsset> records = LibraryRemoval::removeReturningRestorable(library, present);
        library.setUndo(UndoableAction { A::ClearGrid { records, selection, anchor } });
        return;
    }
    // Reading changes runs again for the items it read; its end registers anew.
    if (const auto* read = action->as<A::ReadChanges>()) {
        QList<QUuid> ids;
        for (const ItemSnapshot& snapshot : read->snapshots)
            ids << snapshot.asset.id();
        // The slot is cleared before the read starts; cleared later, it could wipe out the action
        // that the read registers at its end.
        library.clearUndo();
        library.readChanges(ids);
        return;
    }
    // Only while another file is still at the item's location; else nothing is left to adopt.
    if (const auto* update = action->as<A::UpdateToNewFile>()) {
        const QUuid id = update->snapshot.asset.id();
        if (library.changedIDs->contains(id))
            library.swapChangedTile(id);
        else
            library.clearUndo();
        return;
    }
    // The other actions run their operation again, which registers anew.
    if (onDisk.redo)
        onDisk.redo(library, *action);
}

} // namespace vt::UndoRunner
