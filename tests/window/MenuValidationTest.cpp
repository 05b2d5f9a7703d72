/*
 * Asks MenuValidation::decide about menu items for windows in many states, and checks both its
 * answer and what it writes into the item: enabled, checked, title and hidden. The decision draws
 * on the item's action, tag and represented object, the WindowState with the library it points to,
 * and the stored defaults. Most rules sit in one table, where each case prepares a new library and
 * window state and a single loop does the checking. The other tests cover what needs several
 * decisions on one item, a running slideshow, a window without a catalog, and the steps between
 * views.
 */
#include "window/MenuValidation.h"

#include "edits/UndoRunner.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "library/SortField.h"
#include "library/TileDetails.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace vt {
namespace {

// A library of two photos rated 3 and 4, a song and a video, in a window
// whose state each case may change.
struct Fixture {
    ImageLibrary library;
    // This is the rating in the file itself; an entry in editedRatings takes its place in the
    // cases below.
    ImageAsset a = test::picture(QStringLiteral("a.jpg"), [](ExtendedMetadata& e) { e.setRating(3); });
    ImageAsset b = test::picture(QStringLiteral("b.jpg"), [](ExtendedMetadata& e) { e.setRating(4); });
    ImageAsset song = test::readItem(QStringLiteral("/music/song.mp3"), MediaKind::audio);
    ImageAsset movie = test::readItem(QStringLiteral("/films/movie.mov"), MediaKind::video);
    // Points to the library in this same object once the constructor has run, so a Fixture must
    // not be copied: the copy's state would still point to the first one's library.
    WindowState state;

    Fixture()
    {
        library.assets.set({ a, b, song, movie });
        // What the grid shows is worked out from the assets and does not follow from setting them
        // here, so it is computed before a case looks at positions or visible items.
        library.recomputeDisplayed();
        state.library = &library;
    }
    // Replaces the whole selection, it does not add to it.
    void select(std::initializer_list<QUuid> ids) { library.selectedIDs.set(ImageLibrary::IDSet(ids)); }
};

// One row of the table: what to prepare, which item to ask about and what to expect. The fields
// with defaults come last, so a simple rule needs only the first four.
struct Case {
    const char* name;
    QString action;
    std::function<void(Fixture&)> setup;
    // Compared in every case, both as the returned answer and as the item's own field.
    bool enabled;
    // Left empty, the tick is not compared. Tick and enabled are separate results: the loupe zoom
    // panel is expected to be ticked although it is disabled.
    std::optional<bool> checked = std::nullopt;
    // Left empty, the title is not compared. Undo, redo, the map window and the loupe panel are
    // the commands whose title is checked.
    std::optional<QString> title = std::nullopt;
    // For the rating commands this is the number of stars the menu item stands for.
    int tag = 0;
    // Says which choice the item stands for, as text for sort fields, text sizes and map styles,
    // and as an integer for tile details. Some cases pass the wrong kind on purpose and expect a
    // disabled, unticked item.
    QVariant represented = {};
};

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

class MenuValidationTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    // Built from folder, so it must be declared after it: members are initialized in the order of
    // declaration. The file does not exist in the new folder, so the cases start with nothing
    // stored.
    UserDefaults defaults { folder.file(QStringLiteral("defaults.json")) };
};

