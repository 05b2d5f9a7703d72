/*
 * Checks the arithmetic and the choices behind a catalog window's layout, without building a
 * window. Widths go in as plain numbers: the view's minimum comes first, and the pane's clamp, the
 * drag limits and the row's minimum are worked out from it. The empty states are read from an
 * ImageLibrary whose folder flag, scan flag, items and hidden sets are changed step by step, so
 * each check depends on the state left by the steps before it.
 */
#include "content/ContentLayout.h"
#include "content/ContentWords.h"

#include "ContentFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(ContentLayoutTest, PaneWidthIsCappedByHalfTheAreaAndTheViewMinimum)
{
    // List mode, overlay scroll bars, stored pane width 500.
    const double grid = ContentLayout::minGridWidth(ViewMode::list, 286, 0);
    // The cap is the smaller of half the area and what is left beside the view and 8 more, so an
    // area of 900 gives min(900 - 200 - 8, 450). The minimum of 272 is applied after the cap: at
    // 500 the pane ends up wider than its cap of 250.
    EXPECT_EQ(grid, 200);
    EXPECT_EQ(ContentLayout::clampedPaneWidth(900, 500, grid, 0), 450); // min(692, 450)
    EXPECT_EQ(ContentLayout::clampedPaneWidth(500, 500, grid, 0), 272); // min(292, 250) raised to 272
    // A stored width below the minimum is raised; a small one within the cap stays.
    EXPECT_EQ(ContentLayout::clampedPaneWidth(1400, 100, grid, 0), 272);
    EXPECT_EQ(ContentLayout::clampedPaneWidth(1400, 300, grid, 0), 300);
}

TEST(ContentLayoutTest, GridModeNeedsOneTileAndItsMargins)
{
    const double grid = ContentLayout::minGridWidth(ViewMode::thumbnails, 160, 0);
    // A tile of 160 needs 44 more, which makes 204. With the pane open the row adds 272 and 8;
    // with it collapsed the row adds 10 instead.
    EXPECT_EQ(grid, 204);
    EXPECT_EQ(ContentLayout::rowMinWidth(grid, false, 0), 484);
    EXPECT_EQ(ContentLayout::rowMinWidth(grid, true, 0), 214);
    // Small tiles still leave the view 200 wide; a fraction rounds up.
    EXPECT_EQ(ContentLayout::minGridWidth(ViewMode::thumbnails, 96, 0), 200);
    EXPECT_EQ(ContentLayout::minGridWidth(ViewMode::thumbnails, 160.2, 0), 205);
    // The tile size does not count in media mode: even 1024 leaves the minimum at 200.
    EXPECT_EQ(ContentLayout::minGridWidth(ViewMode::media, 1024, 0), 200);
}

TEST(ContentLayoutTest, AlwaysShownScrollBarsWidenThePaneAndTheGrid)
{
    const double legacy = 15;
    EXPECT_EQ(ContentLayout::paneMinimum(legacy), 287);
    const double grid = ContentLayout::minGridWidth(ViewMode::thumbnails, 160, legacy);
    // The scroll bar's 15 goes once into the grid, 204 + 15, and once into the pane, 272 + 15, so
    // the row needs 514.
    EXPECT_EQ(grid, 219);
    EXPECT_EQ(ContentLayout::rowMinWidth(grid, false, legacy), 219 + 287 + 8);
    EXPECT_EQ(ContentLayout::clampedPaneWidth(500, 500, 200, legacy), 287);
}

TEST(ContentLayoutTest, DraggingTheHandleStaysWithinPaneMinimumAndCap)
{
    // The three drags fall below, inside and above the range for an area of 900, which runs from
    // 272 to half the area.
    EXPECT_EQ(ContentLayout::draggedPaneWidth(100, 900, 200, 0), 272);
    EXPECT_EQ(ContentLayout::draggedPaneWidth(350, 900, 200, 0), 350);
    EXPECT_EQ(ContentLayout::draggedPaneWidth(700, 900, 200, 0), 450);
}

