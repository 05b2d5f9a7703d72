/*
 * Drives an ImageLibrary through its published values and commands and compares the result with
 * what a listener or view would get: the displayed list, revision counters, selection, status line
 * and signals. Most tests follow one path: assign a catalog through assets, change a filter,
 * selection or setting, then read the cached displayed list or a counter. Work that the library
 * puts off to the event loop is awaited with waitUntil, and time is supplied through library.clock
 * where a test depends on it. The preference tests share one UserDefaults object, so they clear
 * their keys to stay independent of each other.
 */
#include "library/ImageLibrary.h"

#include "library/GridAudioPrefs.h"
#include "library/LibraryFilter.h"
#include "library/LibraryFixtures.h"
#include "library/LibraryViewSettings.h"
#include "library/UndoWords.h"
#include "library/UnreadDetailsOff.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace vt {
namespace {

using test::namesOf;
using test::picture;
using test::waitUntil;
using Items = ImageLibrary::Items;

// Keeps the order of the names, which the tests depend on when they address items by index.
Items named(const QStringList& names)
{
    Items items;
    for (const QString& name : names)
        items << picture(name);
    return items;
}

// Follows the two revision counters over three assignments: the assets revision goes 1, 2, 3,
// while the metadata revision stops at 2 because the third assignment is marked as touching labels
// alone.
TEST(ImageLibraryTest, ItemsPipelineRunsOnEveryAssignment)
{
    ImageLibrary library;
    int announced = 0;
    int told = 0;
    Subscription whole = library.objectWillChange.add([&] { ++announced; });
    // Skipping the current value leaves the initial list out of the count, so told ends at exactly
    // one per assignment.
    Subscription items
        = library.assets.subscribe([&](const Items&) { ++told; }, Published<Items>::Start::skipCurrentValue);

    // Assigning an empty list over an empty catalog still moves both revisions to 1, but does not
    // count as having had items.
    library.assets.set({});
    EXPECT_EQ(library.assetsRevision(), 1u);
    EXPECT_EQ(library.metadataRevision(), 1u);
    EXPECT_FALSE(library.hasEverHadItems());

    library.assets.set(named({ "a.jpg", "b.jpg" }));
    EXPECT_TRUE(library.hasEverHadItems());
    EXPECT_EQ(library.cachedDisplayedAssets().size(), 2);

    // Reassigning the same list still tells everyone and runs the pipeline.
    library.labelOnlyWrite = true;
    // The flag has to be up during the assignment itself, since that is when the pipeline runs and
    // decides whether the metadata revision moves.
    library.assets.set(library.assets.get());
    library.labelOnlyWrite = false;
    EXPECT_EQ(library.assetsRevision(), 3u);
    EXPECT_EQ(library.metadataRevision(), 2u);
    EXPECT_EQ(told, 3);
    // Just a lower bound: three assignments must announce at least three times, and further
    // announcements are allowed.
    EXPECT_GE(announced, 3);

    // The mark is a latch: emptying the catalog afterwards does not take it back.
    library.assets.set({});
    EXPECT_TRUE(library.hasEverHadItems());
}

// Restarting is put off to the event loop, so three assignments made before the loop runs collapse
// into one restart that sees the last root, /c.
TEST(ImageLibraryTest, AccessRootAssignmentsInOneTurnRestartWatchingOnce)
{
    ImageLibrary library;
    int restarts = 0;
    QObject::connect(&library, &ImageLibrary::watchFoldersChanged, [&] { ++restarts; });
    library.setAccessRoots({ AccessRoot { {}, QStringLiteral("/a") } });
    library.setAccessRoots({ AccessRoot { {}, QStringLiteral("/b") } });
    library.setAccessRoots({ AccessRoot { {}, QStringLiteral("/c") } });
    EXPECT_TRUE(waitUntil([&] { return restarts == 1; }));
    // Gives a second queued restart the chance to arrive. Without this turn of the loop the next
    // check would only repeat the wait above.
    QCoreApplication::processEvents();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(library.accessRoots().first().path, QStringLiteral("/c"));
}

// The count is of fields, not of items: two waiting fields on one catalog item give 2, while three
// fields under an id the catalog does not hold give 0.
TEST(ImageLibraryTest, PendingChangesCountOnlyItemsInTheCatalog)
{
    ImageLibrary library;
    const Items items = named({ "a.jpg" });
    library.assets.set(items);
    library.pendingEmbedFields.set(
        { { QUuid::createUuid(), { MetaField::title, MetaField::city, MetaField::rating } } });
    EXPECT_EQ(library.pendingChangeCount(), 0);
    EXPECT_FALSE(library.hasPendingEmbeds());
    library.pendingEmbedFields.set({ { items[0].id(), { MetaField::title, MetaField::city } } });
    EXPECT_EQ(library.pendingChangeCount(), 2);
    EXPECT_TRUE(library.hasPendingEmbeds());
}

// Going from not scanning to scanning clears the finished count, opens a phase record at the
// current uptime and sets the stage to finding. Setting true while already true must do none of
// this.
TEST(ImageLibraryTest, ScanTransitions)
{
    ImageLibrary library;
    double now = 10;
    // The lambda reads the local by reference, so assigning now later moves the library's clock
    // without installing a new one.
    library.clock.uptime = [&] { return now; };
    library.finishedCount.set(FinishedCount { 3, 3, false });
    library.isScanning.set(true);
    EXPECT_FALSE(library.finishedCount.get());
    // A new add's phases begin with finding.
    ASSERT_TRUE(library.phaseRecord);
    EXPECT_EQ(library.phaseRecord->start, 10);
    EXPECT_EQ(library.addStage.get(), AddStage::finding);
    // Time moves on and a new finished count is set so that a wrongly repeated start would show:
    // it would clear the count and move the record's start from 10 to 20.
    now = 20;
    library.finishedCount.set(FinishedCount { 1, 1, true });
    library.isScanning.set(true); // no change: nothing happens
    EXPECT_TRUE(library.finishedCount.get());
    EXPECT_EQ(library.phaseRecord->start, 10);
}

// Shared catalog for the label filter tests. Hidden classes and individually hidden ids are two
// separate filters, and an item is shown when neither of them covers it.
class LabelFilterTest : public ::testing::Test {
protected:
    LabelFilterTest()
    {
        // The tests rely on this order: index 0 has no label and belongs to class 0, index 1 is
        // red, and indexes 2 and 3 are blue, which is class 3.
        items = { picture("none.jpg"), picture("red.jpg", {}, LabelColor::red),
            picture("blue1.jpg", {}, LabelColor::blue), picture("blue2.jpg", {}, LabelColor::blue) };
        library.assets.set(items);
    }
    // Reads the cached list without recomputing it, so a filter change that failed to refresh the
    // cache would show up here.
    QStringList shown() const { return namesOf(library.cachedDisplayedAssets()); }

