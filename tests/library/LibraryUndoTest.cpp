/*
 * Checks that one step of undo and one of redo put an ImageLibrary back exactly, whatever kind of
 * action was recorded. An operation leaves an action in the undo slot; UndoRunner applies it and
 * moves it to the redo slot together with an inverse, and redo applies that inverse. The main test
 * compares whole State copies taken before and after each operation, while the later ones look at
 * single rules: pending fields, revisions, selection and pictures. State has to be copied before
 * the library changes, because the library itself is modified in place.
 */
#include "library/ImageLibrary.h"

#include "edits/UndoRunner.h"
#include "library/EditUndo.h"
#include "library/LibraryFixtures.h"
#include "library/LibraryRemoval.h"
#include "library/LibraryRestore.h"
#include "library/ThumbnailStore.h"
#include "library/UndoWords.h"
#include "support/TestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace vt {
namespace {

using test::picture;
using A = UndoableAction;
using Set = ImageLibrary::IDSet;

// Everything an undo or redo may touch, field for field.
struct State {
    QList<QUuid> order;
    QStringList paths;
    QHash<QUuid, std::optional<LabelColor>> labels;
    QHash<QUuid, std::optional<QString>> gpsChoices;
    ImageLibrary::IDMap<int> ratings;
    ImageLibrary::IDMap<int> orientations;
    ImageLibrary::IDMap<QString> captions;
    QHash<MetaField, ImageLibrary::IDMap<QString>> texts;
    QHash<MetaField, ImageLibrary::IDMap<QStringList>> lists;
    ImageLibrary::IDMap<QList<ShownPlace>> places;
    ImageLibrary::IDMap<MetaFieldSet> pending;
    std::optional<SortField> sortField;
    bool sortAscending = true;
    Set missing;

