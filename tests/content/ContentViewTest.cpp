/*
 * Drives a real ContentView with four labels in place of its grid, list, media view and info pane.
 * The tests change the shared library, call refresh() and then read back what the view shows, how
 * wide its parts are and what it reported to WindowFit under the library's document id. Drops and
 * the slideshow go through the view's own entry points; adds finish later, so those tests wait for
 * the scan flag to clear.
 */
#include "content/ui/ContentView.h"
#include "catalog/CatalogWork.h"
#include "content/CrossWindowTiles.h"
#include "content/WindowFit.h"
#include "content/ui/MediaFilenameBar.h"
#include "content/ui/StatusBarView.h"
#include "library/LibraryViewSettings.h"
#include "platform/ui/CommandRouter.h"
#include "support/TestSupport.h"

#include "ContentFixtures.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Members are destroyed in reverse order, so the view goes before the router, the catalog work and
// the library it was built on. The four labels are handed to the view in the constructor, and the
// tests keep plain pointers to compare against.
struct ContentViewTest : ::testing::Test {
    test::EnglishLocale english;
    ImageLibrary library;
    CatalogWork work { library };
    CommandRouter router;
    std::unique_ptr<ContentView> view;
    QWidget* grid = new QLabel("grid");
    QWidget* list = new QLabel("list");
    QWidget* media = new QLabel("media");
    QWidget* pane = new QLabel("pane");

    ContentViewTest()
    {
        view = std::make_unique<ContentView>(library, router);
        // This width is static and shared by every view in the process. It is set to 0 after the
        // view is built, so the expected widths do not depend on the platform's style.
        LibraryViewSettings::legacyScrollerWidth = 0; // scroll bars over the content
        view->activate = [] {};
        view->setGridView(grid);
        view->setListView(list);
        view->setMediaView(media);
        view->setInfoPane(pane);
        view->resize(1100, 700);
        view->show();
    }
};

TEST_F(ContentViewTest, ShowsTheViewOfTheModeOrItsEmptyState)
{
    view->refresh();
    EXPECT_EQ(view->emptyText(),
        QString::fromUtf8("To start a catalog, drag photos here or choose File ▸ Choose Folder…"));
    test::fill(library, 3);
    for (const auto& [mode, expected] :
        QList<QPair<ViewMode, QWidget*>> { { ViewMode::thumbnails, grid }, { ViewMode::list, list } }) {
        library.viewMode.set(mode);
        view->refresh();
        EXPECT_EQ(view->currentView(), expected);
        EXPECT_TRUE(view->emptyText().isEmpty());
    }
    // With three items and none selected, the filename bar names the first one, p0.jpg.
    library.viewMode.set(ViewMode::media);
    view->refresh();
    EXPECT_TRUE(media->isVisibleTo(view.get()));
    EXPECT_EQ(view->mediaFilenameBar()->shownName(), "p0.jpg");
    // The items have no label, so hiding class 0 empties the view. isVisibleTo() asks about the
    // label's own state relative to the content view, whether or not a window is on screen.
    library.hiddenLabelClasses.set({ 0 });
    view->refresh();
    EXPECT_TRUE(view->emptyText().startsWith("No items match the label filter."));
    EXPECT_FALSE(media->isVisibleTo(view.get()));
}

TEST_F(ContentViewTest, ThePaneIsClampedAndTheWindowIsToldWhatItNeeds)
{
    library.viewMode.set(ViewMode::list);
    library.infoPaneWidth.set(500);
    view->resize(900, 700);
    view->refresh();
    EXPECT_EQ(view->workArea()->width(), 900);
    // The stored 500 is capped at half of 900. The list starts 8 to the right of the pane, at 458.
    EXPECT_EQ(view->paneWidth(), 450);
    EXPECT_EQ(pane->width(), 450);
    EXPECT_EQ(list->x(), 458);
    EXPECT_EQ(WindowFit::partsOf(library.documentID).root, 900);
    // The row reports what it needs at least, not what it uses now: 200 + 272 + 8, although the
    // pane is 450 wide.
    EXPECT_EQ(WindowFit::partsOf(library.documentID).rowNeeds, 480);

    library.viewMode.set(ViewMode::thumbnails);
    library.thumbnailSize.set(160);
    view->refresh();
    EXPECT_EQ(view->minGridWidth(), 204);
    // The grid's 204 replaces the list's 200, which gives 484. Collapsing the pane leaves 204 +
    // 10.
    EXPECT_EQ(WindowFit::partsOf(library.documentID).rowNeeds, 484);
    EXPECT_GT(WindowFit::partsOf(library.documentID).statusNeeds, 24);
    library.infoPaneCollapsed.set(true);
    view->refresh();
    EXPECT_FALSE(pane->isVisibleTo(view.get()));
    EXPECT_EQ(WindowFit::partsOf(library.documentID).rowNeeds, 214);
}