    ImageLibrary library;
    Items items;
};

TEST_F(LabelFilterTest, NothingHiddenShowsEverything)
{
    EXPECT_EQ(shown().size(), 4);
    // Most of these classes have no item in the catalog, and they must read as on too.
    for (int c = 0; c <= 9; ++c)
        EXPECT_EQ(LibraryFilter::swatchState(library, c), LibraryFilter::SwatchState::on);
    EXPECT_FALSE(LibraryFilter::isActive(library));
}

TEST_F(LabelFilterTest, HiddenClassesAndItemsAndMixedSwatches)
{
    // Compared relative to this starting value, because the fixture's own set-up may already have
    // moved the counter.
    const int revision = library.filterRevision;
    library.individuallyHiddenIDs.set({ items[2].id() });
    EXPECT_EQ(shown(), (QStringList { "none.jpg", "red.jpg", "blue2.jpg" }));
    EXPECT_EQ(LibraryFilter::swatchState(library, 3), LibraryFilter::SwatchState::mixed);
    EXPECT_EQ(library.filterRevision, revision + 1);

    library.individuallyHiddenIDs.set(library.individuallyHiddenIDs.get()); // equal: nothing
    EXPECT_EQ(library.filterRevision, revision + 1);

    // Hidden class with a hidden item: neither shown nor mixed.
    library.hiddenLabelClasses.set({ 3 });
    EXPECT_EQ(LibraryFilter::swatchState(library, 3), LibraryFilter::SwatchState::off);
    EXPECT_EQ(shown(), (QStringList { "none.jpg", "red.jpg" }));

    // Showing the class again also shows its individually hidden items.
    LibraryFilter::toggleSwatch(library, 3);
    EXPECT_EQ(shown().size(), 4);
    EXPECT_TRUE(library.individuallyHiddenIDs->isEmpty());
}

// Solo works on the classes and leaves individually hidden ids alone, so red.jpg stays away
// through both solo steps. Toggling a class back on differs, as it does bring its hidden items
// back.
TEST_F(LabelFilterTest, SoloAndTheSoloAgain)
{
    library.individuallyHiddenIDs.set({ items[1].id() });
    LibraryFilter::soloSwatch(library, 3);
    EXPECT_EQ(shown(), (QStringList { "blue1.jpg", "blue2.jpg" }));
    LibraryFilter::soloSwatch(library, 3); // already alone: every class back, hidden items stay hidden
    EXPECT_TRUE(library.hiddenLabelClasses->isEmpty());
    EXPECT_EQ(shown(), (QStringList { "none.jpg", "blue1.jpg", "blue2.jpg" }));

    // Soloing a class when every class is hidden shows that class.
    library.hiddenLabelClasses.set(ImageLibrary::allSwatchClasses());
    LibraryFilter::soloSwatch(library, 0);
    EXPECT_EQ(shown(), (QStringList { "none.jpg" }));
}

TEST_F(LabelFilterTest, FilterCommandsAndTheSelection)
{
    // The selection decides what the commands below keep or hide, and the anchor is set as well to
    // see that it goes together with the selection.
    library.selectedIDs.set({ items[0].id(), items[1].id() });
    library.anchorID.set(items[1].id());
    LibraryFilter::showSelected(library);
    EXPECT_EQ(shown(), (QStringList { "none.jpg", "red.jpg" }));
    LibraryFilter::showSelected(library); // every shown item selected: nothing changes
    EXPECT_EQ(shown().size(), 2);

    // Swaps the two halves: the blue items that were hidden are shown and the two shown before are
    // hidden. The selected items are no longer visible, so the selection and its anchor are
    // dropped.
    LibraryFilter::showHidden(library);
    EXPECT_EQ(shown(), (QStringList { "blue1.jpg", "blue2.jpg" }));
    EXPECT_TRUE(library.selectedIDs->isEmpty());
    EXPECT_FALSE(library.anchorID.get());

    // All four items have to be back first, so that hiding the one selected item leaves three.
    LibraryFilter::showAll(library);
    library.selectedIDs.set({ items[3].id() });
    library.anchorID.set(items[3].id());
    LibraryFilter::hideSelected(library);
    EXPECT_TRUE(library.selectedIDs->isEmpty());
    EXPECT_FALSE(library.anchorID.get());
    EXPECT_EQ(shown().size(), 3);
}

// The find narrows what the label filter leaves, unless its scope is the whole catalog. With blue
// hidden, the first scope counts 2 items and shows none.jpg; the second counts 4 and also reaches
// blue1.jpg.
TEST_F(LabelFilterTest, FindScopeReachesHiddenItemsOnlyOverTheWholeCatalog)
{
    library.hiddenLabelClasses.set({ 3 });
    // One match is hidden by the label filter and one is not, so the two scopes give different
    // lists. The ids are in reverse order to show that the display follows the catalog.
    library.findMatches = ImageLibrary::IDSet { items[2].id(), items[0].id() };
    library.recomputeDisplayed();
    EXPECT_EQ(shown(), (QStringList { "none.jpg" }));
    EXPECT_EQ(library.findScopeCount, 2);
    library.findScope.set(ImageLibrary::FindScope::wholeCatalog);
    library.recomputeDisplayed();
    EXPECT_EQ(shown(), (QStringList { "none.jpg", "blue1.jpg" }));
    EXPECT_EQ(library.findScopeCount, 4);

    // Deselecting an item the find kept only because it was selected drops it.
    library.findKeep = { items[1].id() };
    library.selectedIDs.set({ items[1].id() });
    library.recomputeDisplayed();
    // The two matches plus red.jpg, which matches nothing and is shown because it is in findKeep
    // and selected.
    EXPECT_EQ(shown().size(), 3);
    int applied = 0;
    // Recomputing is left to this listener. Counting the calls shows that one deselection asks for
    // exactly one new display.
    QObject::connect(&library, &ImageLibrary::findDisplayWanted, [&] {
        ++applied;
        library.recomputeDisplayed();
    });
    library.selectedIDs.set({});
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(shown(), (QStringList { "none.jpg", "blue1.jpg" }));
}

// Making a new item visible must not bring back old items of the same label. The red class is
// opened for the new item, and the old red item is hidden by its id instead, so the filter looks
// the same for everything that was there before.
TEST(LabelFilterRevealTest, NewItemsStayVisibleUnderALabelFilter)
{
    ImageLibrary library;
    auto item = [](const QString& path, std::optional<LabelColor> label) {
        ImageAsset made(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
        made.setLabel(label);
        return made;
    };
    const ImageAsset oldRed = item("/p/a.jpg", LabelColor::red);
    const ImageAsset newRed = item("/p/b.jpg", LabelColor::red);
    const ImageAsset plain = item("/p/c.jpg", std::nullopt);
    library.assets.set({ oldRed, newRed, plain });
    // Asks the library for the class number, so the test does not depend on how red is numbered.
    const int red = ImageLibrary::labelClass(oldRed);
    // Class 0 is hidden too, and must stay so: no added item belongs to it, so the unlabelled item
    // remains out of sight.
    library.hiddenLabelClasses.set({ red, 0 });
    library.revealNewlyAddedUnderFilter({ newRed.id() });
    EXPECT_EQ(library.hiddenLabelClasses.get(), QSet<int> { 0 });
    EXPECT_EQ(library.individuallyHiddenIDs.get(), QSet<QUuid> { oldRed.id() });
}

// Shared catalog of four unlabelled items for the selection, move and playback tests.
class SelectionTest : public ::testing::Test {
protected:
    SelectionTest()
    {
        items = named({ "A", "B", "C", "D" });
        library.assets.set(items);
    }
    // Gives the catalog order, including hidden items, and not the order of the shown list.
    QStringList order() const { return namesOf(library.assets.get()); }
    ImageLibrary library;
    Items items;
};

// Separates what counts as the user's own action from what does not. Selecting all with nothing
// shown and landing a selection leave userInteractedSinceLoad false; a Select All that selects
// something sets it.
TEST_F(SelectionTest, SelectionCommands)
{
    library.individuallyHiddenIDs.set({ items[0].id(), items[1].id(), items[2].id(), items[3].id() });
    library.selectedIDs.set({});
    library.selectAll(); // nothing shown
    EXPECT_TRUE(library.selectedIDs->isEmpty());
    EXPECT_FALSE(library.userInteractedSinceLoad);
    library.individuallyHiddenIDs.set({});

    // Requests are counted from here. Deselecting with nothing selected adds none, landing adds
    // one, and the later Select All and Deselect All together add one more.
    const int reveal = library.revealRequest;
    library.deselectAll();
    EXPECT_EQ(library.revealRequest, reveal);

    library.landSelection(items[2].id());
    EXPECT_FALSE(library.userInteractedSinceLoad);
    EXPECT_EQ(library.revealRequest, reveal + 1);

    library.selectAll();
    EXPECT_TRUE(library.userInteractedSinceLoad);
    EXPECT_EQ(library.selectedIDs->size(), 4);
    EXPECT_EQ(library.anchorID.get(), items[0].id());
    library.deselectAll();
    EXPECT_EQ(library.revealRequest, reveal + 2);

    // The set is filled with D before B, yet the paths come out in catalog order.
    library.selectedIDs.set({ items[3].id(), items[1].id() });
    EXPECT_EQ(library.selectedURLs(), (QStringList { "/photos/B", "/photos/D" }));
}

// Each change of the selection hands the Open With menus its first file and
// one file of each of the first 21 types met in catalog order; an equal or an
// empty selection hands nothing.
TEST_F(SelectionTest, OpenWithIsWarmedWithOneFilePerTypeOfTheSelection)
{
    // Sixty items of thirty types, two files for each type, so the limit of 21 types is exceeded
    // and the second file of a type can be seen to be left out.
    Items many;
    // QString::arg fills both places marked %1 with the same number, giving a0.t0, b0.t0, a1.t1
    // and so on.
    for (int i = 0; i < 30; ++i)
        many << picture(QStringLiteral("a%1.t%1").arg(i)) << picture(QStringLiteral("b%1.t%1").arg(i));
    library.assets.set(many);
    QList<QStringList> asked;
    QObject::connect(
        &library, &ImageLibrary::openWithWanted, [&asked](const QStringList& paths) { asked << paths; });

    QSet<QUuid> all;
    for (const ImageAsset& asset : std::as_const(many))
        all.insert(asset.id());
    library.selectedIDs.set(all);
    // The first file leads the list and is repeated as the file of its own type, so 22 paths are
    // expected with a0.t0 twice.
    QStringList expected { "/photos/a0.t0" };
    for (int i = 0; i < 21; ++i)
        expected << QStringLiteral("/photos/a%1.t%1").arg(i);
    // Has to stop the test on failure, because first() on an empty list is not allowed.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), expected);

    library.selectedIDs.set(all);
    library.selectedIDs.set({});
    EXPECT_EQ(asked.size(), 1);
    // Index 5 is b2.t2 and index 3 is b1.t1. Catalog order puts b1.t1 first, so it appears as the
    // first file and again for its type.
    library.selectedIDs.set({ many[5].id(), many[3].id() });
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.last(), (QStringList { "/photos/b1.t1", "/photos/b1.t1", "/photos/b2.t2" }));
}

// Select All is known to hold every shown item only while neither the
// selection nor the shown list changed since; any change leaves the callers to
// walk the items.
TEST_F(SelectionTest, SelectAllIsKnownUntilTheSelectionOrTheShownListChanges)
{
    // Fetches the list anew at each call, so each check is made against the shown list of that
    // moment.
    const auto shown = [&] { return library.cachedDisplayedAssets(); };
    EXPECT_FALSE(library.selection.selectsAllOf(shown()));
    library.selectAll();
    EXPECT_TRUE(library.selection.selectsAllOf(shown()));
    // Equal items in a list of their own are not the shown list.
    const Items equal(shown().cbegin(), shown().cend());
    EXPECT_FALSE(library.selection.selectsAllOf(equal));

    // A selection coming from the grid ends the known state just as a direct assignment would;
    // here it holds three of the four items.
    library.syncSelectionFromGrid({ items[0].id(), items[1].id(), items[2].id() }, items[0].id());
    EXPECT_FALSE(library.selection.selectsAllOf(shown()));
    library.selectAll();
    // Changing the set in place through modify has to be noticed as well, not just assigning a new
    // one.
    library.selectedIDs.modify([&](ImageLibrary::IDSet& ids) { ids.remove(items[3].id()); });
    EXPECT_FALSE(library.selection.selectsAllOf(shown()));

    // The same items assigned again make a new shown list.
    library.selectAll();
    library.assets.set(library.assets.get());
    EXPECT_FALSE(library.selection.selectsAllOf(shown()));
    library.selectAll();
    library.individuallyHiddenIDs.set({ items[1].id() });
    EXPECT_FALSE(library.selection.selectsAllOf(shown()));
    library.selectAll();
    EXPECT_TRUE(library.selection.selectsAllOf(shown()));
    // Select All takes the shown items alone, so the hidden B is not among the selected.
    EXPECT_EQ(library.selectedIDs->size(), 3);

    // A shown list made while the selection is told is not the one selected from.
    library.individuallyHiddenIDs.set({});
    // The subscriber runs inside selectAll and replaces the shown list before that call returns.
    // The answer must then be false even though the same items are shown and selected.
    const Subscription remake
        = library.selectedIDs.subscribe([&](const ImageLibrary::IDSet&) { library.recomputeDisplayed(); },
            Published<ImageLibrary::IDSet>::Start::skipCurrentValue);
    library.selectAll();
    EXPECT_FALSE(library.selection.selectsAllOf(shown()));
}

// Each call reveals at once, and a burst of calls shares a single later reveal: three calls give
// three requests immediately and a fourth after settling, not six.
TEST_F(SelectionTest, KeepInViewRevealsAgainAfterItSettles)
{
    library.selectSingle(items[0].id());
    // Read after selectSingle, so that a reveal asked for by the selection itself is not counted.
    const int start = library.revealRequest;
    library.keepSelectionInView();
    library.keepSelectionInView();
    library.keepSelectionInView();
    EXPECT_EQ(library.revealRequest, start + 3);
    EXPECT_TRUE(waitUntil([&] { return library.revealRequest == start + 4; }));
    // Nothing more is to come.
    EXPECT_FALSE(library.selection.keepInViewPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(library.revealRequest, start + 4);
}

// The target is a gap in the order before the move. Moving row 0 to 2 puts A in front of C and
// gives B, A, C, D; target 4 is the end of the list. Rows outside the list, such as 7 and -1, are
// ignored.
TEST_F(SelectionTest, ManualMovesTable)
{
    const struct {
        QList<int> rows;
        int target;
        QStringList result;
    } cases[] = {
        { { 0 }, 2, { "B", "A", "C", "D" } },
        { { 3 }, 0, { "D", "A", "B", "C" } },
        { { 1, 2 }, 4, { "A", "D", "B", "C" } },
        { { 7, -1 }, 0, { "A", "B", "C", "D" } },
    };
    for (const auto& c : cases) {
        // Each case starts from the original order, since the previous move changed the catalog.
        library.assets.set(items);
        library.moveRows(c.rows, c.target);
        EXPECT_EQ(order(), c.result);
    }
}

// Whether a move is recorded depends on the sort as well as the order. Dropping A on its own place
// does nothing in manual order, but under a sort the same drop fixes the order by hand, so it ends
// the sort and can be undone.
TEST_F(SelectionTest, MovesRecordUndoAndEndTheSort)
{
    library.undoAction.set(std::nullopt);
    library.moveRows({ 0 }, 1); // back onto its own place in manual order
    EXPECT_FALSE(library.undoAction.get());

    library.sortField.set(SortField::name);
    library.moveRows({ 0 }, 1);
    // Stops here if there is no action, because the next lines dereference it.
    ASSERT_TRUE(library.undoAction.get());
    EXPECT_EQ(UndoWords::menuTitle(*library.undoAction.get()), QStringLiteral("Undo Move"));
    EXPECT_EQ(UndoWords::redoMenuTitle(*library.undoAction.get()), QStringLiteral("Redo Move"));
    // The active sort is cleared while the last used field is remembered separately.
    EXPECT_FALSE(library.sortField.get());
    EXPECT_EQ(library.lastSortField.get(), SortField::name);
}

// absoluteIndex turns a row of the shown list into an index of the catalog. With B and D shown,
// rows 0 and 1 give 1 and 3, and row 2, one past the last, gives 4, the end of the catalog.
TEST_F(SelectionTest, DisplayedRowsAndEdges)
{
    library.individuallyHiddenIDs.set({ items[0].id(), items[2].id() }); // shown: B, D
    EXPECT_EQ(library.absoluteIndex(0), 1);
    EXPECT_EQ(library.absoluteIndex(1), 3);
    EXPECT_EQ(library.absoluteIndex(2), 4);
    library.individuallyHiddenIDs.set({});

    // True already before the test has selected anything. The argument picks the edge: true for
    // the start of the list, false for the end.
    EXPECT_TRUE(library.selectionIsAtEdge(true));
    library.selectedIDs.set({ items[0].id(), items[1].id() });
    EXPECT_TRUE(library.selectionIsAtEdge(true));
    EXPECT_FALSE(library.selectionIsAtEdge(false));
    // A and C have B between them, so the selection is not at the start although its first item
    // is.
    library.selectedIDs.set({ items[0].id(), items[2].id() });
    EXPECT_FALSE(library.selectionIsAtEdge(true));
    // The moved items keep their order among themselves: A and C go behind B and D.
    library.moveSelectedToEdge(false);
    EXPECT_EQ(order(), (QStringList { "B", "D", "A", "C" }));
    EXPECT_TRUE(library.selectionIsAtEdge(false));
}

// Toggling starts a video, stops the one playing, or starts it again once it has ended. A video
// known to be unplayable is never started, while one whose details are unread is taken as
// playable.
TEST_F(SelectionTest, GridPlayback)
{
    Items media { picture("clip.mov", {}, std::nullopt, MediaKind::video),
        picture(
            "broken.mov", [](ExtendedMetadata& m) { m.setVideoPlayable(false); }, std::nullopt,
            MediaKind::video),
        test::unread("unread.mov") };
    library.assets.set(media);
    library.toggleGridPlaying(media[1].id());
    EXPECT_FALSE(library.gridPlayingID.get());
    EXPECT_TRUE(library.videoCanPlay(media[2].id()));

    library.toggleGridPlaying(media[0].id());
    EXPECT_EQ(library.gridPlayingID.get(), media[0].id());
    library.toggleGridPlaying(media[0].id());
    EXPECT_FALSE(library.gridPlayingID.get());

    library.toggleGridPlaying(media[0].id());
    library.gridPlaybackEnded = true;
    // Ended: plays again instead of stopping, and the player is told while the
    // end is still marked, so that it starts from the beginning.
    bool toldEnded = false;
    // The end mark is sampled inside the notification, as its value after the toggle returns would
    // not tell what a player saw when it was told.
    const auto told = library.gridPlayingID.subscribe(
        [&](const std::optional<QUuid>&) { toldEnded = library.gridPlaybackEnded; },
        Published<std::optional<QUuid>>::Start::skipCurrentValue);
    library.toggleGridPlaying(media[0].id());
    EXPECT_EQ(library.gridPlayingID.get(), media[0].id());
    EXPECT_TRUE(toldEnded);

    // Removing the playing item from the catalog must not leave its id behind as the playing one.
    library.stopGridPlaybackIfRemoving({ media[0].id() });
    EXPECT_FALSE(library.gridPlayingID.get());
}

// The upper bound of a thumbnail is 1024 whatever the text size, but the lower bound grows with
// the text: 120 for large and 150 for extra large, while small text allows 80.
TEST(ViewSettingsTest, ThumbnailZoomAndBounds)
{
    ImageLibrary library;
    LibraryViewSettings::setTileTextSize(library, TileTextSize::small);
    const struct {
        double from;
        bool zoomIn;
        double to;
    } steps[] = { { 300, true, 344 }, { 1024, true, 1024 }, { 1000, true, 1024 }, { 100, false, 96 },
        { 96, false, 80 } };
    for (const auto& s : steps) {
        // Written directly to the published value, so each step starts from exactly the size in
        // the table.
        library.thumbnailSize.set(s.from);
        s.zoomIn ? LibraryViewSettings::zoomInThumbnails(library)
                 : LibraryViewSettings::zoomOutThumbnails(library);
        EXPECT_EQ(library.thumbnailSize, s.to) << s.from;
    }
    LibraryViewSettings::setTileTextSize(library, TileTextSize::extraLarge);
    library.thumbnailSize.set(192);
    LibraryViewSettings::zoomOutThumbnails(library);
    EXPECT_EQ(library.thumbnailSize, 154);
    // A full step down from 154 would pass the lower bound for extra large text, so the size stops
    // at 150.
    LibraryViewSettings::zoomOutThumbnails(library);
    EXPECT_EQ(library.thumbnailSize, 150);

    LibraryViewSettings::setThumbnailSize(library, 2000);
    EXPECT_EQ(library.thumbnailSize, 1024);
    LibraryViewSettings::setTileTextSize(library, TileTextSize::large);
    LibraryViewSettings::setThumbnailSize(library, 10);
    EXPECT_EQ(library.thumbnailSize, 120);
    // NaN compares false with both bounds, so a plain comparison would let it through; the size
    // has to stay a usable number.
    LibraryViewSettings::setThumbnailSize(library, std::nan(""));
    EXPECT_EQ(library.thumbnailSize, 120);

    LibraryViewSettings::setTileTextSize(library, TileTextSize::small);
    LibraryViewSettings::setThumbnailSize(library, 96);
    // Larger text raises a size that is now too small, from 96 to 150. Going back to small text
    // does not undo this, because 150 is within its bounds too.
    LibraryViewSettings::setTileTextSize(library, TileTextSize::extraLarge);
    EXPECT_EQ(library.thumbnailSize, 150);
    LibraryViewSettings::setTileTextSize(library, TileTextSize::small);
    EXPECT_EQ(library.thumbnailSize, 150);
}

TEST(ViewSettingsTest, ListSizeTileDetailsColumnsAndInfoPane)
{
    ImageLibrary library;
    int published = 0;
    Subscription s = library.listSize.subscribe(
        [&](const ListSize&) { ++published; }, Published<ListSize>::Start::skipCurrentValue);
    // The list starts at its smallest size, so a step down changes nothing and must not publish.
    // The step up from large further on is the same case at the other end, leaving one publication
    // in all.
    LibraryViewSettings::stepDownListSize(library);
    EXPECT_EQ(published, 0);
    LibraryViewSettings::setListSize(library, ListSize::large);
    LibraryViewSettings::stepUpListSize(library);
    EXPECT_EQ(published, 1);

    // Four details are on, which is the limit for the next toggle: camera is refused as a fifth,
    // yet the location badge is still accepted, and a detail that is on can be switched off.
    library.tileDetails.set(TileDetails::fileName.united(TileDetails::rating)
                                .united(TileDetails::captureDate)
                                .united(TileDetails::title));
    LibraryViewSettings::toggleTileDetail(library, TileDetails::camera);
    EXPECT_FALSE(library.tileDetails->contains(TileDetails::camera));
    LibraryViewSettings::toggleTileDetail(library, TileDetails::locationBadge);
    EXPECT_TRUE(library.tileDetails->contains(TileDetails::locationBadge));
    LibraryViewSettings::toggleTileDetail(library, TileDetails::title);
    EXPECT_FALSE(library.tileDetails->contains(TileDetails::title));

    const QList<ListColumnSpec> before = library.listColumns.get();
    // An id that names no column leaves the list as it was.
    LibraryViewSettings::toggleColumn(library, QStringLiteral("no-such-column"));
    EXPECT_EQ(library.listColumns.get(), before);
    ASSERT_FALSE(before.isEmpty());
    const ListColumnSpec first = before.first();
    // A column switched off and on again returns at the end and not at its old place, and the
    // number of columns is unchanged.
    LibraryViewSettings::toggleColumn(library, first.id);
    LibraryViewSettings::toggleColumn(library, first.id);
    EXPECT_EQ(library.listColumns->last().id, first.id);
    EXPECT_EQ(library.listColumns->size(), before.size());

    // A width below the minimum is raised to 272 instead of being refused.
    LibraryViewSettings::setInfoPaneWidth(library, 100);
    EXPECT_EQ(library.infoPaneWidth, 272);
    const QSet<QString> sections = library.infoPaneExpandedSections.get();
    ASSERT_FALSE(sections.isEmpty());
    // Which section this is does not matter, as a QSet has no fixed order; it merely has to be
    // expanded at the start.
    const QString title = *sections.begin();
    LibraryViewSettings::toggleInfoPaneSection(library, title);
    EXPECT_FALSE(library.infoPaneExpandedSections->contains(title));
    LibraryViewSettings::toggleInfoPaneSection(library, title);
    EXPECT_EQ(library.infoPaneExpandedSections.get(), sections);
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(GridAudioTest, FreshInstallationPlaysMutedAtFullVolumeAndChangesPersist)
{
    // The library reads the shared defaults; the test scripts point them at a private folder.
    UserDefaults& defaults = UserDefaults::shared();
    // Registered values serve as the fallback for keys with nothing stored. Removing both keys
    // below makes the library read these, as on a first start.
    defaults.registerDefaults(GridAudioPrefs::registrationDefaults());
    defaults.remove(QStringLiteral("VT.grid.volume"));
    defaults.remove(QStringLiteral("VT.grid.muted"));
    ImageLibrary library;
    EXPECT_EQ(library.gridVolume.get(), 1.0f);
    EXPECT_TRUE(library.gridMuted);

    // Setting either value writes it to the defaults at once, with no separate save.
    library.gridVolume.set(0.25f);
    library.gridMuted.set(false);
    EXPECT_FLOAT_EQ(defaults.floatValue(QStringLiteral("VT.grid.volume")), 0.25f);
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("VT.grid.muted")));
    // A second library made now picks up the stored volume, which shows that the value is read
    // back and not just written.
    ImageLibrary other;
    EXPECT_FLOAT_EQ(other.gridVolume.get(), 0.25f);
    // The defaults outlive this test, so the keys are removed again for the tests that follow.
    defaults.remove(QStringLiteral("VT.grid.volume"));
    defaults.remove(QStringLiteral("VT.grid.muted"));
}

} // namespace
} // namespace vt