    static State of(const ImageLibrary& library)
    {
        State s;
        // Labels and GPS choices sit on the assets, so they are gathered item by item, while the
        // other edits are whole maps copied below. An asset without extended metadata counts as
        // having no GPS choice.
        for (const ImageAsset& asset : library.assets.get()) {
            s.order << asset.id();
            s.paths << asset.path();
            s.labels.insert(asset.id(), asset.label());
            s.gpsChoices.insert(asset.id(),
                asset.extendedMetadata() ? asset.extendedMetadata()->gpsTrustChoice() : std::nullopt);
        }
        s.ratings = library.editedRatings;
        s.orientations = library.editedOrientations;
        s.captions = library.editedCaptions;
        s.texts = library.editedTextFields;
        s.lists = library.editedListFields;
        s.places = library.editedLocationShown;
        s.pending = library.pendingEmbedFields;
        s.sortField = library.sortField;
        s.sortAscending = library.sortAscending;
        s.missing = library.missingIDs;
        return s;
    }
    // Compares all members, so a field added to State takes part in the table of undo tests as
    // soon as of() fills it.
    bool operator==(const State&) const = default;
};

// The rule for the slots: undo and redo are never both filled, and the inverse is present exactly
// when a redo is.
void expectOneSlot(const ImageLibrary& library)
{
    EXPECT_FALSE(library.undoAction.get() && library.redoAction.get());
    EXPECT_EQ(bool(library.redoAction.get()), bool(library.redoInverseAction));
}

// The items differ on purpose: a has a rating, caption and GPS trust from its file, b has a title
// from its file and an edited rating, and c and d start without either. An edit applied to all
// four thus has different earlier values to bring back.
struct Fixture {
    ImageLibrary library;
    ImageAsset a = picture("a.jpg", [](ExtendedMetadata& m) {
        m.setRating(2);
        m.setCaption("file caption");
        m.setGpsTrustInFile("trust");
    });
    ImageAsset b = picture("b.jpg", [](ExtendedMetadata& m) { m.setTitle("file title"); });
    ImageAsset c = picture("c.png");
    ImageAsset d = picture("d.heic");
    Fixture()
    {
        library.assets.set({ a, b, c, d });
        // Some edit state from before, which undo must keep.
        library.pendingEmbedFields.set({ { a.id(), { MetaField::keywords } } });
        library.editedRatings.set({ { b.id(), 5 } });
    }
    Set all() const { return { a.id(), b.id(), c.id(), d.id() }; }
};

struct Row {
    const char* name;
    // Has to change something State can see and leave an action in the undo slot; the loop asserts
    // both, so a row that does nothing fails instead of passing unnoticed.
    std::function<void(Fixture&)> act;
    bool redoRunsAgain = false; // redone by running the operation again (on disk or elsewhere)
};

TEST(LibraryUndoTest, UndoAndRedoPutTheLibraryBackFieldForField)
{
    ShownPlace rome;
    rome.city = QStringLiteral("Rome");
    const QList<Row> rows {
        { "reorder (move)", [](Fixture& f) { f.library.moveRows({ 0 }, 3); } },
        { "reorder (sort)", [](Fixture& f) { f.library.setSort(SortField::name, false); } },
        { "editRating", [](Fixture& f) { f.library.setRating(4, f.all()); } },
        { "editOrientation", [](Fixture& f) { f.library.rotate(f.all(), true); } },
        { "editGPSTrust", [](Fixture& f) { f.library.setGPSTrust(f.all(), GPSTrustChoice::dontTrust); } },
        { "editLabel", [](Fixture& f) { f.library.setLabel(LabelColor::green, f.all()); } },
        { "editCaption", [](Fixture& f) { f.library.setCaption(QStringLiteral("new"), f.all()); } },
        { "editField",
            [](Fixture& f) { f.library.setText(MetaField::title, QStringLiteral("t"), f.all()); } },
        { "editListField",
            [](Fixture& f) {
                f.library.applyListItem(MetaField::keywords, ImageLibrary::ListItemChange::add("k"), f.all());
            } },
        { "editLocationShown",
            [rome](Fixture& f) { f.library.setLocationShown(QList<ShownPlace> { rome }, f.all()); } },
        { "removeFromGrid",
            [](Fixture& f) {
                LibraryRemoval::remove(f.library, Set { f.b.id(), f.d.id() });
            } },
        { "clearGrid",
            [](Fixture& f) {
                // Read before the removal, which takes removed items out of the selection. The
                // removal call records no undo itself, so the row builds the ClearGrid action from
                // the returned records.
                const Set selection = f.library.selectedIDs;
                const auto records = LibraryRemoval::removeReturningRestorable(f.library, f.all());
                f.library.setUndo(A { A::ClearGrid { records, selection, std::nullopt } });
            } },
        { "addItems",
            [](Fixture& f) {
                const ImageAsset added = picture("e.jpg");
                f.library.assets.set(f.library.assets.get() + ImageLibrary::Items { added });
                f.library.setUndo(A { A::AddItems { { added.id() }, {} } });
            } },
        { "updateToNewFile",
            [](Fixture& f) {
                // The snapshot must come before the edit, as it is what undo returns to. setRating
                // records an action of its own, and the setUndo after it replaces that one.
                const ItemSnapshot before = LibraryRestore::snapshot(f.library, f.library.assets->at(1));
                f.library.setRating(1, { f.b.id() });
                f.library.setUndo(A { A::UpdateToNewFile { before } });
            },
            true },
        { "readChanges",
            [](Fixture& f) {
                // Both items are captured before the caption changes; the action then stands for
                // the two of them as a single step.
                const QList<ItemSnapshot> before { LibraryRestore::snapshot(
                                                       f.library, f.library.assets->at(0)),
                    LibraryRestore::snapshot(f.library, f.library.assets->at(1)) };
                f.library.setCaption(QStringLiteral("read"), { f.a.id(), f.b.id() });
                f.library.setUndo(A { A::ReadChanges { before } });
            },
            true },
        { "locateMissing",
            [](Fixture& f) {
                ImageLibrary::Items items = f.library.assets;
                const LocateRecord record { f.c.id(), f.c.path(), std::nullopt, false, true, std::nullopt,
                    QStringLiteral("/found/c.png") };
                // Keeps the ID and changes the path, so the record, which names the item by ID,
                // still finds it when the move to the new place is undone.
                items[2] = ImageAsset(f.c.id(), record.toURL, QStringLiteral("png"));
                f.library.assets.set(items);
                f.library.missingIDs.set({});
                f.library.setUndo(A { A::LocateMissing { { record } } });
            },
            true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        // Set for each row: locateMissing needs a missing item to clear and bring back, and the
        // other rows show that undo does not disturb the mark.
        f.library.missingIDs.set({ f.c.id() });
        const State before = State::of(f.library);
        row.act(f);
        const State after = State::of(f.library);
        ASSERT_NE(before, after);
        ASSERT_TRUE(f.library.undoAction.get());
        // Copied, because the undo below empties this slot and the action is compared with the
        // redo slot afterwards.
        const A action = *f.library.undoAction.get();
        expectOneSlot(f.library);

        UndoRunner::performUndo(f.library);
        EXPECT_EQ(State::of(f.library), before);
        EXPECT_FALSE(f.library.undoAction.get());
        EXPECT_EQ(f.library.redoAction.get(), action);
        expectOneSlot(f.library);
        // The undo slot is empty by now, so a second call must leave the library as it is and not
        // reach further back.
        UndoRunner::performUndo(f.library); // one step only
        EXPECT_EQ(State::of(f.library), before);

        if (row.redoRunsAgain) {
            // For these rows the inverse is the action itself and not a record of the changed
            // state. Redo would have to run the operation again, so the row ends here.
            EXPECT_EQ(f.library.redoInverseAction, action);
            continue;
        }
        // Redo applies the stored inverse, so the comparison with the state after the operation
        // shows that the inverse was taken before the undo changed anything.
        UndoRunner::performRedo(f.library);
        EXPECT_EQ(State::of(f.library), after);
        EXPECT_FALSE(f.library.redoAction.get());
        ASSERT_TRUE(f.library.undoAction.get());
        // Only the title is compared here; that the new undo action also carries the right content
        // is shown by the undo that follows.
        EXPECT_EQ(UndoWords::menuTitle(f.library.undoAction->value()), UndoWords::menuTitle(action));
        expectOneSlot(f.library);
        UndoRunner::performUndo(f.library); // and back again
        EXPECT_EQ(State::of(f.library), before);
    }
}

TEST(LibraryUndoTest, ActionsOnDiskGoToTheFileOperations)
{
    QList<A> handed;
    QList<std::optional<A>> inverses;
    UndoRunner::FileWork onDisk;
    // Stands in for the real file operations and just notes what it was handed, so no file is
    // touched and the library's slots stay as they were.
    onDisk.undo = [&](ImageLibrary&, const A& action, const std::optional<A>& inverse) {
        handed << action;
        inverses << inverse;
    };
    const QList<A> actions { A { A::MoveToTrash {} }, A { A::DragOutMove {} }, A { A::RenameFile {} },
        A { A::CrossWindowMove {} }, A { A::CrossWindowCopy {} } };
    for (const A& action : actions) {
        ImageLibrary library;
        library.setUndo(action);
        UndoRunner::performUndo(library, onDisk);
        EXPECT_EQ(library.undoAction.get(), action); // the file operations refill the slots
    }
    // Asserted, not merely expected, because the indexing below relies on five calls having been
    // noted.
    ASSERT_EQ(handed, actions);
    // Moving to the trash is passed along as its own inverse, while the two actions between
    // windows come without one.
    EXPECT_EQ(inverses[0], actions[0]);
    EXPECT_EQ(inverses[3], std::nullopt);
    EXPECT_EQ(inverses[4], std::nullopt);
}

TEST(LibraryUndoTest, SlotsHoldAnUndoOrARedoNeverBoth)
{
    Fixture f;
    // The fixture fills the library and its edit maps directly, and that does not count as a
    // recorded action.
    EXPECT_EQ(f.library.undoGeneration, 0u);
    f.library.setRating(1, { f.a.id() });
    UndoRunner::performUndo(f.library);
    ASSERT_TRUE(f.library.redoAction.get());
    // Read after the undo, so that the rise of one below belongs to the new edit alone.
    const std::uint64_t generation = f.library.undoGeneration;
    f.library.setCaption(QStringLiteral("new"), { f.a.id() }); // drops the redo
    EXPECT_FALSE(f.library.redoAction.get());
    EXPECT_FALSE(f.library.redoInverseAction);
    EXPECT_EQ(f.library.undoGeneration, generation + 1);
    // With the redo dropped this does nothing, and the caption edit stays in the undo slot, as its
    // title shows.
    UndoRunner::performRedo(f.library); // nothing to redo
    EXPECT_EQ(UndoWords::menuTitle(f.library.undoAction->value()), QStringLiteral("Undo Edit Caption"));
    f.library.clearUndo();
    EXPECT_FALSE(f.library.undoAction.get());
    // Clearing the slot is not a new action, so the counter stays where the caption edit left it.
    EXPECT_EQ(f.library.undoGeneration, generation + 1);
}

TEST(LibraryUndoTest, InversesRecordThePresentState)
{
    Fixture f;
    f.library.setRating(3, { f.c.id() });
    const A rating = *f.library.undoAction.get();
    // The inverse reads the library as it stands, so it must be made before the undo is applied.
    // Here it notes rating 3 and the pending rating mark, which is what redo needs to put back.
    const std::optional<A> inverse = EditUndo::redoInverse(f.library, rating);
    ASSERT_TRUE(inverse);
    const A::EditRating* edit = inverse->as<A::EditRating>();
    EXPECT_EQ(edit->previous.value(f.c.id()), 3);
    EXPECT_EQ(edit->previousPending.value(f.c.id()), MetaFieldSet { MetaField::rating });

    f.library.setLabel(LabelColor::red, { f.d.id() });
    const A label = *f.library.undoAction.get();
    LibraryRemoval::removeReturningRestorable(f.library, { f.d.id() });
    const std::optional<A> labelBack = EditUndo::redoInverse(f.library, label);
    const A::EditLabel* labelInverse = labelBack->as<A::EditLabel>();
    // The label lived on the removed asset, so there is no present value to record. Pending fields
    // are kept in the library by ID and outlast the removal, so they are still recorded.
    EXPECT_FALSE(labelInverse->previous.contains(f.d.id()));
    EXPECT_TRUE(labelInverse->previousPending.contains(f.d.id()));
}

TEST(LibraryUndoTest, UndoOfEditsPutsPendingFieldsBackExactly)
{
    Fixture f;
    // Item a has caption and rating pending before any edit, whereas c has nothing. Undo must tell
    // marks that were there earlier from those the edit added.
    f.library.pendingEmbedFields.set({ { f.a.id(), { MetaField::caption, MetaField::rating } } });
    f.library.setCaption(QStringLiteral("x"), { f.a.id(), f.c.id() });
    f.library.setText(MetaField::headline, QStringLiteral("h"), { f.c.id() });
    // Takes back the headline alone. Both captions stay, so c is left with just its caption mark.
    UndoRunner::performUndo(f.library);
    EXPECT_FALSE(f.library.editedTextFields->contains(MetaField::headline)); // the inner map goes too
    f.library.clearUndo();
    f.library.setCaption(std::nullopt, { f.a.id(), f.c.id() });
    UndoRunner::performUndo(f.library);
    // Clearing the captions touched a field already pending on both items. Undo returns the
    // earlier sets, caption and rating for a and caption for c; simply taking the caption mark
    // away would lose both.
    EXPECT_EQ(f.library.pendingEmbedFields->value(f.a.id()),
        MetaFieldSet({ MetaField::caption, MetaField::rating }));
    EXPECT_EQ(f.library.pendingEmbedFields->value(f.c.id()), MetaFieldSet { MetaField::caption });
}

TEST(LibraryUndoTest, UndoOfGPSTrustGivesNewStampsAndPassesOverUnreadItems)
{
    Fixture f;
    f.library.setGPSTrust({ f.a.id() }, GPSTrustChoice::dontTrust);
    // Taken after the edit. The undone metadata must carry another stamp, or something that
    // remembers this one would take the content for unchanged.
    const quint64 stamp = f.library.assets->at(0).metadataStamp();
    const std::uint64_t tiles = f.library.tileTextRevision;
    const std::uint64_t metadata = f.library.metadataRevision();
    UndoRunner::performUndo(f.library);
    EXPECT_NE(f.library.assets->at(0).metadataStamp(), stamp);
    EXPECT_EQ(f.library.tileTextRevision, tiles + 1);
    EXPECT_GT(f.library.metadataRevision(), metadata);

    const ImageAsset bare = test::unread("e.jpg");
    f.library.assets.set(f.library.assets.get() + ImageLibrary::Items { bare });
    f.library.pendingEmbedFields.set({ { bare.id(), { MetaField::label } } });
    // The item has not been read, so there is no metadata to hold the choice. It is passed over
    // entirely: no metadata is created, and its pending label mark stays although the second map
    // has no entry for it.
    EditUndo::gpsTrust(f.library, { { bare.id(), QStringLiteral("trust") } }, {});
    EXPECT_FALSE(f.library.assets->last().metadata());
    EXPECT_EQ(f.library.pendingEmbedFields->value(bare.id()), MetaFieldSet { MetaField::label });
}

TEST(LibraryUndoTest, UndoOfALabelLeavesTheMetadataRevision)
{
    Fixture f;
    f.library.setLabel(LabelColor::cyan, { f.a.id() });
    // Both counters are read after the label was set, so what is compared is the effect of the
    // undo alone. Undoing GPS trust raises them; undoing a label must not.
    const std::uint64_t tiles = f.library.tileTextRevision;
    const std::uint64_t metadata = f.library.metadataRevision();
    UndoRunner::performUndo(f.library);
    EXPECT_EQ(f.library.assets->at(0).label(), std::nullopt);
    EXPECT_EQ(f.library.tileTextRevision, tiles);
    EXPECT_EQ(f.library.metadataRevision(), metadata);
}

TEST(LibraryUndoTest, UndoOfASortKeepsItemsAddedSince)
{
    Fixture f;
    f.library.selectedIDs.set({ f.a.id() });
    f.library.anchorID.set(f.a.id());
    f.library.setSort(SortField::name, false);
    const A sort = *f.library.undoAction.get();
    const ImageAsset added = picture("0.jpg");
    f.library.assets.set(ImageLibrary::Items { added } + f.library.assets.get());
    LibraryRemoval::removeReturningRestorable(f.library, { f.a.id() });
    f.library.selectedIDs.set({});
    const int reveal = f.library.revealRequest;
    // The recorded order is a, b, c, d. Item a is gone and is skipped, so b, c, d take their old
    // sequence, and 0.jpg, which the record does not know, goes last even though it was put in at
    // the front.
    f.library.undoOrder(sort.as<A::Reorder>()->previous);
    EXPECT_EQ(test::namesOf(f.library.assets), QStringList({ "b.jpg", "c.png", "d.heic", "0.jpg" }));
    EXPECT_FALSE(f.library.sortField.get());
    // The record has a selected and anchored. That item no longer exists, so both come back empty
    // instead of pointing at nothing.
    EXPECT_TRUE(f.library.selectedIDs->isEmpty());
    EXPECT_FALSE(f.library.anchorID.get());
    EXPECT_EQ(f.library.revealRequest, reveal + 1);
}

TEST(LibraryUndoTest, SelectRevealingShowsHiddenLabelClasses)
{
    Fixture f;
    f.library.setLabel(LabelColor::red, { f.b.id() });
    f.library.hiddenLabelClasses.set({ 1, 2 });
    f.library.individuallyHiddenIDs.set({ f.c.id() });
    // The unknown ID is dropped, hence 2. Showing b needs class 1 only, so class 2 remains hidden,
    // and c loses its individual hiding.
    EXPECT_EQ(f.library.selectRevealing({ f.b.id(), f.c.id(), QUuid::createUuid() }), 2);
    EXPECT_EQ(f.library.hiddenLabelClasses.get(), QSet<int> { 2 });
    EXPECT_TRUE(f.library.individuallyHiddenIDs->isEmpty());
    EXPECT_EQ(f.library.selectedIDs.get(), Set({ f.b.id(), f.c.id() }));
    // The anchor goes to b, which stands before c in the grid.
    EXPECT_EQ(f.library.anchorID.get(), f.b.id());
    EXPECT_EQ(f.library.selectRevealing({ QUuid::createUuid() }), 0);
}

TEST(LibraryUndoTest, RedoOfAnAddPutsTheItemsBack)
{
    Fixture f;
    const ImageAsset added = picture("e.jpg");
    f.library.assets.set(f.library.assets.get() + ImageLibrary::Items { added });
    // The second ID matches no item, so the status texts below speak of 1 item and not 2.
    f.library.setUndo(A { A::AddItems { { added.id(), QUuid::createUuid() }, {} } });
    UndoRunner::performUndo(f.library);
    EXPECT_EQ(f.library.transientStatus.get(), QStringLiteral("1 added item removed from the catalog."));
    UndoRunner::performRedo(f.library);
    EXPECT_EQ(f.library.assets->last().id(), added.id());
    EXPECT_EQ(f.library.transientStatus.get(), QStringLiteral("1 item re-added."));
    // Once the item is back, the action in the undo slot holds no records of removed items, just
    // as when it was first made.
    EXPECT_TRUE(f.library.undoAction->value().as<A::AddItems>()->restorable.isEmpty());
}

// The picture an item's snapshot keeps for undo (reading its changes, a new
// file at its place) is read off the main thread when it lies in the package.
// Undo of reading the changes puts it back: before a new picture is made, by
// calling the old one's removal off; after, from the bytes read.
TEST(LibraryUndoTest, ASnapshotsPictureInThePackageIsReadOffTheMainThread)
{
    const struct {
        const char* name;
        bool newPicture;
    } cases[] = { { "undo before a new picture", false }, { "undo after a new picture", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ThumbnailStore& store = f.library.thumbnailStore;
        const QString name = ThumbnailStore::fileName(f.b.id(), ThumbnailStore::jpg());
        // The picture is known as a file in the package while its bytes are not in memory, so the
        // snapshot has to have them read.
        store.onDisk.insert(name);
        // Shared and atomic because another thread writes it, and the job holding it may still
        // exist when this round of the loop ends.
        auto readOn = std::make_shared<std::atomic<QThread*>>(nullptr);
        // Works in two steps: the call itself just returns a job, and running that job does the
        // reading. The thread is therefore noted inside the job.
        store.packageReader = [readOn](const QString&) -> ThumbnailStore::Fetch {
            return [readOn] {
                *readOn = QThread::currentThread();
                return std::optional<QByteArray>("the old picture");
            };
        };
        const ItemSnapshot before = LibraryRestore::snapshot(f.library, f.library.assets->at(1));
        ASSERT_TRUE(before.thumbnail && before.thumbnail->inPackage);
        // The read has to be finished before the old picture is removed below, and before the
        // noted thread can be checked.
        ASSERT_TRUE(test::waitUntil([&] { return before.thumbnail->inPackage->done(); }));
        // Needed beside the next check, since a null pointer also differs from the current thread
        // and would hide a read that never ran.
        EXPECT_NE(readOn->load(), nullptr);
        EXPECT_NE(readOn->load(), QThread::currentThread());

        // As reading the changes does: the old picture goes, and a new one may come.
        store.removeCached(f.b.id());
        if (c.newPicture)
            store.put("the new picture", ThumbnailStore::jpg(), f.b.id(), false);
        f.library.setUndo(A { A::ReadChanges { { before } } });
        UndoRunner::performUndo(f.library);
        EXPECT_EQ(store.cachedData(f.b.id()), QByteArray("the old picture"));
        // Called off, the package's file is the picture again and nothing is left to write.
        EXPECT_EQ(store.onDisk.contains(name), !c.newPicture);
        // With a new picture in between, the old file can no longer be kept as it was, so the
        // bytes read earlier wait among the unsaved pictures instead.
        EXPECT_EQ(store.unsaved.contains(name), c.newPicture);
    }
}

} // namespace
} // namespace vt