TEST_F(MenuValidationTest, EveryCommandFollowsItsRule)
{
    const auto none = [](Fixture&) {};
    const auto selectA = [](Fixture& f) { f.select({ f.a.id() }); };
    // Read a row as name, action, setup, enabled, then checked, title, tag and represented object
    // where they matter. Neighbouring rows often differ in one condition, and that condition is
    // the rule being tested.
    const QList<Case> cases {
        { "remove needs a selection", s("removeFromGrid:"), none, false },
        { "remove with a selection", s("removeFromGrid:"), selectA, true },
        { "rebuild with a selection", s("rebuildItem:"), selectA, true },
        { "embed without a selection", s("embedLabelsToFiles:"), none, false },
        { "show selected needs a selection", s("showSelectedItems:"), none, false },
        { "hide selected with a selection", s("hideSelectedItems:"), selectA, true },
        { "read changes without changed files", s("readChangesFromFiles:"), selectA, false },
        { "read changes with a changed file anywhere", s("readChangesFromFiles:"),
            [](Fixture& f) {
                // Nothing is selected and only b has changed: one changed file anywhere in the
                // catalog is enough, while the case before has a selection but no changed file and
                // stays disabled.
                f.library.fileNotes.set({ { f.b.id(), FileNote::changed() } });
            },
            true },
        { "deselect all with a selection", s("deselectAllItems:"), selectA, true },
        { "deselect all while typing", s("deselectAllItems:"),
            [](Fixture& f) {
                f.select({ f.a.id() });
                // The selection is the same as in the enabled case before, so typing alone turns
                // the command off.
                f.state.textEditing = true;
            },
            false },
        { "deselect all in the media view", s("deselectAllItems:"),
            [](Fixture& f) {
                f.select({ f.a.id() });
                // Again a selection exists, and the view alone decides.
                f.library.viewMode.set(ViewMode::media);
            },
            false },
        { "copy a usable selection", s("copy:"), selectA, true },
        { "copy a missing file", s("copySelectedFiles:"),
            [](Fixture& f) {
                f.select({ f.a.id() });
                // The item is still selected and in the catalog, but with its file missing there
                // is nothing to copy.
                f.library.missingIDs.set({ f.a.id() });
            },
            false },
        { "two items of rating 3 tick 3", s("setRatingFromMenu:"),
            [](Fixture& f) {
                f.select({ f.a.id() });
                // The file of b says 4, the edit says 3 and wins. With a at 3 both items agree, so
                // the menu item with tag 3 is ticked.
                f.library.editedRatings.set({ { f.b.id(), 3 } });
                f.select({ f.a.id(), f.b.id() });
            },
            true, true, std::nullopt, 3 },
        { "ratings 3 and 4 tick nothing", s("setRatingFromMenu:"),
            [](Fixture& f) {
                // Without an edit the two stand at 3 and 4. The command stays enabled, but with no
                // shared rating the item for 3 has no tick.
                f.select({ f.a.id(), f.b.id() });
            },
            true, false, std::nullopt, 3 },
        { "an edit to 0 over a file's 4 counts as 0", s("setRatingFromMenu:"),
            [](Fixture& f) {
                // An edit of 0 is a rating like any other, not the lack of an edit; if it were
                // read as "none", the file's 4 would show through and the item for 0 would not be
                // ticked.
                f.library.editedRatings.set({ { f.b.id(), 0 } });
                f.select({ f.b.id() });
            },
            true, true, std::nullopt, 0 },
        { "a stored edit of 9 shows as 5 stars and ticks 5", s("setRatingFromMenu:"),
            [](Fixture& f) {
                // A stored value above the range is brought down to 5, so 9 ticks the item for 5
                // stars.
                f.library.editedRatings.set({ { f.b.id(), 9 } });
                f.select({ f.b.id() });
            },
            true, true, std::nullopt, 5 },
        { "rating without a selection", s("setRatingFromMenu:"), none, false, false, std::nullopt, 3 },
        { "rating under a sheet", s("setRatingFromMenu:"),
            [](Fixture& f) {
                f.select({ f.a.id() });
                // Only enabled is compared here; the tick under a sheet is left open.
                f.state.sheetAttached = true;
            },
            false, std::nullopt, std::nullopt, 3 },
        { "move to top of the first item", s("moveSelectionToTop:"), selectA, false },
        { "move to bottom of the first item", s("moveSelectionToBottom:"), selectA, true },
        { "move to bottom while typing", s("moveSelectionToBottom:"),
            [](Fixture& f) {
                f.select({ f.a.id() });
                // The item is the first of four, so moving it to the bottom is possible, as the
                // case before shows; the typing is what disables it.
                f.state.textEditing = true;
            },
            false },
        { "sort again with no earlier sort", s("sortAgain:"), none, false },
        { "sort again after a sort", s("sortAgain:"),
            [](Fixture& f) { f.library.lastSortField.set(SortField::name); }, true },
        { "sort again while scanning", s("sortAgain:"),
            [](Fixture& f) {
                f.library.lastSortField.set(SortField::name);
                // An earlier sort is there to repeat, so the scan is the reason for the refusal.
                f.library.isScanning.set(true);
            },
            false },
        { "grid view ticked in the grid", s("showGridView:"), none, true, true },
        { "list view not ticked in the grid", s("showListView:"), none, true, false },
        { "media view of another key window", s("showMediaView:"),
            [](Fixture& f) { f.state.isKeyWindow = false; }, false, false },
        { "views while a tree has the keyboard", s("showListView:"),
            [](Fixture& f) { f.state.outlineFocus = true; }, false },
        { "rotate a song alone", s("rotateClockwise:"), [](Fixture& f) { f.select({ f.song.id() }); },
            false },
        { "rotate a song and a photo", s("rotateCounterClockwise:"),
            [](Fixture& f) {
                // One item that can be turned is enough: the song alone disables the command, the
                // song with a photo does not.
                f.select({ f.song.id(), f.a.id() });
            },
            true },
        { "play a single video", s("togglePlaySelectedVideo:"),
            [](Fixture& f) { f.select({ f.movie.id() }); }, true },
        { "play a photo", s("togglePlaySelectedVideo:"), selectA, false },
        { "play video on select unticked", s("togglePlayVideoOnSelect:"), none, true, false },
        { "locate with nothing missing", s("relocateSelected:"), selectA, false },
        { "locate a missing selected item", s("relocateSelected:"),
            [](Fixture& f) {
                f.select({ f.a.id() });
                f.library.missingIDs.set({ f.a.id() });
            },
            true },
        { "reveal a usable item", s("revealSelectedInFileManager:"), selectA, true },
        { "reveal an item in the Trash", s("revealSelectedInFileManager:"),
            [](Fixture& f) {
                f.select({ f.a.id() });
                // Unlike the case before, the file lies in the Trash, and such an item does not
                // count as usable for revealing.
                f.library.fileNotes.set({ { f.a.id(), FileNote::inTrash() } });
            },
            false },
        { "rename one usable item", s("renameSelected:"), selectA, true },
        { "rename two items", s("renameSelected:"),
            [](Fixture& f) {
                // Each of the two could be renamed alone; the command takes exactly one.
                f.select({ f.a.id(), f.b.id() });
            },
            false },
        { "show everything with no filter", s("showAllItems:"), none, false },
        { "show everything with a hidden item", s("showAllItems:"),
            [](Fixture& f) { f.library.individuallyHiddenIDs.set({ f.a.id() }); }, true },
        { "show everything with a find result", s("showAllItems:"),
            [](Fixture& f) { f.library.findMatches = ImageLibrary::IDSet { f.a.id() }; }, true },
        { "show hidden with items", s("showHiddenItems:"), none, true },
        { "find always", s("showFind:"), none, true },
        { "hide find with the bar closed", s("hideFind:"), none, false },
        { "hide find with the bar open", s("hideFind:"), [](Fixture& f) { f.library.findOpen.set(true); },
            true },
        { "undo with nothing to undo", s("undoLastAction:"), none, false, std::nullopt, s("Undo") },
        { "undo after a rating", s("undoLastAction:"),
            [](Fixture& f) { f.library.setRating(5, { f.a.id() }); }, true, std::nullopt,
            s("Undo Edit Rating") },
        { "undo after a rating while typing", s("undoLastAction:"),
            [](Fixture& f) {
                f.library.setRating(5, { f.a.id() });
                // There is an edit to undo, but while typing the command is disabled and the title
                // falls back to the plain "Undo" instead of "Undo Edit Rating".
                f.state.textEditing = true;
            },
            false, std::nullopt, s("Undo") },
        { "undo under a sheet", s("undoLastAction:"),
            [](Fixture& f) {
                f.library.setRating(5, { f.a.id() });
                // Undo stays available under a sheet, while redo, in the next case, does not.
                f.state.sheetAttached = true;
            },
            true },
        { "redo under a sheet", s("redoLastAction:"),
            [](Fixture& f) {
                f.library.setRating(5, { f.a.id() });
                // Undoing first leaves something to redo, so the sheet is what disables the
                // command; its title then names no action.
                UndoRunner::performUndo(f.library);
                f.state.sheetAttached = true;
            },
            false, std::nullopt, s("Redo") },
        { "select all in the grid", s("selectAll:"), none, true },
        { "select all in the media view", s("selectAll:"),
            [](Fixture& f) { f.library.viewMode.set(ViewMode::media); }, false },
        { "sort by a field, ticked", s("sortByField:"),
            [](Fixture& f) { f.library.sortField.set(SortField::name); }, true, true, std::nullopt, 0,
            s("name") },
        { "sort by text that names no field", s("sortByField:"), none, false, false, std::nullopt, 0,
            s("noSuchField") },
        { "sort by a field while scanning", s("sortByField:"),
            [](Fixture& f) { f.library.isScanning.set(true); }, false, false, std::nullopt, 0, s("name") },
        { "invert with no sort", s("invertSortOrder:"), none, false },
        { "invert a sort", s("invertSortOrder:"),
            [](Fixture& f) { f.library.sortField.set(SortField::name); }, true },
        { "finish adding with nothing unfinished", s("finishAdding:"), none, false },
        { "files not yet added with nothing unfinished", s("showFilesNotYetAdded:"), none, false },
        { "files not yet added of an unfinished add", s("showFilesNotYetAdded:"),
            [](Fixture& f) {
                UnfinishedAdd record;
                // A record with a single source is enough to count as an unfinished add.
                record.sources << UnfinishedAdd::Source { QStringLiteral("/photos"), std::nullopt, true,
                    false };
                f.library.unfinishedAdd.set(record);
            },
            true },
        { "finish adding while scanning", s("finishAdding:"),
            [](Fixture& f) {
                UnfinishedAdd record;
                record.sources << UnfinishedAdd::Source { QStringLiteral("/photos"), std::nullopt, true,
                    false };
                f.library.unfinishedAdd.set(record);
                // The same kind of record as in the case before, so the scan is what blocks
                // finishing it.
                f.library.isScanning.set(true);
            },
            false },
        { "files that cannot be added with none", s("showFilesNotAdded:"), none, false },
        { "files that cannot be added with one", s("showFilesNotAdded:"),
            [](Fixture& f) { f.library.skippedFiles.set({ QStringLiteral("x.xyz") }); }, true },
        { "catalog-only badge shown by default", s("toggleCatalogOnlyIcon:"), none, true, true },
        { "catalog-only badge hidden", s("toggleCatalogOnlyIcon:"),
            [](Fixture& f) { f.library.tileDetails.set(TileDetails::hideCatalogOnlyBadge); }, true, false },
        { "clock badge off", s("toggleClockBadge:"),
            [](Fixture& f) { f.library.tileDetails.set(TileDetails(0)); }, true, false },
        { "clock badge on", s("toggleClockBadge:"),
            [](Fixture& f) { f.library.tileDetails.set(TileDetails::clockBadge); }, true, true },
        { "tile detail that is not an integer", s("toggleTileDetail:"), none, false, false, std::nullopt, 0,
            s("name") },
        { "a fifth text line", s("toggleTileDetail:"),
            [](Fixture& f) {
                // Four text lines are on, which is the limit. The camera line would be the fifth,
                // so it cannot be switched on.
                f.library.tileDetails.set(TileDetails::fileName | TileDetails::rating
                    | TileDetails::captureDate | TileDetails::title);
            },
            false, false, std::nullopt, 0, QVariant(qlonglong(TileDetails::camera.rawValue)) },
        { "a line that is on, with four on", s("toggleTileDetail:"),
            [](Fixture& f) {
                // Rating is one of the four. It must stay enabled at the limit, or no line could
                // be switched off to make room for another.
                f.library.tileDetails.set(TileDetails::fileName | TileDetails::rating
                    | TileDetails::captureDate | TileDetails::title);
            },
            true, true, std::nullopt, 0, QVariant(qlonglong(TileDetails::rating.rawValue)) },
        { "the location badge, with four on", s("toggleTileDetail:"),
            [](Fixture& f) {
                // The location badge is not a text line and does not count towards the four, so it
                // can still be switched on.
                f.library.tileDetails.set(TileDetails::fileName | TileDetails::rating
                    | TileDetails::captureDate | TileDetails::title);
            },
            true, false, std::nullopt, 0, QVariant(qlonglong(TileDetails::locationBadge.rawValue)) },
        { "tile text size ticked", s("setTileTextSize:"), none, true, true, std::nullopt, 0, s("small") },
        { "tile text size of a number", s("setTileTextSize:"), none, false, false, std::nullopt, 0,
            QVariant(2) },
        { "zoom in the grid", s("zoomInThumbnails:"), none, true },
        { "zoom in the media view", s("zoomOutThumbnails:"),
            [](Fixture& f) { f.library.viewMode.set(ViewMode::media); }, false },
        { "default size of an empty catalog", s("zoomDefaultThumbnails:"),
            [](Fixture& f) { f.library.assets.set({}); }, false },
        { "map window title", s("toggleMapWindow:"), [](Fixture& f) { f.state.mapShowing = true; }, true,
            std::nullopt, s("Hide Map") },
        { "map loupe unticked", s("toggleMapLoupe:"), none, true, false },
        { "reset loupe without the loupe", s("resetLoupePosition:"), none, false },
        { "loupe zoom panel ticked when unset", s("toggleLoupeZoomPanel:"), none, false, true },
        { "loupe panel without a map", s("resetLoupePanelPosition:"), none, false },
        { "collapse title without a map", s("toggleLoupePanelCollapsed:"), none, false, std::nullopt,
            s("Collapse Loupe Zoom Panel") },
        { "map style light when none stored", s("setMapStyle:"), none, true, true, std::nullopt, 0,
            s("standardLight") },
        { "map style dark when none stored", s("setMapStyle:"), none, true, false, std::nullopt, 0,
            s("standardDark") },
        { "choose folder always", s("chooseFolder:"), none, true },
        { "GPS data choice always", s("setGPSDataChoice:"), none, true },
    };
    for (const Case& c : cases) {
        // A new library and state for each case, so no selection, edit or undo step carries over.
        // The defaults are shared by all cases.
        Fixture f;
        c.setup(f);
        MenuItemState item { c.action };
        // Tag and represented object must be in place before the decision, since it reads them to
        // know which choice the item stands for.
        item.tag = c.tag;
        item.representedObject = c.represented;
        // A title no command uses, so an expected title can only come from decide.
        item.title = QStringLiteral("Item");
        // The answer is both returned and written to the item, and the two checks below hold them
        // to the same value.
        const bool enabled = MenuValidation::decide(item, f.state, defaults);
        // EXPECT lets the loop go on after a failure, and the case's name tells which row it was,
        // as the line number is the same for all.
        EXPECT_EQ(enabled, c.enabled) << c.name;
        EXPECT_EQ(item.enabled, c.enabled) << c.name;
        if (c.checked) {
            EXPECT_EQ(item.checked, *c.checked) << c.name;
        }
        if (c.title) {
            EXPECT_EQ(item.title, *c.title) << c.name;
        }
    }
}