namespace vt {
namespace {

// Two signals with different rates: thumbnailsChanged is sent once per burst, and objectWillChange
// goes along with it only when 2 seconds have passed since the last time.
TEST(PictureRefreshTest, BurstsAreCoalescedAndWholeLibraryAnnouncementsLimited)
{
    ImageLibrary library;
    // The start time is arbitrary; what matters is that it stands still until the test moves it,
    // so the limit is checked to the millisecond.
    QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    library.clock.now = [&now] { return now; };
    int sends = 0;
    int announcements = 0;
    Subscription a = library.thumbnailsChanged.add([&] { ++sends; });
    Subscription b = library.objectWillChange.add([&] { ++announcements; });
    // All hundred notes are made before the event loop runs, so they end in one send.
    for (int i = 0; i < 100; ++i)
        library.notePictureMade();
    ASSERT_TRUE(test::waitUntil([&] { return sends == 1; }));
    EXPECT_EQ(announcements, 1);

    now = now.addMSecs(1999);
    library.notePictureMade();
    ASSERT_TRUE(test::waitUntil([&] { return sends == 2; }));
    EXPECT_EQ(announcements, 1); // within 2 s of the last announcement

    // Brings the distance to exactly 2000 ms after the first announcement, which is enough: the
    // limit includes its end point.
    now = now.addMSecs(1);
    library.notePictureMade();
    ASSERT_TRUE(test::waitUntil([&] { return sends == 3; }));
    EXPECT_EQ(announcements, 2); // 2 s on

    // Sends before it returns, so no wait is needed, and ignores the limit: no time has passed
    // since the last announcement.
    library.announcePicturesNow();
    EXPECT_EQ(sends, 4);
    EXPECT_EQ(announcements, 3);
}

// A note about the Trash or an absent drive is put in the status line with the file's name. Items
// listed as missing or changed are not explained this way, and neither are usable items or unknown
// ids; for these the call returns false.
TEST(ImageLibraryTest, UnusableItemIsExplainedInTheStatusLine)
{
    ImageLibrary library;
    const ImageAsset trashed(QUuid::createUuid(), "/photos/beach.jpg", "jpg");
    const ImageAsset offline(QUuid::createUuid(), "/media/ann/Travel/hill.jpg", "jpg");
    const ImageAsset missing(QUuid::createUuid(), "/photos/gone.jpg", "jpg");
    const ImageAsset replaced(QUuid::createUuid(), "/photos/other.jpg", "jpg");
    const ImageAsset fine(QUuid::createUuid(), "/photos/fine.jpg", "jpg");
    library.assets.set({ trashed, offline, missing, replaced, fine });
    // The missing item has a note as well, to show that being listed in missingIDs outweighs it.
    library.fileNotes.set({ { trashed.id(), FileNote::inTrash() },
        { offline.id(), FileNote::offline("Travel") }, { missing.id(), FileNote::inTrash() } });
    library.missingIDs.set({ missing.id() });
    library.changedIDs.set({ replaced.id() });

    EXPECT_TRUE(library.explainUnusableQuietly(trashed.id()));
    EXPECT_EQ(library.transientStatus.get(), QStringLiteral("In the Trash (beach.jpg)"));
    EXPECT_EQ(library.transientIDs, ImageLibrary::IDSet { trashed.id() });
    EXPECT_TRUE(library.explainUnusableQuietly(offline.id()));
    EXPECT_EQ(library.transientStatus.get(), QStringLiteral("Drive not connected: Travel (hill.jpg)"));

    // An unchanged generation shows that the four refused calls did not touch the status line,
    // which a comparison of the text alone could not prove.
    const auto before = library.statusGeneration();
    EXPECT_FALSE(library.explainUnusableQuietly(missing.id()));
    EXPECT_FALSE(library.explainUnusableQuietly(replaced.id()));
    EXPECT_FALSE(library.explainUnusableQuietly(fine.id()));
    EXPECT_FALSE(library.explainUnusableQuietly(QUuid::createUuid()));
    EXPECT_EQ(library.statusGeneration(), before);
}

} // namespace
} // namespace vt

