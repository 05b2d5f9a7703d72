#include "window/ui/CatalogWindowController.h"

#include "CatalogWindowFixture.h"
#include "catalog/CatalogWork.h"
#include "content/WindowFit.h"
#include "content/ui/ContentView.h"
#include "infopane/ui/InfoPane.h"
#include "infopane/ui/InfoPaneTextField.h"
#include "infopane/ui/ListEditBlock.h"
#include "library/LibraryRemoval.h"
#include "library/SortField.h"
#include "map/MapPrefs.h"
#include "map/ui/LoupeSliderPanel.h"
#include "map/ui/LoupeView.h"
#include "map/ui/MapContainerView.h"
#include "map/ui/MapWindowController.h"
#include "platform/UserDefaults.h"
#include "window/ui/CatalogContent.h"

#include "app/ui/StatusMessageClearing.h"
#include "find/ui/FindBar.h"
#include "grid/ui/CollectionGridView.h"
#include "grid/ui/GridVideoController.h"
#include "library/ViewMode.h"
#include "list/ui/KeyTableView.h"
#include "list/ui/ListView.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QTreeView>

namespace vt {
namespace {

class CatalogWindowControllerTest : public windowtest::CatalogWindowFixture { };

TEST_F(CatalogWindowControllerTest, CtrlZTakesBackARatingChosenFromTheMenu)
{
    EXPECT_FALSE(validated(QStringLiteral("undoLastAction:")).enabled);
    library().selectedIDs.set({ a.id() });
    press(Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(library().editedRatings->value(a.id()), 3);
    const MenuItemState undo = validated(QStringLiteral("undoLastAction:"));
    EXPECT_TRUE(undo.enabled);
    EXPECT_EQ(undo.title, QStringLiteral("Undo Edit Rating"));

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(library().editedRatings->contains(a.id()));
    EXPECT_EQ(library().effectiveRating(test::itemOf(library(), a.id())), 1);
    EXPECT_TRUE(validated(QStringLiteral("redoLastAction:")).enabled);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(library().editedRatings->value(a.id()), 3);
}

// Keywords typed one after another in the info pane, then Edit > Undo with the
// add row's box open and empty: the box holds nothing typed, so the keys and
// the menu reach the catalog's Undo as from the grid; typing there has its own.
TEST_F(CatalogWindowControllerTest, UndoWithTheEmptyKeywordBoxOpenTakesBackTheLastKeyword)
{
    const CatalogContent content = CatalogContent::make(library(), catalog.work().pictures());
    window->setContentView(content.view);
    library().selectedIDs.set({ a.id() });
    content.pane->refreshNow();
    ListEditBlock* block = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        block = content.pane->findChild<ListEditBlock*>(QStringLiteral("listEditor:keywords"));
        return block && block->promptWidget() && block->promptWidget()->isVisible();
    }));
    const auto boxOpen = [&] {
        return test::waitUntil(
            [&] { return block->addEditing() && block->editorField() && block->editorField()->hasFocus(); });
    };
    const auto keywords
        = [&] { return library().editedListFields->value(MetaField::keywords).value(a.id()); };
    const auto shownRows = [&] {
        QStringList shown;
        for (const ListEditBlock::ListRow& row : block->rows())
            shown << row.value;
        return shown;
    };

    // lake, Return: lake is stored and the add row highlighted; Return opens the box again.
    QTest::mouseClick(block->promptWidget(), Qt::LeftButton);
    ASSERT_TRUE(boxOpen());
    QTest::keyClicks(block->editorField(), QStringLiteral("lake"));
    QTest::keyClick(block->editorField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil(
        [&] { return block->selectedRowID() == block->addRowID() && block->navProxy()->hasFocus(); }));
    QTest::keyClick(block->navProxy(), Qt::Key_Return);
    ASSERT_TRUE(boxOpen());
    EXPECT_EQ(block->editorField()->text(), QString());
    EXPECT_EQ(keywords(), QStringList { QStringLiteral("lake") });
    EXPECT_EQ(shownRows(), QStringList { QStringLiteral("lake") });

