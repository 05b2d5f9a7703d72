/*
 * Checks how pictures leave an ImageLibrary and come back: which item is selected afterwards, what
 * the undo record carries, and what is cleaned up on the way. Most tests build a small library
 * from Fixture, remove items by ID or path through LibraryRemoval, and then read the library's
 * selection, undo slot and stores. The way back runs either through LibraryRestore with the
 * recorded payload or through UndoRunner. Since the library is changed in place, each expectation
 * depends on the calls before it, and values such as the reveal count have to be read before the
 * removal.
 */
#include "library/ImageLibrary.h"

#include "edits/UndoRunner.h"
#include "library/LibraryFixtures.h"
#include "library/LibraryRemoval.h"
#include "library/LibraryRestore.h"
#include "library/SelectionAfterRemoval.h"
#include "library/UndoWords.h"
#include "support/RecordingChecks.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::namesOf;
using test::picture;
using Set = ImageLibrary::IDSet;

// Keeps its own copy of the items beside the library. Removing from the library leaves that copy
// whole, so a test can still name a removed item by its first position.
struct Fixture {
    ImageLibrary library;
    ImageLibrary::Items items;
    explicit Fixture(int n)
    {
        // With n = 3 the names are A.jpg, B.jpg and C.jpg. Larger counts run on past Z in
        // character order, so names stay distinct even for the 1003 items used further down.
        for (int i = 0; i < n; ++i)
            items << picture(QString(QChar('A' + i)) + QStringLiteral(".jpg"));
        library.assets.set(items);
    }
    // Positions refer to the starting order, not to what the library holds now. After item 1 is
    // removed, position 2 still means C.jpg.
    Set idsAt(const QList<int>& positions) const
    {
        Set ids;
        for (int p : positions)
            ids.insert(items[p].id());
        return ids;
    }
};

TEST(LibraryRemovalTest, NextSelection)
{
    const QList<QString> shown { "A", "B", "C", "D", "E" };
    struct Case {
        QSet<QString> removed;
        std::optional<QString> next;
    };
    // The pattern in these cases: take the first removed position, then the first survivor after
    // it, and failing that the nearest survivor before it. Removing B, D and E starts at B and
    // finds C; removing D and E finds nothing later and steps back to C. A removal that touches
    // nothing shown gives no next item.
    const QList<Case> cases {
        { { "C" }, "D" },
        { { "C", "D" }, "E" },
        { { "D", "E" }, "C" },
        { { "A" }, "B" },
        { { "A", "B", "C", "D", "E" }, std::nullopt },
        { { "A", "C" }, "B" },
        // Everything from the second on removed: back to the first.
        { { "B", "C", "D", "E" }, "A" },
        { { "B", "D", "E" }, "C" },
        { { "Z" }, std::nullopt },
        { {}, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionAfterRemoval::next(shown, c.removed), c.next)
            << QStringList(c.removed.values()).join(',').toStdString();
    EXPECT_EQ(SelectionAfterRemoval::next(QList<QString>(), QSet<QString> { "A" }), std::nullopt);
}

TEST(LibraryRemovalTest, RemovingTheSelectionSelectsTheNextShownItem)
{
    struct Case {
        QList<int> removed;
        std::optional<int> selected;
    };
    // Numbers are starting positions among six items. Removing 2, 3 and 5 selects 4, the first
    // survivor after 2; removing 4 and 5 has nothing later left, so it falls back to 3.
    const QList<Case> cases { { { 2, 3, 5 }, 4 }, { { 4, 5 }, 3 }, { { 1, 2, 3, 4, 5 }, 0 },
        { { 0, 1, 2, 3, 4, 5 }, std::nullopt } };
    for (const Case& c : cases) {
        Fixture f(6);
        f.library.selectedIDs.set(f.idsAt(c.removed));
        // Read before the removal because the test looks for a rise of exactly one. The rise is
        // expected even when the grid ends up empty and nothing can be selected.
        const int reveal = f.library.revealRequest;
        LibraryRemoval::removeSelected(f.library);
        EXPECT_EQ(f.library.assets->size(), 6 - c.removed.size());
        EXPECT_EQ(f.library.selectedIDs.get(), c.selected ? f.idsAt({ *c.selected }) : Set());
        EXPECT_EQ(f.library.anchorID.get(),
            c.selected ? std::optional<QUuid>(f.items[*c.selected].id()) : std::nullopt);
        EXPECT_EQ(f.library.revealRequest, reveal + 1);
        EXPECT_EQ(
            UndoWords::menuTitle(f.library.undoAction->value()), QStringLiteral("Undo Remove from Catalog"));
    }
}

TEST(LibraryRemovalTest, RemoveKeepsOtherSelectedItemsUntilTheNextSelectionIsChosen)
{
    Fixture f(4);
    f.library.selectedIDs.set(f.idsAt({ 0, 1, 2 }));
    // The anchor is put on the very item about to go, so it has to be cleared while the rest of
    // the selection stays.
    f.library.anchorID.set(f.items[1].id());
    LibraryRemoval::remove(f.library, f.idsAt({ 1 }));
    EXPECT_EQ(f.library.selectedIDs.get(), f.idsAt({ 0, 2 }));
    EXPECT_FALSE(f.library.anchorID.get());
    // The undo record describes the state before the removal: three items selected, the anchor on
    // B, and B at index 1.
    const auto* undo = f.library.undoAction->value().as<UndoableAction::RemoveFromGrid>();
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->selection, f.idsAt({ 0, 1, 2 }));
    EXPECT_EQ(undo->anchor, f.items[1].id());
    EXPECT_EQ(undo->restorables.first().index, 1);

    // Unlike remove above, this call moves the selection on. The library now holds A, C and D with
    // A and C selected; taking out C leaves D alone selected, although A is still there.
    LibraryRemoval::removeFromCatalog(f.library, f.idsAt({ 2 }), QStringLiteral("test"));
    EXPECT_EQ(f.library.selectedIDs.get(), f.idsAt({ 3 }));
}