namespace vt {
namespace {

// A find or sort over items whose reading was stopped asks for the alert,
// unless the catalog turned it off after the last Reset Warnings.
TEST(UnreadAlertRequestTest, TheCatalogsBoxHoldsUntilALaterReset)
{
    UserDefaults& defaults = UserDefaults::shared();
    const QString key = QString::fromLatin1(UnreadDetailsOff::resetAtKey);
    const QDateTime offAt(QDate(2026, 5, 1), QTime(10, 0), QTimeZone::utc());
    // The catalog's choice holds only when it was made strictly after the reset. A reset 60
    // seconds earlier leaves the alert off; one at the same moment or 60 seconds later brings it
    // back.
    const struct {
        std::optional<QDateTime> offAt;
        std::optional<QDateTime> resetAt;
        bool asks;
    } cases[] = {
        { std::nullopt, std::nullopt, true },
        { offAt, std::nullopt, false },
        { offAt, offAt.addSecs(-60), false },
        { offAt, offAt, true },
        { offAt, offAt.addSecs(60), true },
    };
    for (const auto& c : cases) {
        // The key is shared by all cases, so one without a reset has to remove what the case
        // before it stored.
        if (c.resetAt)
            defaults.set(key, PlistDate::fromDateTime(*c.resetAt));
        else
            defaults.remove(key);
        // A new library for each case starts the request count at 0, so 1 means that this find
        // asked.
        ImageLibrary library;
        ImageAsset item = test::picture(QStringLiteral("a.jpg"));
        // The record is a copy, so the change takes effect once it is set back on the item.
        std::optional<AssetMetadata> record = item.metadata();
        record->detailsPending = true;
        item.setMetadata(record);
        library.assets.set({ item });
        // The item's details are pending and its reading is marked as stopped, which is the state
        // the alert is about.
        library.stoppedIDs.insert(item.id());
        // The time is kept as seconds since the epoch, so the milliseconds are divided as a
        // floating-point number to keep their fraction.
        if (c.offAt)
            library.unreadAlertOffAt = double(c.offAt->toMSecsSinceEpoch()) / 1000.0;
        library.noteFindOrSort(QStringLiteral("Find"));
        EXPECT_EQ(library.unreadAlertRequest.get(), c.asks ? 1 : 0)
            << (c.resetAt ? c.resetAt->toString(Qt::ISODate).toStdString() : "no reset");
    }
    // Leaves no reset time behind in the shared defaults for later tests.
    defaults.remove(key);
}

} // namespace
} // namespace vt