TEST_F(MenuValidationTest, ASlideshowDisablesItsCommandsAndKeepsTheirTitles)
{
    Fixture f;
    // Leaves something to undo, so without the slideshow the item would be enabled and retitled
    // "Undo Edit Rating".
    f.library.setRating(5, { f.a.id() });
    f.select({ f.a.id() });
    f.state.slideshowRunning = true;
    MenuItemState undo { QStringLiteral("undoLastAction:"), QStringLiteral("Undo Something") };
    EXPECT_FALSE(MenuValidation::decide(undo, f.state, defaults));
    // The slideshow ends the decision before the title is written. This differs from typing, which
    // resets the title to "Undo".
    EXPECT_EQ(undo.title, QStringLiteral("Undo Something"));
    // The table above has each of these enabled for a usable selection, so the slideshow alone
    // disables them here.
    for (const char* action :
        { "showFind:", "copy:", "setRatingFromMenu:", "revealSelectedInFileManager:" }) {
        MenuItemState item { QString::fromLatin1(action) };
        EXPECT_FALSE(MenuValidation::decide(item, f.state, defaults)) << action;
    }
    // Sorting passes through its own rule; view switching fails through its predicate.
    MenuItemState sort { QStringLiteral("sortByField:") };
    // The sort rule needs the field's name; text that names no field would disable the item for
    // another reason.
    sort.representedObject = QStringLiteral("name");
    EXPECT_TRUE(MenuValidation::decide(sort, f.state, defaults));
    MenuItemState list { QStringLiteral("showListView:") };
    // The table expects the list view command to be enabled in a plain window.
    EXPECT_FALSE(MenuValidation::decide(list, f.state, defaults));
}