    // Ctrl+Z takes lake back; the rows follow and the box stays open for typing.
    const MenuItemState undo = validated(QStringLiteral("undoLastAction:"));
    EXPECT_TRUE(undo.enabled);
    EXPECT_NE(undo.title, QStringLiteral("Undo"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(keywords().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return shownRows().isEmpty(); }));
    ASSERT_TRUE(boxOpen());
    // Redo by the keys, Undo by the menu item.
    EXPECT_TRUE(validated(QStringLiteral("redoLastAction:")).enabled);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(keywords(), QStringList { QStringLiteral("lake") });
    ASSERT_TRUE(validated(QStringLiteral("undoLastAction:")).enabled);
    bar->item(QStringLiteral("undoLastAction:"))->trigger();
    EXPECT_TRUE(keywords().isEmpty());
    ASSERT_TRUE(boxOpen());

    // Typed text is the box's own: Ctrl+Z takes the typing back, not a keyword.
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(keywords(), QStringList { QStringLiteral("lake") });
    QTest::keyClicks(block->editorField(), QStringLiteral("m"));
    EXPECT_FALSE(validated(QStringLiteral("undoLastAction:")).enabled);
    // Emptied again by Backspace, it still has its typing to undo.
    QTest::keyClick(block->editorField(), Qt::Key_Backspace);
    EXPECT_FALSE(validated(QStringLiteral("undoLastAction:")).enabled);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(block->editorField()->text(), QStringLiteral("m"));
    EXPECT_EQ(keywords(), QStringList { QStringLiteral("lake") });
}

// Keywords typed in the window one after another, each ended by Return: every
// one is kept, whether the keys come as fast as they can or as a display
// server hands them over, each reaching the focused widget before the work the
// previous key queued is done (after a Return the highlight asks for the focus
// on the next turn; the letter that opens the box comes first, and the box
// keeps the focus and the letters after it).
TEST_F(CatalogWindowControllerTest, KeywordsTypedWithReturnBetweenThemAreAllKept)
{
    const auto fast = [this](int code, const QString& text) {
        QTest::keyClick(window->windowHandle(), Qt::Key(code), Qt::NoModifier);
        Q_UNUSED(text);
    };
    const auto aheadOfQueuedWork = [](int code, const QString& text) {
        for (const QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease }) {
            QKeyEvent event(type, code, Qt::NoModifier, text);
            if (QWidget* focused = QApplication::focusWidget())
                QApplication::sendEvent(focused, &event);
        }
        QCoreApplication::processEvents();
    };
    const struct {
        const char* name;
        std::function<void(int code, const QString& text)> key;
        ImageAsset item;
    } cases[] = { { "as fast as they come", fast, a }, { "ahead of the queued work", aheadOfQueuedWork, b } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CatalogContent content = CatalogContent::make(library(), catalog.work().pictures());
        window->setContentView(content.view);
        library().selectedIDs.set({ c.item.id() });
        content.pane->refreshNow();
        ListEditBlock* block = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            block = content.pane->findChild<ListEditBlock*>(QStringLiteral("listEditor:keywords"));
            return block && block->promptWidget() && block->promptWidget()->isVisible();
        }));
        QTest::mouseClick(block->promptWidget(), Qt::LeftButton);
        ASSERT_TRUE(
            test::waitUntil([&] { return block->editorField() && block->editorField()->hasFocus(); }));
        for (const QChar ch : QStringLiteral("lake\nmist\nriver\n")) {
            if (ch == u'\n')
                c.key(Qt::Key_Return, QStringLiteral("\r"));
            else
                c.key(Qt::Key_A + (ch.toLatin1() - 'a'), QString(ch));
        }
        const auto keywords
            = [&] { return library().editedListFields->value(MetaField::keywords).value(c.item.id()); };
        EXPECT_TRUE(test::waitUntil([&] { return keywords().size() == 3; }))
            << keywords().join(u',').toStdString();
        EXPECT_EQ(keywords(), QStringList({ "lake", "mist", "river" }));
    }
}