TEST(LibraryRemovalTest, RestoreByIndexAfterItemsWereAddedAtTheStart)
{
    Fixture f(10);
    LibraryRemoval::remove(f.library, f.idsAt({ 2, 5 }));
    // Copied out of the slot and kept to the end of the test, since payload below is a pointer
    // obtained from this action.
    const UndoableAction removal = *f.library.undoAction.get();
    ImageLibrary::Items now = f.library.assets;
    now.prepend(picture("y.jpg"));
    now.prepend(picture("x.jpg"));
    f.library.assets.set(now);
    const auto* payload = removal.as<UndoableAction::RemoveFromGrid>();
    // Recorded indexes are used as plain positions in the present list, lowest first. The list is
    // x, y, A, B, D, E and so on; C goes in at 2 and then F at 5, giving x, y, C, A, B, F, D, E.
    // The old neighbours play no part.
    LibraryRestore::restore(f.library, payload->restorables, payload->selection, payload->anchor);
    EXPECT_EQ(f.library.assets->at(2).id(), f.items[2].id());
    EXPECT_EQ(f.library.assets->at(5).id(), f.items[5].id());
    EXPECT_EQ(f.library.assets->size(), 12);
    EXPECT_EQ(f.library.selectedIDs.get(), f.idsAt({ 2, 5 }));
    // The fixture never set a selection or an anchor, yet the restored items end up selected and
    // the first of them becomes the anchor.
    EXPECT_EQ(f.library.anchorID.get(), f.items[2].id());

    // Items already there are selected, not inserted again; an index past the end appends.
    LibraryRestore::restore(f.library, payload->restorables, {}, std::nullopt);
    EXPECT_EQ(f.library.assets->size(), 12);
    const ImageAsset far = picture("far.jpg");
    LibraryRestore::restore(f.library, { RestorableAsset { far, 99, std::nullopt } }, {}, std::nullopt);
    EXPECT_EQ(f.library.assets->last().id(), far.id());
}

TEST(LibraryRemovalTest, RestoredItemsHiddenByTheLabelFilterAreNotSelected)
{
    Fixture f(3);
    f.library.setLabel(LabelColor::red, f.idsAt({ 1 }));
    LibraryRemoval::remove(f.library, f.idsAt({ 1 }));
    // Class 1 is the one the red label belongs to. The filter is set after the removal, so undo
    // returns an item that is hidden from the moment it is back; it must regain its place without
    // being selected.
    f.library.hiddenLabelClasses.set({ 1 });
    UndoRunner::performUndo(f.library);
    EXPECT_EQ(f.library.assets->at(1).id(), f.items[1].id());
    EXPECT_TRUE(f.library.selectedIDs->isEmpty());
}