TEST_F(MenuValidationTest, ASortFieldShownAsAListColumnCarriesTheMark)
{
    Fixture f;
    // The column is matched to the menu item by this name, the same text as the represented object
    // below, not by the title shown.
    f.library.listColumns.set({ ListColumnSpec { QStringLiteral("name"), 200 } });
    MenuItemState shown { QStringLiteral("sortByField:"), QStringLiteral("File Name") };
    shown.representedObject = QStringLiteral("name");
    MenuValidation::decide(shown, f.state, defaults);
    // The mark goes after a tab at the end: "File Name" becomes "File Name", a tab and the mark.
    EXPECT_EQ(shown.title, QStringLiteral("File Name\t") + MenuValidation::listColumnMark);
    // Deciding again does not add a second mark.
    MenuValidation::decide(shown, f.state, defaults);
    EXPECT_EQ(shown.title, QStringLiteral("File Name\t") + MenuValidation::listColumnMark);
    // With the column gone, the next decision must take the mark off again. It gets the title
    // already marked, so it has to recognize its own addition.
    f.library.listColumns.set({});
    MenuValidation::decide(shown, f.state, defaults);
    EXPECT_EQ(shown.title, QStringLiteral("File Name"));
}

TEST_F(MenuValidationTest, TheUpToFourLineShowsOnlyWithFourLinesOn)
{
    Fixture f;
    MenuItemState line { QString() };
    // The line has no action, so the tag alone tells decide what it is.
    line.tag = MenuValidation::upToFourDetailsTag;
    MenuValidation::decide(line, f.state, defaults);
    // A new library starts with fewer than four text lines on, so the hint stays hidden.
    EXPECT_TRUE(line.hidden);
    f.library.tileDetails.set(
        TileDetails::fileName | TileDetails::rating | TileDetails::captureDate | TileDetails::title);
    // The same item is decided again, so hidden must be cleared as well as set.
    MenuValidation::decide(line, f.state, defaults);
    EXPECT_FALSE(line.hidden);
}