TEST(ContentLayoutTest, DropTitles)
{
    struct Case {
        QStringList folders;
        QStringList files;
        QString title;
    };
    // A lone folder gives its name with or without a trailing slash. Files are counted once there
    // are several, while two folders, or a folder with a file, get the general title.
    const QList<Case> cases {
        { { "/photos/Trip/" }, {}, "Trip" },
        { { "/photos/Trip" }, { "/a.jpg" }, "Dropped items" },
        { { "/photos/A", "/photos/B" }, {}, "Dropped items" },
        { {}, { "/x/IMG_1.jpg" }, "IMG_1.jpg" },
        { {}, { "/a.jpg", "/b.jpg", "/c.jpg" }, "3 items" },
        { {}, {}, "0 items" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentLayout::dropTitle(c.folders, c.files), c.title) << c.title.toStdString();
}

TEST(ContentLayoutTest, EmptyStatesFollowTheLibrary)
{
    // The count is compared as "1,234", which depends on the digit grouping of the default locale.
    test::EnglishLocale english;
    ImageLibrary library;
    using E = ContentLayout::EmptyState;
    for (ViewMode mode : { ViewMode::thumbnails, ViewMode::list, ViewMode::media }) {
        library.viewMode.set(mode);
        EXPECT_EQ(ContentLayout::emptyState(library), E::noFolder);
    }
    EXPECT_EQ(ContentLayout::emptyText(E::noFolder, library),
        QString::fromUtf8("To start a catalog, drag photos here or choose File ▸ Choose Folder…"));

    // Once a folder is chosen, the scan flag decides between scanning and nothingFound for a
    // library without items.
    library.hasChosenFolder = true;
    library.isScanning.set(true);
    EXPECT_EQ(ContentLayout::emptyState(library), E::scanning);
    EXPECT_EQ(ContentLayout::emptyText(E::scanning, library), QString::fromUtf8("Scanning…"));
    library.addFound.set(1234);
    EXPECT_EQ(ContentLayout::emptyText(E::scanning, library), QString::fromUtf8("1,234 found…"));
    library.isScanning.set(false);
    EXPECT_EQ(ContentLayout::emptyState(library), E::nothingFound);

    test::fill(library, 3, { LabelColor::red });
    EXPECT_EQ(ContentLayout::emptyState(library), E::none);
    // One of the three items is red and the others have no label, so classes 1 and 0 together
    // leave nothing to show.
    library.hiddenLabelClasses.set({ 0, 1 });
    EXPECT_EQ(ContentLayout::emptyState(library), E::filteredOut);
    EXPECT_TRUE(ContentLayout::filterEmptyMessage(library).startsWith("No items match the label filter."));
    library.hiddenLabelClasses.set(ImageLibrary::allSwatchClasses());
    EXPECT_TRUE(ContentLayout::filterEmptyMessage(library).startsWith("All labels are hidden.\n"));
    // Every item hidden one by one, with no label class hidden: no label filter is named.
    library.hiddenLabelClasses.set({});
    QSet<QUuid> all;
    for (const ImageAsset& item : library.assets.get())
        all.insert(item.id());
    library.individuallyHiddenIDs.set(all);
    EXPECT_EQ(ContentLayout::emptyState(library), E::filteredOut);
    EXPECT_EQ(ContentLayout::emptyText(E::filteredOut, library), QString());
}

TEST(ContentLayoutTest, GridModeShowsItemsEvenBeforeAFolderWasChosen)
{
    ImageLibrary library;
    test::fill(library, 2);
    // Set after the fill, so that the library holds items while no folder counts as chosen. The
    // grid goes by the items, the list by the flag.
    library.hasChosenFolder = false;
    library.viewMode.set(ViewMode::thumbnails);
    EXPECT_EQ(ContentLayout::emptyState(library), ContentLayout::EmptyState::none);
    library.viewMode.set(ViewMode::list);
    EXPECT_EQ(ContentLayout::emptyState(library), ContentLayout::EmptyState::noFolder);
}

} // namespace
} // namespace vt