TEST(LibraryRemovalTest, UndoBringsBackEditsAndOnlyUnrecoverablePictures)
{
    Fixture f(3);
    // Gives each picture its own bytes, such as pic-/photos/A.jpg, so that the comparison after
    // the undo shows which picture came back and that it is unchanged.
    for (const ImageAsset& item : f.items)
        f.library.thumbnailStore.store(
            ThumbnailStore::fileName(item.id(), "jpg"), QByteArray("pic-") + item.path().toUtf8());
    f.library.thumbnailStore.provisionalIDs.insert(f.items[0].id());
    f.library.setCaption(QStringLiteral("edited"), f.idsAt({ 0 }));
    // A is missing, so its picture could not be made again from the file, while B is merely in the
    // cloud and counts as reachable. That difference decides whose picture the removal record
    // keeps.
    f.library.missingIDs.set(f.idsAt({ 0 }));
    f.library.fileNotes.set({ { f.items[1].id(), FileNote::cloudOnly() } });
    test::RecordingChecks checks;
    f.library.setFileChecks(&checks);

    LibraryRemoval::remove(f.library, f.idsAt({ 0, 1 }));
    EXPECT_FALSE(f.library.thumbnailStore.hasCached(f.items[0].id()));
    // The cached bytes go at once, while the deletion of the picture's file is noted as still to
    // be saved.
    EXPECT_TRUE(
        f.library.thumbnailStore.unsavedDeletes.contains(ThumbnailStore::fileName(f.items[0].id(), "jpg")));
    // Looked at before performUndo, which empties the undo slot these records come from.
    const auto& records = f.library.undoAction->value().as<UndoableAction::RemoveFromGrid>()->restorables;
    ASSERT_EQ(records.size(), 2);
    ASSERT_TRUE(records[0].thumbnail);
    EXPECT_TRUE(records[0].thumbnail->provisional);
    EXPECT_FALSE(records[1].thumbnail);
    EXPECT_TRUE(f.library.editedCaptions->contains(f.items[0].id())); // edits stay

    UndoRunner::performUndo(f.library);
    EXPECT_EQ(namesOf(f.library.assets), QStringList({ "A.jpg", "B.jpg", "C.jpg" }));
    // The caption edit was never purged by the removal, so its mark as still to be embedded is
    // there for the returning item.
    EXPECT_EQ(f.library.pendingEmbedFields->value(f.items[0].id()), MetaFieldSet { MetaField::caption });
    EXPECT_EQ(f.library.thumbnailStore.cachedData(f.items[0].id()), QByteArray("pic-/photos/A.jpg"));
    // The provisional mark travels with the picture in the record; without it the restored picture
    // would pass for a final one.
    EXPECT_TRUE(f.library.thumbnailStore.provisionalIDs.contains(f.items[0].id()));
    EXPECT_FALSE(f.library.thumbnailStore.hasCached(f.items[1].id()));
    // Undo asks for one file check covering both items together, not one per item.
    ASSERT_EQ(checks.calls.size(), 1);
    EXPECT_EQ(checks.calls.first().only, f.idsAt({ 0, 1 }));
    EXPECT_EQ(checks.calls.first().mode, NetworkCheckRule::Mode::always);
}

TEST(LibraryRemovalTest, RemovingThePlayingItemStopsPlayback)
{
    Fixture f(2);
    f.library.gridPlayingID.set(f.items[0].id());
    f.library.pendingDragOutMoveIDs = f.idsAt({ 0, 1 });
    // An empty set and an ID the library does not hold both give an empty result and change
    // nothing.
    EXPECT_TRUE(LibraryRemoval::removeReturningRestorable(f.library, {}).isEmpty());
    EXPECT_TRUE(LibraryRemoval::removeReturningRestorable(f.library, { QUuid::createUuid() }).isEmpty());
    EXPECT_EQ(f.library.assets->size(), 2);
    // This call returns the records and leaves the undo slot alone, so a caller that wants the
    // removal to be undoable has to record it. It still clears the playing item and takes the
    // removed ID out of the pending drag.
    const auto records = LibraryRemoval::removeReturningRestorable(f.library, f.idsAt({ 0 }));
    EXPECT_EQ(records.size(), 1);
    EXPECT_FALSE(f.library.gridPlayingID.get());
    EXPECT_EQ(f.library.pendingDragOutMoveIDs, f.idsAt({ 1 }));
    EXPECT_FALSE(f.library.undoAction.get());
}

TEST(LibraryRemovalTest, ByPathExactlyAndByCanonicalPath)
{
    Fixture f(2);
    const QString doubled = QStringLiteral("/photos//A.jpg");
    // The overload taking paths compares them as plain strings. The doubled slash therefore
    // matches nothing, even though it leads to the same place as A's path.
    LibraryRemoval::remove(f.library, QSet<QString> { doubled });
    EXPECT_EQ(f.library.assets->size(), 2);
    // Here paths are brought to a common form first, so the doubled slash finds A and the dot
    // segment finds B. A path that belongs to no item adds nothing to the result.
    EXPECT_EQ(LibraryRemoval::idsOfPaths(
                  f.library, { doubled, QStringLiteral("/photos/./B.jpg"), QStringLiteral("/nowhere") }),
        f.idsAt({ 0, 1 }));
    LibraryRemoval::remove(f.library, QSet<QString> { QStringLiteral("/photos/A.jpg") });
    EXPECT_EQ(namesOf(f.library.assets), QStringList { "B.jpg" });
    EXPECT_FALSE(f.library.undoAction.get());
}