TEST_F(ContentViewTest, AlwaysShownScrollBarsOfTheStyleWidenTheLayout)
{
    library.viewMode.set(ViewMode::list);
    // Takes the width from the running style, so it is read back rather than assumed. The sum
    // below holds for 0 as well, and counts the scroll bar once, on the pane's side.
    ContentView::noteScrollerStyle();
    const double legacy = LibraryViewSettings::legacyScrollerWidth;
    view->refresh();
    EXPECT_EQ(view->rowMinWidth(), 200 + 272 + legacy + 8);
    // Put back to 0, since the static value would otherwise carry over into later tests.
    LibraryViewSettings::legacyScrollerWidth = 0;
}

TEST_F(ContentViewTest, DroppingAFolderStartsAnAddTitledAfterIt)
{
    test::TempFolder temp;
    QDir(temp.path()).mkpath("Holiday");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(temp.file("Holiday/a.jpg"), "JPEG"));
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(temp.file("Holiday")) });
    // The drop is accepted before its files are read, so the item and the end of the scan are
    // waited for. The catalog then takes the folder's name.
    EXPECT_TRUE(view->handleDrop(data.urls(), &data, false));
    ASSERT_TRUE(test::waitUntil([&] { return library.assets->size() == 1 && !library.isScanning.get(); }));
    EXPECT_EQ(library.folderName.get(), "Holiday");

    // The window's own drag, and a drop without files, are refused.
    view->dragAnchors().isDraggingSelf = true;
    EXPECT_FALSE(view->handleDrop(data.urls(), &data, false));
    view->dragAnchors().isDraggingSelf = false;
    QMimeData nothing;
    EXPECT_FALSE(view->handleDrop({}, &nothing, false));
}

TEST_F(ContentViewTest, ADropOfTilesFromAnotherCatalogGoesToTheCrossWindowDrop)
{
    ImageLibrary other;
    const QList<ImageAsset> items = test::fill(other, 1);
    // Stands for the window's list of open catalogs: it finds either library by its document id
    // and gives null for any other.
    view->openCatalogs = [&](const QUuid& id) -> ImageLibrary* {
        return id == other.documentID ? &other : id == library.documentID ? &library : nullptr;
    };
    QMimeData data;
    data.setData(CrossWindowTiles::mimeType(),
        CrossWindowTiles::tokenData(other.documentID, { { items[0].id(), items[0].path() } }));
    EXPECT_TRUE(view->handleDrop({}, &data, true));
    EXPECT_TRUE(library.isScanning.get()); // the add has begun
    // A token of this same catalog is no cross-window drop, and brings no files.
    QMimeData own;
    own.setData(CrossWindowTiles::mimeType(),
        CrossWindowTiles::tokenData(library.documentID, { { items[0].id(), "/x" } }));
    EXPECT_FALSE(view->handleDrop({}, &own, false));
    // The add begun above still runs here. It has to end before the other library, a local the
    // lookup points to, goes away.
    ASSERT_TRUE(test::waitUntil([&] { return !library.isScanning.get(); }));
}

TEST_F(ContentViewTest, AStoppedSlideshowLandsOnItsLastItemAndReturnsToItsView)
{
    const QList<ImageAsset> items = test::fill(library, 3);
    library.viewMode.set(ViewMode::list);
    bool running = false;
    // A fake player made of four functions. Starting it only sets the flag, so the test itself
    // plays the rest of the show.
    view->setSlideshow({ [&] { return running; }, [] { return false; },
        [&](std::optional<QUuid>) { running = true; }, [](bool) {} });
    view->refresh();
    // The click comes while the list is shown, so the list is the mode to return to. Media mode
    // and the cleared flag then imitate a show that ran and ended.
    view->toolbar()->slideshowButton()->click();
    library.viewMode.set(ViewMode::media);
    running = false;
    view->slideshowStopped(items[2].id());
    EXPECT_EQ(library.viewMode.get(), ViewMode::list);
    EXPECT_EQ(library.selectedIDs.get(), ImageLibrary::IDSet { items[2].id() });
    EXPECT_EQ(library.anchorID.get(), items[2].id());
}

TEST_F(ContentViewTest, StatusBarSaysWhatIsShownAndSelected)
{
    const QList<ImageAsset> items = test::fill(library, 4, { LabelColor::red });
    library.hiddenLabelClasses.set({ 1 });
    // Items 1 and 2 have no label, so both selected items are still in the list while the red item
    // 0 makes up the hidden count.
    library.selectedIDs.set({ items[1].id(), items[2].id() });
    view->statusBar()->refresh();
    EXPECT_EQ(view->statusBar()->countsText(), "1 hidden | 3 in list | 2 selected");
    EXPECT_FALSE(view->statusBar()->slotVisible());
}

} // namespace
} // namespace vt