// A keyword highlighted in the info pane is what Ctrl+C and Edit > Copy copy,
// and Ctrl+X cuts; with nothing highlighted Copy is the files' again.
TEST_F(CatalogWindowControllerTest, CopyWithAKeywordHighlightedCopiesTheKeyword)
{
    library().applyListItem(
        MetaField::keywords, ImageLibrary::ListItemChange::add(QStringLiteral("lake\nmist")), { a.id() });
    const CatalogContent content = CatalogContent::make(library(), catalog.work().pictures());
    window->setContentView(content.view);
    library().selectedIDs.set({ a.id() });
    content.pane->refreshNow();
    ListEditBlock* block = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        block = content.pane->findChild<ListEditBlock*>(QStringLiteral("listEditor:keywords"));
        return block && block->rows().size() == 2 && block->rowWidget(QStringLiteral("mist"));
    }));
    QLabel* mist = block->rowWidget(QStringLiteral("mist"))->findChild<QLabel*>();
    ASSERT_TRUE(mist);
    QTest::mouseClick(mist, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return block->highlightedValue() == QStringLiteral("mist"); }));
    ASSERT_TRUE(block->navProxy()->hasFocus());

    QApplication::clipboard()->setText(QStringLiteral("before"));
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("mist"));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(validated(QStringLiteral("copy:")).enabled);
    bar->item(QStringLiteral("copy:"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("mist"));
    // Copy only copies.
    EXPECT_EQ(block->rows().size(), 2);

    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("mist"));
    EXPECT_TRUE(test::waitUntil([&] {
        return library().editedListFields->value(MetaField::keywords).value(a.id())
            == QStringList { QStringLiteral("lake") };
    }));
}

// Tab from the grid goes on to the info pane's fields, with the find bar open
// too; it no longer skips them for the search field.
TEST_F(CatalogWindowControllerTest, TabFromTheGridReachesTheInfoPanesFields)
{
    const CatalogContent content = CatalogContent::make(library(), catalog.work().pictures());
    window->setContentView(content.view);
    library().selectedIDs.set({ a.id() });
    content.pane->refreshNow();
    const auto inPane = [&] {
        QWidget* focused = QApplication::focusWidget();
        return focused && focused->property("vtPaneField").toBool() && content.pane->isAncestorOf(focused);
    };
    content.view->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return content.grid->isVisible(); }));
    for (const bool findOpen : { false, true }) {
        SCOPED_TRACE(findOpen ? "find bar open" : "find bar closed");
        content.grid->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(test::waitUntil([&] { return content.grid->hasFocus(); }));
        press(Qt::Key_Tab, Qt::NoModifier);
        EXPECT_TRUE(test::waitUntil(inPane));
        if (!findOpen) {
            press(Qt::Key_F, Qt::ControlModifier);
            ASSERT_TRUE(test::waitUntil([&] { return content.findBar->isVisible(); }));
        }
    }
}

// Tab from the list, shown with Ctrl+2, goes on to the info pane's fields as
// it does from the grid, and Shift+Tab from there back to the list, with the
// find bar open too: the pane's fields go by the window's order.
TEST_F(CatalogWindowControllerTest, TabFromTheListReachesTheInfoPanesFields)
{
    // A catalog with a folder: the list shows its items.
    library().hasChosenFolder = true;
    const CatalogContent content = CatalogContent::make(library(), catalog.work().pictures());
    window->setContentView(content.view);
    library().selectedIDs.set({ a.id() });
    content.pane->refreshNow();
    content.view->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return content.grid->isVisible(); }));
    content.grid->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(library().viewMode.get(), ViewMode::list);
    content.view->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return content.list->isVisible(); }));
    auto* table = content.list->findChild<KeyTableView*>();
    ASSERT_TRUE(table);
    const auto inPane = [&] {
        QWidget* focused = QApplication::focusWidget();
        return focused && focused->property("vtPaneField").toBool() && content.pane->isAncestorOf(focused);
    };
    for (const bool findOpen : { false, true }) {
        SCOPED_TRACE(findOpen ? "find bar open" : "find bar closed");
        table->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(test::waitUntil([&] { return table->hasFocus(); }));
        press(Qt::Key_Tab, Qt::NoModifier);
        EXPECT_TRUE(test::waitUntil(inPane));
        // And back to the list, not to the search field before it.
        press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(test::waitUntil([&] { return table->hasFocus(); }));
        if (!findOpen) {
            press(Qt::Key_F, Qt::ControlModifier);
            ASSERT_TRUE(test::waitUntil([&] { return content.findBar->isVisible(); }));
        }
    }
}