TEST(LibraryRemovalTest, PurgingEditStateDropsEmptyFieldMaps)
{
    Fixture f(2);
    f.library.setText(MetaField::title, QStringLiteral("t"), f.idsAt({ 0 }));
    f.library.setText(MetaField::city, QStringLiteral("c"), f.idsAt({ 0, 1 }));
    f.library.setLabel(LabelColor::red, f.idsAt({ 0 }));
    // Title was edited on item 0 alone, so its inner map runs empty and the title key must go as
    // well. City still has item 1 and stays.
    LibraryRemoval::purgeEditState(f.library, f.idsAt({ 0 }));
    EXPECT_FALSE(f.library.editedTextFields->contains(MetaField::title));
    EXPECT_EQ(f.library.editedTextFields->value(MetaField::city).keys(), QList<QUuid> { f.items[1].id() });
    EXPECT_FALSE(f.library.pendingEmbedFields->contains(f.items[0].id()));
    // The label sits on the asset itself and not in the edit maps, so purging does not reach it.
    EXPECT_EQ(f.library.assets->at(0).label(), LabelColor::red);
}

TEST(LibraryRemovalTest, UsableCheckIsASnapshot)
{
    Fixture f(3);
    f.library.fileNotes.set(
        { { f.items[1].id(), FileNote::offline("Backup") }, { f.items[2].id(), FileNote::cloudOnly() } });
    // The returned check answers from the state at this moment. Item 0 is marked missing
    // afterwards and still passes, whereas a check made after that refuses it. An offline item is
    // refused and a cloud-only one passes.
    const auto usable = LibraryRemoval::usableCheck(f.library);
    f.library.missingIDs.set(f.idsAt({ 0 }));
    EXPECT_TRUE(usable(f.items[0].id()));
    EXPECT_FALSE(usable(f.items[1].id()));
    EXPECT_TRUE(usable(f.items[2].id()));
    EXPECT_FALSE(LibraryRemoval::usableCheck(f.library)(f.items[0].id()));
}

TEST(LibraryRemovalTest, StatusTextsOfCatalogOnlyRemovalAndUndoOfAnAdd)
{
    // The grouping in "1,000" follows the default locale, so the text would differ between
    // machines without this.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // One item for the singular text, 1000 for the grouped number, and two for the removal of
    // added items.
    Fixture f(1003);
    LibraryRemoval::removeCatalogOnly(f.library, f.idsAt({ 0 }));
    EXPECT_EQ(f.library.transientStatus.get(),
        QStringLiteral("Removed from the catalog only: the file could not be reached (Ctrl+Z to undo)"));
    QList<int> many;
    for (int i = 1; i < 1001; ++i)
        many << i;
    EXPECT_EQ(LibraryRemoval::removeCatalogOnly(f.library, f.idsAt(many)).size(), 1000);
    EXPECT_EQ(f.library.transientStatus.get(),
        QStringLiteral(
            "1,000 items removed from the catalog only: their files could not be reached (Ctrl+Z to undo)"));
    // The records are handed back to the caller, and nothing is put in the undo slot here.
    EXPECT_FALSE(f.library.undoAction.get());

    // Three IDs are passed, but item 0 left earlier, so the status counts the 2 that were really
    // removed.
    LibraryRemoval::removeAdded(f.library, { f.items[1001].id(), f.items[1002].id(), f.items[0].id() });
    EXPECT_EQ(f.library.transientStatus.get(), QStringLiteral("2 added items removed from the catalog."));
    // The default locale belongs to the whole process, so the tests that run later would otherwise
    // format numbers the English way.
    QLocale::setDefault(QLocale::system());
}

TEST(LibraryRemovalTest, RemovingAReplacedItemIsUndoable)
{
    Fixture f(3);
    f.library.changedIDs.set(f.idsAt({ 1 }));
    LibraryRemoval::removeChangedTile(f.library, f.items[1].id());
    EXPECT_TRUE(f.library.changedIDs->isEmpty());
    EXPECT_EQ(namesOf(f.library.assets), QStringList({ "A.jpg", "C.jpg" }));
    // Nothing was selected before, yet C, the item after the removed B, becomes the selection, as
    // with an ordinary removal.
    EXPECT_EQ(f.library.selectedIDs.get(), f.idsAt({ 2 }));
    EXPECT_TRUE(f.library.undoAction->value().as<UndoableAction::RemoveFromGrid>());
}

} // namespace
} // namespace vt