TEST_F(MenuValidationTest, WithoutACatalogOnlyTheLibraryFreeRowsAreEnabled)
{
    // No library is set here, so decide must manage without one.
    WindowState state;
    for (const char* action : { "selectAll:", "showFind:", "chooseFolder:", "toggleMapWindow:" }) {
        MenuItemState item { QString::fromLatin1(action) };
        EXPECT_TRUE(MenuValidation::decide(item, state, defaults)) << action;
    }
    MenuItemState sort { QStringLiteral("sortByField:") };
    sort.representedObject = QStringLiteral("name");
    // Any valid field may be chosen without a catalog, but there is no current sort to compare it
    // with, hence no tick.
    EXPECT_TRUE(MenuValidation::decide(sort, state, defaults));
    EXPECT_FALSE(sort.checked);
    // These work on a catalog's undo steps, tiles or items. Without a library the answer has to be
    // a plain no, given before anything is read from it.
    for (const char* action :
        { "undoLastAction:", "zoomInThumbnails:", "toggleClockBadge:", "showHiddenItems:" }) {
        MenuItemState item { QString::fromLatin1(action) };
        EXPECT_FALSE(MenuValidation::decide(item, state, defaults)) << action;
    }
}

TEST_F(MenuValidationTest, SwitchingViewsStopsAtEitherEnd)
{
    Fixture f;
    // A new library shows the grid, the first view. Counting it as 0, a step of -1 would land
    // before the start, while 1 and 2 land on views.
    EXPECT_FALSE(MenuValidation::canSwitchView(f.state, -1));
    EXPECT_TRUE(MenuValidation::canSwitchView(f.state, 1));
    EXPECT_TRUE(MenuValidation::canSwitchView(f.state, 2));
    f.library.viewMode.set(ViewMode::media);
    // The media view is the last: one step on leaves the range, two steps back are still within
    // it. There is no wrapping round at either end.
    EXPECT_FALSE(MenuValidation::canSwitchView(f.state, 1));
    EXPECT_TRUE(MenuValidation::canSwitchView(f.state, -2));
    // One step back from the media view is in range, so the refusal comes from the modal state
    // alone.
    f.state.appModal = true;
    EXPECT_FALSE(MenuValidation::canSwitchView(f.state, -1));
}

} // namespace
} // namespace vt