// Play / Pause of a grid video that has ended plays it from its start at the
// first press.
TEST_F(CatalogWindowControllerTest, PlayPauseOfAnEndedGridVideoPlaysItAgainAtOnce)
{
    const QString ffmpeg = test::findTool(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString movie = folder.file(QStringLiteral("clip.mp4"));
    QProcess make;
    make.start(ffmpeg,
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc=duration=1:size=160x120:rate=25"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), movie });
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    const ImageAsset clip(
        QUuid::createUuid(), movie, QStringLiteral("mp4"), std::nullopt, std::nullopt, MediaKind::video);
    library().assets.set({ clip, a });
    library().recomputeDisplayed();
    const CatalogContent content = CatalogContent::make(library(), catalog.work().pictures());
    window->setContentView(content.view);
    library().viewMode.set(ViewMode::thumbnails);
    library().selectedIDs.set({ clip.id() });
    content.grid->setFocus(Qt::OtherFocusReason);
    GridVideoController& video = content.grid->videoController();

    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(library().gridPlayingID.get(), clip.id());
    if (!test::waitUntil([&] { return video.framesShown() > 2; }))
        GTEST_SKIP() << "no video frames in this environment";
    ASSERT_TRUE(test::waitUntil([&] { return library().gridPlaybackEnded; }));
    EXPECT_FALSE(video.isPlaying());

    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(library().gridPlayingID.get(), clip.id());
    EXPECT_FALSE(library().gridPlaybackEnded);
    EXPECT_TRUE(test::waitUntil([&] { return video.isPlaying() && video.framesShown() > 2; }));
    // A press while it plays pauses it, as before.
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(library().gridPlayingID.get(), std::nullopt);
}

// "1/1 rebuilt" and "2/2 embedded" go with the next key as the action
// message beside them does, instead of staying on.
TEST_F(CatalogWindowControllerTest, TheFinishedCountGoesWithTheNextKey)
{
    StatusMessageClearing::install();
    for (const bool rebuilt : { true, false }) {
        library().finishedCount.set(FinishedCount { 2, 2, rebuilt });
        library().flashStatus(QStringLiteral("Done"), std::nullopt);
        press(Qt::Key_Down, Qt::NoModifier);
        EXPECT_FALSE(library().finishedCount.get());
        EXPECT_FALSE(library().transientStatus.get());
    }
}

TEST_F(CatalogWindowControllerTest, SelectAllSortAndViewCommandsReachTheLibrary)
{
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(library().selectedIDs.get(), (ImageLibrary::IDSet { a.id(), b.id(), c.id() }));

    QAction* byName = itemWithData(QStringLiteral("sortByField:"), QStringLiteral("name"));
    ASSERT_TRUE(byName);
    EXPECT_TRUE(bar->validateItem(byName).enabled);
    bar->activate(byName);
    EXPECT_EQ(library().sortField.get(), SortField::name);
    EXPECT_TRUE(bar->validateItem(byName).checked);
    EXPECT_TRUE(validated(QStringLiteral("invertSortOrder:")).enabled);
    const bool ascending = library().sortAscending.get();
    router.send(QStringLiteral("invertSortOrder:"));
    EXPECT_NE(library().sortAscending.get(), ascending);

    // Switching to the media view keeps the first selected shown item only.
    press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(library().viewMode.get(), ViewMode::media);
    EXPECT_EQ(library().selectedIDs->size(), 1);
    EXPECT_FALSE(validated(QStringLiteral("selectAll:")).enabled);
    press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(library().viewMode.get(), ViewMode::media);
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(library().viewMode.get(), ViewMode::list);
}

TEST_F(CatalogWindowControllerTest, TheWindowsListShowsTheLibrarysSelection)
{
    auto* list = window->findChild<QTreeView*>();
    ASSERT_TRUE(list);
    const auto shownNames = [&] {
        QStringList names;
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            names << index.data().toString();
        names.sort();
        return names;
    };
    struct Case {
        ImageLibrary::IDSet ids;
        QStringList names;
    };
    const Case cases[] = {
        { { a.id(), b.id(), c.id() }, { "a.jpg", "b.png", "c.cr2" } }, { { b.id() }, { "b.png" } },
        { { a.id(), c.id() }, { "a.jpg", "c.cr2" } }, { {}, {} },
        { { c.id(), QUuid::createUuid() }, { "c.cr2" } }, // an item not shown is left out
    };
    for (const Case& c : cases) {
        library().selectedIDs.set(c.ids);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QStringList expected = c.names;
        expected.sort();
        EXPECT_EQ(shownNames(), expected) << expected.join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(CatalogWindowControllerTest, ItemsChangedInPlaceKeepTheWindowsRowsAndShowTheirNewDetails)
{
    auto* list = window->findChild<QTreeView*>();
    ASSERT_TRUE(list);
    QAbstractItemModel* rows = list->model();
    int resets = 0;
    QObject::connect(rows, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    const auto rowOf = [&](const QString& name) {
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->index(row, 0).data().toString() == name)
                return row;
        return -1;
    };
    const int row = rowOf(QStringLiteral("a.jpg"));
    ASSERT_GE(row, 0);

    // The same items in the same order, one with a new rating in its record.
    ImageLibrary::Items items = library().assets.get();
    for (ImageAsset& item : items)
        if (item.id() == a.id())
            item.updateMetadata(
                [](std::optional<AssetMetadata>& m) { m->extendedMetadata.edit().setRating(5); });
    library().assets.set(items);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(rows->index(row, 2).data().toString(), QString(5, QChar(0x2605)));

    // A selection of one is still found by its row.
    library().selectedIDs.set({ a.id() });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), row);

    // Another list of items resets the rows.
    items.removeLast();
    library().assets.set(items);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(rows->rowCount(), items.size());
}

TEST_F(CatalogWindowControllerTest, CommandsWithoutTheirWorkStayDisabled)
{
    library().selectedIDs.set({ a.id() });
    EXPECT_FALSE(validated(QStringLiteral("removeFromGrid:")).enabled);
    EXPECT_TRUE(validated(QStringLiteral("rotateClockwise:")).enabled);
    EXPECT_FALSE(validated(QStringLiteral("moveToTrash:")).enabled);
    EXPECT_FALSE(validated(QStringLiteral("relocateSelected:")).enabled);
    EXPECT_FALSE(validated(QStringLiteral("embedLabelsToFiles:")).enabled);
    controller().hooks.embedPendingLabels
        = [](ImageLibrary&, const QSet<QUuid>&, std::function<void(CatalogWindowController::EmbedResult)>) {};
    EXPECT_TRUE(validated(QStringLiteral("embedLabelsToFiles:")).enabled);
    // Move to Trash answers once its work is given, with the selected files.
    QStringList trashed;
    controller().hooks.moveToTrash = [&trashed](ImageLibrary&, const QStringList& paths) { trashed = paths; };
    EXPECT_TRUE(validated(QStringLiteral("moveToTrash:")).enabled);
    router.send(QStringLiteral("moveToTrash:"));
    EXPECT_EQ(trashed, QStringList { a.path() });
    // Remove Selected never removes without its question, which the hook asks.
    int asked = 0;
    controller().hooks.removeSelected = [&asked](ImageLibrary&) { ++asked; };
    EXPECT_TRUE(validated(QStringLiteral("removeFromGrid:")).enabled);
    router.send(QStringLiteral("removeFromGrid:"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(library().assets->size(), 3);
}

TEST_F(CatalogWindowControllerTest, TheLoupeCommandsActOnTheMapOfThisWindow)
{
    UserDefaults& d = UserDefaults::shared();
    d.remove(QStringLiteral("VT.map.loupe"));
    d.remove(QStringLiteral("VT.map.loupeZoomPanel"));
    d.remove(QStringLiteral("VT.map.loupeSliderCollapsed"));
    d.set(QStringLiteral("VT.map.loupeWidth"), 300.0);
    d.set(QStringLiteral("VT.map.loupeHeight"), 300.0);
    EXPECT_TRUE(validated(QStringLiteral("toggleMapLoupe:")).enabled);
    EXPECT_FALSE(validated(QStringLiteral("resetLoupePanelPosition:")).enabled);
    EXPECT_EQ(validated(QStringLiteral("toggleLoupePanelCollapsed:")).title,
        QStringLiteral("Collapse Loupe Zoom Panel"));

    router.send(QStringLiteral("toggleMapWindow:"));
    MapWindowController* map = MapWindowController::map(window.get());
    ASSERT_TRUE(map);
    router.send(QStringLiteral("toggleMapLoupe:"));
    EXPECT_TRUE(MapPrefs::showLoupe(d));
    MapContainerView* container = map->mapContainer();
    ASSERT_TRUE(container && container->loupe());
    EXPECT_EQ(container->loupe()->width(), 300);
    EXPECT_TRUE(validated(QStringLiteral("toggleMapLoupe:")).checked);
    EXPECT_TRUE(validated(QStringLiteral("resetLoupePanelPosition:")).enabled);

    // Collapsing the panel retitles the command.
    router.send(QStringLiteral("toggleLoupePanelCollapsed:"));
    EXPECT_TRUE(container->sliderPanel().isCollapsed);
    EXPECT_EQ(validated(QStringLiteral("toggleLoupePanelCollapsed:")).title,
        QStringLiteral("Expand Loupe Zoom Panel"));
    router.send(QStringLiteral("resetLoupePanelPosition:"));
    EXPECT_FALSE(container->sliderPanel().isCollapsed);

    // The panel goes with its setting, and the loupe's size with the reset.
    router.send(QStringLiteral("toggleLoupeZoomPanel:"));
    EXPECT_FALSE(MapPrefs::showLoupeZoomPanel(d));
    EXPECT_FALSE(container->sliderPanel().wantsShowing);
    router.send(QStringLiteral("resetLoupePosition:"));
    EXPECT_FALSE(d.hasStoredValue(QStringLiteral("VT.map.loupeWidth")));
    EXPECT_EQ(container->loupe()->width(), 170);

    router.send(QStringLiteral("toggleMapLoupe:"));
    EXPECT_FALSE(MapPrefs::showLoupe(d));
    EXPECT_FALSE(container->loupe());
    EXPECT_FALSE(validated(QStringLiteral("resetLoupePosition:")).enabled);
    d.remove(QStringLiteral("VT.map.loupeZoomPanel"));
    map->close();
}

TEST_F(CatalogWindowControllerTest, RemoveIsUndoable)
{
    controller().hooks.removeSelected = [](ImageLibrary& from) { LibraryRemoval::removeSelected(from); };
    library().selectedIDs.set({ b.id() });
    router.send(QStringLiteral("removeFromGrid:"));
    EXPECT_EQ(library().assets->size(), 2);
    router.send(QStringLiteral("undoLastAction:"));
    EXPECT_TRUE(test::waitUntil([&] { return library().assets->size() == 3; }));
}

// Undo and Redo of an action on disk reach the file operations the window
// was handed; the catalog-only ones stay in the catalog.
TEST_F(CatalogWindowControllerTest, UndoAndRedoOfAnActionOnDiskGoToTheWindowsFileOperations)
{
    QStringList handed;
    controller().hooks.undoOutside.undo = [&](ImageLibrary&, const UndoableAction&,
                                              const std::optional<UndoableAction>&) { handed << "undo"; };
    controller().hooks.undoOutside.redo = [&](ImageLibrary&, const UndoableAction&) { handed << "redo"; };
    const UndoableAction trash { UndoableAction::MoveToTrash {} };
    library().setUndo(trash);
    router.send(QStringLiteral("undoLastAction:"));
    library().setRedo(trash, trash);
    router.send(QStringLiteral("redoLastAction:"));
    EXPECT_EQ(handed, (QStringList { "undo", "redo" }));

    controller().hooks.removeSelected = [](ImageLibrary& from) { LibraryRemoval::removeSelected(from); };
    library().selectedIDs.set({ b.id() });
    router.send(QStringLiteral("removeFromGrid:"));
    router.send(QStringLiteral("undoLastAction:"));
    EXPECT_TRUE(test::waitUntil([&] { return library().assets->size() == 3; }));
    EXPECT_EQ(handed.size(), 2);
}

TEST_F(CatalogWindowControllerTest, TheContentViewTakesTheCentralArea)
{
    auto* list = window->findChild<QTreeView*>();
    ASSERT_TRUE(list && list->model());
    auto* content = new QWidget;
    window->setContentView(content);
    EXPECT_EQ(window->centralWidget(), content);
    EXPECT_EQ(window->contentView(), content);
    // The stand-in list, hidden, lays out none of the rows; they are still the library's.
    EXPECT_EQ(list->model(), nullptr);
    EXPECT_EQ(window->rowCount(), 3);
    // The commands still act on the library, whichever view shows it.
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(library().selectedIDs->size(), 3);
}

TEST_F(CatalogWindowControllerTest, ASecondWindowNeverStandsExactlyOnTheFirst)
{
    const QRect area = window->screen()->availableGeometry();
    window->placeAt(area);
    ASSERT_TRUE(test::waitUntil([&] { return window->frameGeometry().topLeft() == area.topLeft(); }));
    Catalog second;
    CatalogWindow other(second);
    other.placeAt(area);
    other.show();
    ASSERT_TRUE(test::waitUntil([&] { return other.isVisible(); }));
    EXPECT_NE(other.frameGeometry().topLeft(), window->frameGeometry().topLeft());
    // Once framed, the frame is made to fit inside the area.
    EXPECT_TRUE(test::waitUntil([&] { return area.contains(other.frameGeometry()); }));
}

TEST_F(CatalogWindowControllerTest, ASteppedWindowThatCannotShrinkStaysInsideTheArea)
{
    const QRect area = window->screen()->availableGeometry();
    window->placeAt(area);
    ASSERT_TRUE(test::waitUntil([&] { return window->frameGeometry().topLeft() == area.topLeft(); }));
    Catalog second;
    CatalogWindow other(second);
    // Taller than a step down leaves.
    other.setMinimumHeight(area.height() - 8);
    other.placeAt(area);
    other.show();
    ASSERT_TRUE(test::waitUntil([&] { return other.isVisible(); }));
    EXPECT_NE(other.frameGeometry().topLeft(), window->frameGeometry().topLeft());
    // Once framed, the window moves up rather than reach below the area.
    EXPECT_TRUE(test::waitUntil([&] { return area.contains(other.frameGeometry()); }))
        << other.frameGeometry().bottom() << " below " << area.bottom();
}

TEST_F(CatalogWindowControllerTest, TheWindowWidensWhenItsContentNeedsMore)
{
    controller().delays.fitCheck = 10;
    window->resize(1000, 600);
    ASSERT_TRUE(test::waitUntil([&] { return window->width() == 1000; }));
    // Another catalog's change is not this window's.
    WindowFit::noteRowNeeds(QUuid::createUuid(), 1500);
    WindowFit::noteRowNeeds(library().documentID, 1213.2);
    WindowFit::noteRoot(library().documentID, 900);
    EXPECT_TRUE(test::waitUntil([&] { return window->width() == 1214; }));
    EXPECT_EQ(window->minimumWidth(), 1214);
}

} // namespace
} // namespace vt

namespace vt {
namespace {

class KeysFromMapTest : public windowtest::CatalogWindowFixture { };

TEST_F(KeysFromMapTest, ArrowsFromTheMapMoveTheSelectionAndSayWhatTheyDid)
{
    const auto key = [](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return QKeyEvent(QEvent::KeyPress, k, mods);
    };
    // Until the window shows an item view there is nothing to move.
    EXPECT_EQ(
        controller().handleKeyFromMap(key(Qt::Key_Down)), QStringLiteral("nothing (the view is not ready)"));
    auto* list = window->findChild<QTreeView*>();
    ASSERT_TRUE(list);
    list->setProperty("vtTabStop", QStringLiteral("item"));
    library().selectedIDs.set({ a.id() });
    QCoreApplication::processEvents();
    EXPECT_EQ(controller().handleKeyFromMap(key(Qt::Key_Down)), QStringLiteral("grid: b.png"));
    EXPECT_EQ(library().selectedIDs.get(), (ImageLibrary::IDSet { b.id() }));
    library().selectedIDs.set({ c.id() });
    QCoreApplication::processEvents();
    EXPECT_EQ(controller().handleKeyFromMap(key(Qt::Key_Down)), QStringLiteral("grid: no move (at the end)"));
    // Ctrl, Alt and the space bar without a slideshow are not acted on.
    EXPECT_FALSE(controller().handleKeyFromMap(key(Qt::Key_Down, Qt::ControlModifier)));
    EXPECT_FALSE(controller().handleKeyFromMap(key(Qt::Key_Up, Qt::AltModifier)));
    EXPECT_FALSE(controller().handleKeyFromMap(key(Qt::Key_Space)));
    EXPECT_FALSE(controller().handleKeyFromMap(key(Qt::Key_A)));
}

TEST_F(KeysFromMapTest, TheMapCommandOpensAndClosesTheMapOfThisWindow)
{
    EXPECT_TRUE(validated(QStringLiteral("toggleMapWindow:")).enabled);
    EXPECT_EQ(validated(QStringLiteral("toggleMapWindow:")).title, QStringLiteral("Show Map"));
    press(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(MapWindowController::isShowingMap(window.get()));
    EXPECT_EQ(validated(QStringLiteral("toggleMapWindow:")).title, QStringLiteral("Hide Map"));
    EXPECT_EQ(MapWindowController::map(window.get())->library(), &library());
    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(MapWindowController::isShowingMap(window.get()));
    EXPECT_TRUE(test::waitUntil([] { return MapWindowController::openMaps().isEmpty(); }));
}

} // namespace
} // namespace vt
