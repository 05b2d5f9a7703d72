/*
 * Drives a ListView over a live ImageLibrary in a shown window and compares three things after
 * each step: the library's values, the model's data and what the table shows. A test sets a
 * library value, presses a key, clicks, or calls the view directly, then lets the event loop run,
 * because much of what the list does in answer to a library change happens in a later turn.
 * Counters kept by the view and the model (row walks, lookups, index builds, texts, heights) are
 * read before and after a step to bound the work it caused. Pictures come from one
 * ThumbnailService shared by the whole process, so tests wait for it before spying on dataChanged
 * and before they end.
 */
#include "list/ui/ListView.h"
#include "edits/UndoRunner.h"
#include "infopane/InfoPaneModel.h"
#include "library/ImageLibrary.h"
#include "library/LabelSwatches.h"
#include "library/LibraryFixtures.h"
#include "library/LibraryViewSettings.h"
#include "library/SortField.h"
#include "list/MetaColumns.h"
#include "list/ui/ColumnMenus.h"
#include "list/ui/KeyTableView.h"
#include "list/ui/ListTableModel.h"
#include "previews/CatalogPictures.h"
#include "previews/ThumbnailService.h"
#include "support/AudioClips.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {
namespace {

using test::picture;

// The number is padded with zeros to four digits, so up to 10000 photos sort by name in the order
// they are made: IMG_0002.jpg comes before IMG_0010.jpg. The sort tests rely on this when they
// work out where a row goes. A count of 0 gives an empty list.
QList<ImageAsset> photos(int count)
{
    QList<ImageAsset> items;
    for (int i = 0; i < count; ++i)
        items << picture(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    return items;
}

// Picture work still running when the process ends would outlive the
// application object it needs: every test lets it finish.
void letPicturesFinish()
{
    // Both counters must be zero at the same moment, since a request may still wait for its turn
    // while none is being worked on. The check is an EXPECT, so running out of time fails the test
    // but lets the caller go on with its teardown.
    ThumbnailService& service = ThumbnailService::shared();
    EXPECT_TRUE(test::waitUntil([&] { return service.active() == 0 && service.waiting() == 0; }))
        << "picture work still running";
}

// A library of photos in a list shown in a plain window.
struct Fixture {
    explicit Fixture(int count = 10, QList<ListColumnSpec> columns = MetaColumns::defaultColumns())
    {
        // Columns and items are in the library before the view is made, so the view starts with
        // its final layout and the tests' spies and counters do not have to allow for a first
        // change of either.
        library.listColumns.set(columns);
        library.assets.set(photos(count));
        view = std::make_unique<ListView>(library, pictures);
        view->resize(900, 500);
        view->show();
        // The in-place editors and the key handling need keyboard focus, and a test here waits for
        // an editor's hasFocus(), so the window is made active as well as shown.
        view->activateWindow();
        settle();
    }
    ~Fixture()
    {
        // The view goes first so that it can ask for no more pictures; only then is the service
        // waited for. The library and the CatalogPictures are still alive at that point, because
        // members are destroyed after this body has run.
        view.reset();
        letPicturesFinish();
    }
    // Two passes, because handling the first batch of events can queue more: a library change may
    // schedule the list's update, and that update may queue work of its own. A test that checks
    // right after a single pass could see the table half way.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    KeyTableView& table() { return *view->table(); }
    // These are the items as displayed, in the order after sorting, and not the order of
    // library.assets. After a sort id(0) therefore names another item than before it, so tests
    // that follow an item across a sort take its id first.
    const QList<ImageAsset>& items() const { return library.cachedDisplayedAssets(); }
    QUuid id(int row) const { return items()[row].id(); }
    // The selection model gives rows in the order of its ranges, which depends on how they were
    // selected, so they are sorted before being compared with a list. A row counts only when all
    // its columns are selected.
    QList<int> selectedRows()
    {
        QList<int> rows;
        for (const QModelIndex& index : table().selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The ids are read when this is called. A set taken before a reorder keeps naming the same
    // items and not the same row numbers, which the tests on reordering use. Each row must exist,
    // as id() indexes the list directly.
    ImageLibrary::IDSet ids(std::initializer_list<int> rows) const
    {
        ImageLibrary::IDSet set;
        for (const int row : rows)
            set.insert(id(row));
        return set;
    }
    // The key goes to the table itself, so the table's own key handling is what is tested and not
    // an open editor's. Settling afterwards lets the library and the table agree before the caller
    // compares them.
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(&table(), Qt::Key(key), mods);
        settle();
    }

    // The order of these members matters: pictures is made from the library and the view from
    // both, and C++ destroys them in reverse, so neither the library nor the pictures go while
    // something still refers to them.
    ImageLibrary library;
    CatalogPictures pictures { library };
    std::unique_ptr<ListView> view;
};

TEST(ListViewTest, ShowsTheShownItemsWithTheStoredColumns)
{
    Fixture f(5);
    const ListTableModel& model = *f.view->model();
    EXPECT_EQ(model.rowCount(), 5);
    // The thumbnail column is always column 0 of the model and is not part of the stored layout,
    // hence the 1 added. A stored column at place i is model column i + 1: the file name, first in
    // the default layout, is column 1.
    ASSERT_EQ(model.columnCount(), 1 + MetaColumns::defaultColumns().size());
    EXPECT_EQ(model.columns().first(), "thumb");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "File Name");
    EXPECT_EQ(f.table().columnWidth(0), 44);
    EXPECT_EQ(f.table().columnWidth(1), 220);
    EXPECT_EQ(model.index(2, 1).data().toString(), "IMG_0002.jpg");
}

// The columns of the facts only the info pane works out show the pane's texts.
TEST(ListViewTest, ThePanesFactsFillTheirColumns)
{
    Fixture f(2, { { "name", 200 }, { "metadataSize", 90 } });
    const ListTableModel& model = *f.view->model();
    // The expected text is asked from the info pane instead of being written out, so the test
    // holds whatever the wording is, as long as pane and column agree. Column 2 is metadataSize:
    // thumbnail 0, name 1, metadataSize 2.
    const std::optional<QString> size = InfoPaneModel::metadataSize(f.items()[1], f.library);
    ASSERT_TRUE(size);
    EXPECT_EQ(model.index(1, 2).data().toString(), *size);
}

TEST(ListViewTest, AnEmptyLayoutLeavesTheThumbnailColumnAndUnknownColumnsAreSkipped)
{
    Fixture empty(3, {});
    EXPECT_EQ(empty.view->model()->columnCount(), 1);
    Fixture unknown(3, { { "name", 200 }, { "nonsense", 90 } });
    EXPECT_EQ(unknown.view->model()->columns(), (QStringList { "thumb", "name" }));
    // The unknown id is left out of the model only. The stored layout keeps both entries, so
    // merely showing a list does not rewrite the user's columns.
    EXPECT_EQ(unknown.library.listColumns->size(), 2);
}

TEST(ListViewTest, SelectionFollowsTheLibraryWithoutResettingTheModel)
{
    Fixture f(20);
    QSignalSpy resets(f.view->model(), &QAbstractItemModel::modelReset);
    // Set to false so that a true afterwards could only come from the list writing back. Selecting
    // rows in the table raises the same selection signals whether a user or the library caused it,
    // and the view has to tell the two apart.
    f.library.userInteractedSinceLoad.set(false);
    f.library.selectedIDs.set(f.ids({ 3, 4, 9 }));
    f.settle();
    EXPECT_EQ(f.selectedRows(), (QList<int> { 3, 4, 9 }));
    EXPECT_EQ(resets.count(), 0);
    // The library's own change is no act of the user's and moves no anchor.
    EXPECT_FALSE(f.library.userInteractedSinceLoad.get());
    EXPECT_FALSE(f.library.anchorID->has_value());
}

TEST(ListViewTest, TheSameSelectionIsShownAgainAfterANewOrderOrAChoiceInTheTable)
{
    Fixture f(20);
    // The set is taken before the rows are turned round, so it names the items IMG_0003 and
    // IMG_0004 throughout, wherever they are shown.
    const ImageLibrary::IDSet kept = f.ids({ 3, 4 });
    f.library.selectedIDs.set(kept);
    f.settle();
    ASSERT_EQ(f.selectedRows(), (QList<int> { 3, 4 }));

    // The rows come again in another order; the library's selection is the same set.
    QList<ImageAsset> items = f.library.assets.get();
    std::reverse(items.begin(), items.end());
    f.library.assets.set(items);
    f.settle();
    // With 20 rows reversed, row r moves to 19 - r: row 3 goes to 16 and row 4 to 15. The
    // library's set did not change, so a list that only reacted to a changed selection would leave
    // the highlight on the old row numbers.
    EXPECT_EQ(f.selectedRows(), (QList<int> { 15, 16 }));

    // A row chosen in the table, then the earlier set once more.
    f.table().selectionModel()->select(
        f.view->model()->index(7, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    f.settle();
    ASSERT_EQ(f.selectedRows(), (QList<int> { 7 }));
    // Choosing row 7 wrote that one item to the library, so this is a real change back. A list
    // that remembered the last set it had applied, and skipped an equal one, would leave row 7
    // highlighted.
    f.library.selectedIDs.set(kept);
    f.settle();
    EXPECT_EQ(f.selectedRows(), (QList<int> { 15, 16 }));
}

TEST(ListViewTest, SelectingRowsSetsTheLibrarysSelectionAndAnchor)
{
    Fixture f(10);
    f.table().selectionModel()->select(
        QItemSelection(f.view->model()->index(2, 0), f.view->model()->index(5, 1)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // There is no settle() here: a selection made in the table reaches the library at once, within
    // the signal. The range runs from row 2 to row 5, the Rows flag widens it to whole rows, and
    // the last row of it, 5, becomes the anchor.
    EXPECT_EQ(f.library.selectedIDs.get(), f.ids({ 2, 3, 4, 5 }));
    EXPECT_EQ(f.library.anchorID.get(), f.id(5));
    EXPECT_TRUE(f.library.userInteractedSinceLoad.get());
}

TEST(ListViewTest, OnlyTheChangedRowIsRedrawnWhenDetailsArriveLater)
{
    Fixture f(6);
    // The first pictures' answers redraw their own cells; they are not what is looked at.
    letPicturesFinish();
    f.settle();
    QSignalSpy resets(f.view->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(f.view->model(), &QAbstractItemModel::dataChanged);
    QList<ImageAsset> items = f.library.assets.get();
    // The function dereferences the optional, so the item must already have metadata, as those
    // made by picture() do. Only the width of row 4 changes here.
    items[4].updateMetadata([](std::optional<AssetMetadata>& m) { m->pixelWidth = 640; });
    f.library.assets.set(items);
    f.settle();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_GE(changes.count(), 1);
    // The loop checks that no other row was told, which would also pass if nothing but thumbnail
    // changes had come. This flag makes sure that row 4 itself was among them.
    bool row4 = false;
    for (const auto& change : changes) {
        const QModelIndex top = change[0].value<QModelIndex>();
        const QModelIndex bottom = change[1].value<QModelIndex>();
        // A late picture of another row redraws only its thumbnail cell.
        if (top.column() == 0 && bottom.column() == 0)
            continue;
        EXPECT_EQ(top.row(), 4);
        row4 = row4 || top.row() == 4;
    }
    EXPECT_TRUE(row4);
    EXPECT_EQ(f.view->model()->index(4, 5).data().toString(), "640");
}

TEST(ListViewTest, AChangeOfEveryRowIsToldOnceAndOnlyARowOfAnotherSizeChangesHeight)
{
    Fixture f(100);
    letPicturesFinish();
    f.settle();
    const int square = f.table().rowHeight(3);
    QSignalSpy resets(f.view->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(f.view->model(), &QAbstractItemModel::dataChanged);
    QList<ImageAsset> items = f.library.assets.get();
    for (ImageAsset& item : items)
        item.updateMetadata(
            [](std::optional<AssetMetadata>& m) { m->typeDescription = QStringLiteral("Other"); });
    // Photos start at 4000 by 3000. A height of 4000 gives row 3 a square shape and a taller row,
    // while the new type text given to all the items leaves the heights of the others alone.
    items[3].updateMetadata([](std::optional<AssetMetadata>& m) { m->pixelHeight = 4000; });
    f.library.assets.set(items);
    f.settle();
    EXPECT_EQ(resets.count(), 0);
    // Counts the signals that reach beyond the thumbnail column. All 100 rows changed, so one span
    // from row 0 to row 99 is expected. A hundred single signals would fail the checks on top and
    // bottom, and a repeated whole-table signal would fail the count.
    qsizetype wholeTable = 0;
    for (const auto& change : changes) {
        const QModelIndex top = change[0].value<QModelIndex>();
        const QModelIndex bottom = change[1].value<QModelIndex>();
        if (top.column() == 0 && bottom.column() == 0)
            continue; // a late picture
        EXPECT_EQ(top.row(), 0);
        EXPECT_EQ(bottom.row(), 99);
        ++wholeTable;
    }
    EXPECT_EQ(wholeTable, 1);
    EXPECT_GT(f.table().rowHeight(3), square);
    EXPECT_EQ(f.table().rowHeight(4), square);
}

TEST(ListViewTest, ChangedRowsAreFoundWithoutComparingEveryRowAndEveryFallbackKeepsTheChange)
{
    Fixture f(300);
    letPicturesFinish();
    f.settle();
    // Making the fixture may already have walked the rows, so the counts are compared with this
    // starting value and not with zero.
    const int walks = f.view->rowWalks();
    QSignalSpy resets(f.view->model(), &QAbstractItemModel::modelReset);
    QList<ImageAsset> items = f.library.assets.get();
    items[250].updateMetadata([](std::optional<AssetMetadata>& m) { m->pixelWidth = 640; });
    f.library.assets.set(items);
    // A second assignment before the list looks: both changes show.
    items[30].updateMetadata([](std::optional<AssetMetadata>& m) { m->pixelWidth = 480; });
    // Two assignments happen before the event loop runs, so the list sees them together. It has to
    // add up the changes of both: looking only at what the last one changed would show 480 in row
    // 30 and lose the 640 in row 250.
    f.library.assets.set(items);
    f.settle();
    EXPECT_EQ(f.view->rowWalks(), walks);
    EXPECT_EQ(f.view->model()->index(250, 5).data().toString(), "640");
    EXPECT_EQ(f.view->model()->index(30, 5).data().toString(), "480");
    // Changed where the list is, the library cannot tell which item changed:
    // every row is compared, and the change is not lost.
    f.library.assets.modify([](ImageLibrary::Items& all) {
        all[7].updateMetadata([](std::optional<AssetMetadata>& m) { m->pixelWidth = 320; });
    });
    f.settle();
    // Exactly one walk more than before: an in-place modify() is the case that needs the full
    // comparison, and it must need it once only.
    EXPECT_EQ(f.view->rowWalks(), walks + 1);
    EXPECT_EQ(f.view->model()->index(7, 5).data().toString(), "320");
    EXPECT_EQ(resets.count(), 0);
}

// A file-state change walks only the value that moved: one note beside
// thousands of missing files does not walk the missing ones, and its row is
// told again by itself.
TEST(ListViewTest, AFileStateChangeWalksOnlyTheValueThatMoved)
{
    Fixture f(3000);
    QSet<QUuid> missing;
    for (int row = 0; row < 3000; ++row)
        if (row != 5)
            missing.insert(f.id(row));
    // 2999 of the 3000 items are missing, all but row 5. This large set then stays as it is while
    // the small map of notes changes, so any work that grows with the missing files would show in
    // the visits.
    f.library.missingIDs.set(missing);
    f.settle();
    const qsizetype visits = f.view->rankVisits();
    QSignalSpy told(f.view->model(), &QAbstractItemModel::dataChanged);
    f.library.fileNotes.set({ { f.id(5), FileNote::inTrash() } });
    f.settle();
    // The notes hold one entry, so one visit is all that is allowed. Going through the missing set
    // again would add 2999.
    EXPECT_EQ(f.view->rankVisits() - visits, 1);
    ASSERT_GE(told.count(), 1);
    for (const QList<QVariant>& span : told) {
        EXPECT_EQ(span.at(0).value<QModelIndex>().row(), 5);
        EXPECT_EQ(span.at(1).value<QModelIndex>().row(), 5);
    }
}

TEST(ListViewTest, ManyChangedRowsAreToldAsOneSpan)
{
    Fixture f(1000);
    letPicturesFinish();
    f.settle();
    QSignalSpy changes(f.view->model(), &QAbstractItemModel::dataChanged);
    QList<ImageAsset> items = f.library.assets.get();
    // More than are told one by one, fewer than make every row drawn again.
    for (qsizetype row = 100; row < 100 + ListTableModel::kRowsToldOneByOne + 10; ++row)
        items[row].updateMetadata([](std::optional<AssetMetadata>& m) { m->pixelWidth = 640; });
    f.library.assets.set(items);
    f.settle();
    QList<std::pair<int, int>> spans;
    for (const auto& change : changes) {
        const QModelIndex top = change[0].value<QModelIndex>();
        const QModelIndex bottom = change[1].value<QModelIndex>();
        if (top.column() == 0 && bottom.column() == 0)
            continue; // a late picture
        spans.append({ top.row(), bottom.row() });
    }
    // The rows changed are 100 up to 100 + kRowsToldOneByOne + 10 - 1, which is the + 9 here. A
    // single span is expected, as the count is above the limit up to which rows are told one by
    // one.
    const QList<std::pair<int, int>> expected { { 100, 100 + int(ListTableModel::kRowsToldOneByOne) + 9 } };
    EXPECT_EQ(spans, expected);
    EXPECT_EQ(f.view->model()->index(120, 5).data().toString(), "640");
}

// A catch-up slice changes a few thousand of a million items: their rows are
// looked up, where a walk over every row for each slice held the window.
TEST(ListViewTest, ChangedRowsFewerThanAShareOfTheRowsAreLookedUp)
{
    Fixture f(20000);
    letPicturesFinish();
    f.settle();
    ListTableModel& model = *f.view->model();
    // Sets the width of count rows starting at from, in a single assignment, and lets the list
    // catch up. Here 1000 of 20000 rows change, one in twenty, few enough for looking the rows up.
    const auto change = [&](qsizetype from, qsizetype count) {
        QList<ImageAsset> items = f.library.assets.get();
        for (qsizetype row = from; row < from + count; ++row)
            items[row].updateMetadata([](std::optional<AssetMetadata>& m) { m->pixelWidth = 640; });
        f.library.assets.set(items);
        f.settle();
    };
    const int walks = model.rowWalks();
    const int builds = model.rowIndexBuilds();
    change(5000, 1000);
    EXPECT_EQ(model.rowWalks(), walks);
    // The rows are the library's items: its index found them.
    EXPECT_EQ(model.rowIndexBuilds(), builds);
    // Row 5999 is the last one changed (5000 + 1000 - 1). Row 6000, just past the end, must still
    // read like row 4999, just before the start, so neither end of the slice has spilled over.
    EXPECT_EQ(model.index(5999, 5).data().toString(), "640");
    EXPECT_EQ(model.index(6000, 5).data().toString(), model.index(4999, 5).data().toString());
}

// Where the library tells the places an assignment changed, the rows are
// those places: no row is looked up, and each changed row is told again.
TEST(ListViewTest, RowsTheLibraryToldAreReloadedWithoutLookingUpTheirItems)
{
    Fixture f(20000);
    letPicturesFinish();
    f.settle();
    ListTableModel& model = *f.view->model();
    const qsizetype lookups = model.rowLookups();
    QSignalSpy told(&model, &QAbstractItemModel::dataChanged);
    QList<ImageAsset> items = f.library.assets.get();
    // A slice of a few thousand, and one row by itself.
    for (qsizetype row = 5000; row < 6000; ++row)
        items[row].updateMetadata([](std::optional<AssetMetadata>& m) { m->pixelWidth = 640; });
    items[17].updateMetadata([](std::optional<AssetMetadata>& m) { m->pixelWidth = 320; });
    f.library.assets.set(items);
    f.settle();
    EXPECT_EQ(model.rowLookups(), lookups);
    EXPECT_EQ(model.index(17, 5).data().toString(), "320");
    EXPECT_EQ(model.index(5999, 5).data().toString(), "640");
    QList<std::pair<int, int>> spans;
    for (const QList<QVariant>& span : std::as_const(told)) {
        const QModelIndex top = span.at(0).value<QModelIndex>();
        const QModelIndex bottom = span.at(1).value<QModelIndex>();
        if (top.column() == 0 && bottom.column() == 0)
            continue; // a late picture
        spans.append({ top.row(), bottom.row() });
    }
    // 1001 rows changed, too many to be told one by one, so they are told as one span from the
    // lowest to the highest. It takes in the unchanged rows between 17 and 5000 as well: they are
    // drawn again but not looked up.
    const QList<std::pair<int, int>> expected { { 17, 5999 } };
    EXPECT_EQ(spans, expected);

    // A file-state change in the same turn names its item only: that one is looked up.
    items = f.library.assets.get();
    items[9000].updateMetadata([](std::optional<AssetMetadata>& m) { m->pixelWidth = 800; });
    f.library.assets.set(items);
    f.library.fileNotes.set({ { f.id(12000), FileNote::inTrash() } });
    // Emptying the spy after both assignments loses nothing, because the list tells its rows only
    // when the event loop runs in settle(). What goes is the span checked above.
    told.clear();
    f.settle();
    EXPECT_EQ(model.rowLookups(), lookups + 1);
    // Two rows are few enough to be told singly, so the top row of each signal is enough. Signals
    // that end in column 0 are thumbnails arriving and are left out. The rows are sorted because
    // the order in which they are told is not part of the rule.
    QList<int> rows;
    for (const QList<QVariant>& span : std::as_const(told))
        if (span.at(1).value<QModelIndex>().column() > 0)
            rows.append(span.at(0).value<QModelIndex>().row());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, QList<int>({ 9000, 12000 }));
}

TEST(ListViewTest, AnEditLeavesTheLibrarysMapUnsharedWhileTheListShowsIt)
{
    // A copy kept by the list would make the next edit copy the whole map.
    Fixture f(6, { { "rating", 110 } });
    f.library.setRating(3, f.ids({ 1 }));
    f.settle();
    f.library.setRating(4, f.ids({ 2, 3 }));
    f.settle();
    // Qt containers share their data until one of the copies is written to. isDetached() is true
    // only while nobody else holds the same data, so it would be false here if the list, or get()
    // itself, had kept or made a copy.
    EXPECT_TRUE(f.library.editedRatings.get().isDetached());
    // The list shows both edits.
    EXPECT_EQ(f.view->model()->index(1, 1).data().toString(), QStringLiteral("★★★☆☆ ☐"));
    EXPECT_EQ(f.view->model()->index(2, 1).data().toString(), QStringLiteral("★★★★☆ ☐"));
}

TEST(ListViewTest, AnotherOrderReloadsTheRows)
{
    Fixture f(4);
    QList<ImageAsset> items = f.library.assets.get();
    std::reverse(items.begin(), items.end());
    f.library.assets.set(items);
    f.settle();
    // No sort field is set, so the displayed order follows library.assets directly, and the last
    // of the four photos is now the first row.
    EXPECT_EQ(f.view->model()->index(0, 1).data().toString(), "IMG_0003.jpg");
}

TEST(ListViewTest, ArrowKeysMoveAndExtendFromTheFixedRow)
{
    Fixture f(10);
    // Nothing selected: Down selects the first row.
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.selectedRows(), QList<int> { 0 });
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.selectedRows(), QList<int> { 2 });
    // The selection has a fixed end, row 2, and a moving one. Three Shift-Downs take the moving
    // end to 5, and Shift-Up brings it back to 4. The plain Down that follows therefore goes to 5,
    // one past the moving end, and not to 3, one past the fixed one.
    for (int i = 0; i < 3; ++i)
        f.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f.selectedRows(), (QList<int> { 2, 3, 4, 5 }));
    f.key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(f.selectedRows(), (QList<int> { 2, 3, 4 }));
    EXPECT_EQ(f.library.selectedIDs.get(), f.ids({ 2, 3, 4 }));
    // A plain arrow moves on from the moving end.
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.selectedRows(), QList<int> { 5 });
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.selectedRows(), QList<int> { 4 });
}

TEST(ListViewTest, ArrowsStopAtTheEnds)
{
    Fixture f(3);
    f.library.selectedIDs.set(f.ids({ 2 }));
    // The anchor is set along with the selection so that the keyboard has a definite row to start
    // from; setting selectedIDs alone leaves the anchor as it was.
    f.library.anchorID.set(f.id(2));
    f.settle();
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.selectedRows(), QList<int> { 2 });
    f.key(Qt::Key_Up);
    f.key(Qt::Key_Up);
    // Two presses take the selection from row 2 to row 0. This third one has nowhere to go and
    // must neither wrap round to the last row nor clear the selection.
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.selectedRows(), QList<int> { 0 });
}

TEST(ListViewTest, ShiftDownWithNothingSelectedSelectsTheFirstRow)
{
    Fixture f(5);
    // With no row to extend from, Shift-Down acts as a plain Down and makes row 0 the fixed end.
    // The second press then extends from it to rows 0 and 1.
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f.selectedRows(), QList<int> { 0 });
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f.selectedRows(), (QList<int> { 0, 1 }));
}

TEST(ListViewTest, PageKeysScrollWithoutMovingTheSelection)
{
    Fixture f(300);
    f.library.selectedIDs.set(f.ids({ 1 }));
    f.library.anchorID.set(f.id(1));
    f.settle();
    const int before = f.table().verticalScrollBar()->value();
    f.key(Qt::Key_PageDown);
    // A page is exactly the height of the viewport in pixels, since the scroll bar counts pixels
    // and not rows. The exact value can only be expected because 300 rows leave more than a page
    // to scroll.
    EXPECT_EQ(f.table().verticalScrollBar()->value(), before + f.table().viewport()->height());
    EXPECT_EQ(f.selectedRows(), QList<int> { 1 });
    f.key(Qt::Key_End);
    EXPECT_EQ(f.table().verticalScrollBar()->value(), f.table().verticalScrollBar()->maximum());
    EXPECT_EQ(f.selectedRows(), QList<int> { 1 });
    // The first arrow only brings the selection back into view.
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.selectedRows(), QList<int> { 1 });
    // Row 1 lies close to the top, so a small scroll value shows that the table came back from the
    // far end. The next Down, with the row in view again, moves the selection to row 2.
    EXPECT_LT(f.table().verticalScrollBar()->value(), 200);
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.selectedRows(), QList<int> { 2 });
    f.key(Qt::Key_Home);
    EXPECT_EQ(f.table().verticalScrollBar()->value(), 0);
}

TEST(ListViewTest, DigitKeysSetLabelsAndAltDigitsRatings)
{
    Fixture f(4);
    f.library.selectedIDs.set(f.ids({ 1, 2 }));
    f.settle();
    f.key(Qt::Key_3);
    // Digits act on the whole selection, so both rows are checked. In this test 3 gives blue, 2
    // gives green and 0 takes the label away, leaving no value at all instead of some neutral
    // colour.
    EXPECT_EQ(test::itemOf(f.library, f.id(1)).label(), LabelColor::blue);
    EXPECT_EQ(test::itemOf(f.library, f.id(2)).label(), LabelColor::blue);
    f.key(Qt::Key_0);
    EXPECT_FALSE(test::itemOf(f.library, f.id(1)).label().has_value());
    f.key(Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(f.library.editedRatings->value(f.id(1)), 3);
    EXPECT_EQ(f.library.editedRatings->value(f.id(2)), 3);
    // Alt with 6 is no rating.
    f.key(Qt::Key_6, Qt::AltModifier);
    // The rating stays at 3: a digit beyond 5 is ignored, neither cut down to 5 nor taken as a
    // label.
    EXPECT_EQ(f.library.editedRatings->value(f.id(1)), 3);
    // Shift with a keypad digit sets a label; Shift with a main-row key typing "#" does not.
    f.key(Qt::Key_2, Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_EQ(test::itemOf(f.library, f.id(1)).label(), LabelColor::green);
    // On many layouts Shift with the main row's 3 arrives as the number sign and not as a digit
    // key. If it were read as 3 the label would turn blue, so the green set just before shows that
    // it was ignored.
    QTest::keyClick(&f.table(), Qt::Key_NumberSign, Qt::ShiftModifier);
    f.settle();
    EXPECT_EQ(test::itemOf(f.library, f.id(1)).label(), LabelColor::green);
}

TEST(ListViewTest, SelectAllSelectsEveryShownItem)
{
    Fixture f(7);
    f.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.library.selectedIDs->size(), 7);
    EXPECT_EQ(f.selectedRows().size(), 7);
}

TEST(ListViewTest, ReturnRenamesInPlaceWithTheNameSelectedUpToItsExtension)
{
    Fixture f(3);
    QString renamedTo;
    // The hook stands in for the real rename, so no file is touched. Returning true reports
    // success to the view.
    f.view->hooks.rename = [&](ImageLibrary&, const QUuid&, const QString& name) {
        renamedTo = name;
        return true;
    };
    f.library.selectedIDs.set(f.ids({ 0, 1 }));
    f.settle();
    f.key(Qt::Key_Return);
    EXPECT_FALSE(f.view->isEditing()); // two items: nothing
    f.library.selectedIDs.set(f.ids({ 1 }));
    f.settle();
    f.key(Qt::Key_Return);
    ASSERT_TRUE(f.view->isEditing());
    auto* editor = f.view->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), "IMG_0001");
    editor->setText(QStringLiteral("Harbour.jpg"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The commit may come after the key press has been handled, so the test waits for the hook to
    // be called and does not check at once.
    EXPECT_TRUE(test::waitUntil([&] { return !renamedTo.isEmpty(); }));
    EXPECT_EQ(renamedTo, "Harbour.jpg");
}

// Three rows with text columns on both sides of one that cannot be edited. The model's columns are
// thumbnail 0, name 1, title 2, size 3, city 4 and isoCountryCode 5; the tests use these numbers.
// Moving between cells has to step over size.
struct EditFixture : Fixture {
    EditFixture()
        : Fixture(3,
            { { "name", 200 }, { "title", 120 }, { "size", 80 }, { "city", 120 }, { "isoCountryCode", 90 } })
    {
    }
    // Returns null when the view declines to open an editor, so callers check the pointer before
    // typing. Each cell gets its own editor, named after its column as in List:title, and a
    // pointer from here must be fetched again after moving to another cell.
    QLineEdit* open(int row, const char* column)
    {
        view->beginEdit(id(row), QString::fromLatin1(column));
        settle();
        return view->editor();
    }
    // Tells no edit (nullopt) apart from an edit to an empty text (an empty string), which a plain
    // value() lookup would merge. The local map keeps the iterator valid until the text has been
    // copied out.
    std::optional<QString> edited(MetaField field, int row) const
    {
        const auto map = library.editedTextFields->value(field);
        const auto found = map.constFind(id(row));
        return found == map.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
};

TEST(ListViewTest, AnEditIsOneUndoStepAndAnUntouchedCellCommitsNothing)
{
    EditFixture f;
    QLineEdit* editor = f.open(0, "title");
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Pier"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return f.edited(MetaField::title, 0).has_value(); }));
    EXPECT_EQ(f.edited(MetaField::title, 0), QStringLiteral("Pier"));
    ASSERT_TRUE(f.library.undoAction->has_value());
    EXPECT_FALSE(f.view->isEditing());
    // Editing a cell does not select its row; the selection was empty before and stays so.
    EXPECT_EQ(f.library.selectedIDs->size(), 0);
    EXPECT_EQ(f.view->model()->index(0, 2).data().toString(), "Pier");
    // One undo takes the whole edit back, and the cell follows.
    UndoRunner::performUndo(f.library);
    f.settle();
    EXPECT_FALSE(f.edited(MetaField::title, 0).has_value());
    EXPECT_EQ(f.view->model()->index(0, 2).data().toString(), "");
    UndoRunner::performRedo(f.library);
    f.settle();
    EXPECT_EQ(f.view->model()->index(0, 2).data().toString(), "Pier");

    // Opening an empty cell and pressing Return leaves everything as it was.
    f.library.clearUndo();
    editor = f.open(1, "title");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return !f.view->isEditing(); }));
    f.settle();
    EXPECT_FALSE(f.edited(MetaField::title, 1).has_value());
    EXPECT_FALSE(f.library.undoAction->has_value());
}

TEST(ListViewTest, EmptyingACellClearsTheField)
{
    EditFixture f;
    f.library.setText(MetaField::city, QStringLiteral("Bergen"), { f.id(0) });
    f.settle();
    QLineEdit* editor = f.open(0, "city");
    ASSERT_NE(editor, nullptr);
    // The editor opens with the stored text, so emptying it is a real change and not a Return on
    // an untouched cell.
    EXPECT_EQ(editor->text(), "Bergen");
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return f.view->model()->index(0, 4).data().toString().isEmpty(); }));
}

TEST(ListViewTest, EscapeRestoresAndCommitsNothing)
{
    EditFixture f;
    QLineEdit* editor = f.open(0, "title");
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Typed"));
    QTest::keyClick(editor, Qt::Key_Escape);
    // Escape may close the editor through queued events, so the loop gets extra turns before the
    // test claims that nothing was stored. A late commit caused by the editor losing focus would
    // show up here.
    f.settle();
    f.settle();
    EXPECT_FALSE(f.view->isEditing());
    EXPECT_FALSE(f.edited(MetaField::title, 0).has_value());
    EXPECT_FALSE(f.library.undoAction->has_value());
}

TEST(ListViewTest, TabMovesAlongTheEditableColumnsAndRows)
{
    EditFixture f;
    QLineEdit* editor = f.open(0, "city");
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Oslo"));
    QTest::keyClick(editor, Qt::Key_Tab);
    ASSERT_TRUE(test::waitUntil([&] {
        auto* next = f.view->editor();
        return next && next->objectName() == "List:isoCountryCode";
    }));
    EXPECT_EQ(f.edited(MetaField::city, 0), QStringLiteral("Oslo"));
    editor = f.view->editor();
    // The ISO filter applies while typing: u, s, 1, a gives USA.
    QTest::keyClicks(editor, QStringLiteral("us1a"));
    // The digit is dropped and the letters are put in capitals as they come: u gives U, s gives
    // US, 1 changes nothing, a gives USA.
    EXPECT_EQ(editor->text(), "USA");
    QTest::keyClick(editor, Qt::Key_Tab);
    // Past the last editable column: the next row's first text cell, not its
    // file name, which only the user's own Return or Rename opens.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* next = f.view->editor();
        return next && next->objectName() == "List:title" && f.table().currentIndex().row() == 1;
    }));
    EXPECT_EQ(f.edited(MetaField::isoCountryCode, 0), QStringLiteral("USA"));
    editor = f.view->editor();
    // Going back from the first text cell of row 1 leads to the last editable cell of row 0. It
    // must open with the USA stored by the Tab before, which shows that Tab commits as well as
    // moves.
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(test::waitUntil([&] {
        auto* next = f.view->editor();
        return next && next->objectName() == "List:isoCountryCode" && next->text() == "USA";
    }));
}

// The window's columns with a Title column added at the end: Tab from a title
// goes on to the next title, and no file is offered for renaming on the way.
TEST(ListViewTest, TabFromTheLastTitleGoesToTheNextTitleAndNeverIntoARename)
{
    QList<ListColumnSpec> columns = MetaColumns::defaultColumns();
    columns.append({ QStringLiteral("title"), 160 });
    Fixture f(3, columns);
    int renames = 0;
    // Each call adds one and reports success, so a rename offered on the way would be counted and
    // would also go through as a real one does.
    f.view->hooks.rename = [&](ImageLibrary&, const QUuid&, const QString&) { return bool(++renames); };
    // Waits until the editor is the one for this column, has the focus and sits in the wanted row.
    // All three are needed: title editors in two rows have the same name, and keys sent before the
    // focus arrives could be missed.
    const auto editing = [&](const char* column, int row) {
        return test::waitUntil([&] {
            QLineEdit* editor = f.view->editor();
            return editor && editor->hasFocus() && editor->objectName() == QLatin1String(column)
                && f.table().currentIndex().row() == row;
        });
    };
    f.view->beginEdit(f.id(0), QStringLiteral("title"));
    ASSERT_TRUE(editing("List:title", 0));
    QTest::keyClicks(f.view->editor(), QStringLiteral("Pier"));
    QTest::keyClick(f.view->editor(), Qt::Key_Tab);
    ASSERT_TRUE(editing("List:title", 1));
    // Typing on as if in the next title names nothing on disk.
    QTest::keyClicks(f.view->editor(), QStringLiteral("Dock"));
    QTest::keyClick(f.view->editor(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(editing("List:title", 0));
    QTest::keyClick(f.view->editor(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !f.view->isEditing(); }));
    f.settle();
    const auto title
        = [&](int row) { return f.library.editedTextFields->value(MetaField::title).value(f.id(row)); };
    EXPECT_EQ(title(0), QStringLiteral("Pier"));
    EXPECT_EQ(title(1), QStringLiteral("Dock"));
    EXPECT_EQ(renames, 0);
}

TEST(ListViewTest, ASecondEditWhileOneIsOpenDoesNothingAndUnavailableFilesAreNotEdited)
{
    EditFixture f;
    ASSERT_NE(f.open(0, "title"), nullptr);
    f.view->beginEdit(f.id(1), QStringLiteral("city"));
    // The open title editor stays and the request for the city cell is dropped, not queued, so
    // text being typed is not taken away by a second request.
    EXPECT_EQ(f.view->editor()->objectName(), "List:title");

    EditFixture missing;
    missing.library.missingIDs.set({ missing.id(2) });
    missing.settle();
    missing.view->beginEdit(missing.id(2), QStringLiteral("title"));
    EXPECT_FALSE(missing.view->isEditing());
    // Row 1 is available, so it is the column that is refused here: size is worked out from the
    // file and has no text to edit. Line by line this separates the two reasons for refusing, the
    // file's state and the kind of column.
    missing.view->beginEdit(missing.id(1), QStringLiteral("size"));
    EXPECT_FALSE(missing.view->isEditing());
}

TEST(ListViewTest, DoubleClickOpensTheMediaViewOrTellsOfAMissingFile)
{
    Fixture f(4);
    QUuid alerted;
    f.view->hooks.missingFileAlert = [&](const QUuid& id) { alerted = id; };
    f.library.missingIDs.set({ f.id(1) });
    f.settle();
    // The view's handler is called directly instead of sending mouse events. A missing file is
    // still selected, so the user sees which one is meant, but the view mode stays as it was; row
    // 2, whose file is there, switches to the media view.
    f.view->rowDoubleClicked(1);
    EXPECT_EQ(alerted, f.id(1));
    EXPECT_EQ(f.library.selectedIDs.get(), f.ids({ 1 }));
    EXPECT_EQ(f.library.viewMode.get(), ViewMode::thumbnails);
    f.view->rowDoubleClicked(2);
    EXPECT_EQ(f.library.viewMode.get(), ViewMode::media);
    f.library.viewMode.set(ViewMode::list);
    // Row 40 does not exist among four rows. The call must do nothing, so the mode set just above
    // stays at list.
    f.view->rowDoubleClicked(40);
    EXPECT_EQ(f.library.viewMode.get(), ViewMode::list);
}

TEST(ListViewTest, HeaderClicksSortTheLibrary)
{
    Fixture f(5);
    const int sizeColumn = *f.view->columnOf(QStringLiteral("size"));
    // Calling the header's signal directly does what a click on that column would, without working
    // out a position for the mouse. The column's number is looked up from its id, so the test does
    // not depend on its place in the default layout.
    f.table().horizontalHeader()->sectionClicked(sizeColumn);
    f.settle();
    EXPECT_EQ(f.library.sortField.get(), SortField::size);
    EXPECT_TRUE(f.library.sortAscending.get());
    EXPECT_EQ(f.table().horizontalHeader()->sortIndicatorSection(), sizeColumn);
    f.table().horizontalHeader()->sectionClicked(sizeColumn);
    f.settle();
    EXPECT_FALSE(f.library.sortAscending.get());
    EXPECT_EQ(f.table().horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // While scanning a click changes nothing.
    f.library.isScanning.set(true);
    f.table().horizontalHeader()->sectionClicked(*f.view->columnOf(QStringLiteral("name")));
    f.settle();
    EXPECT_EQ(f.library.sortField.get(), SortField::size);
    // The header moves its sort arrow by itself when clicked. As the click was refused, the arrow
    // has to be back on the size column, or it would point at an order that the library does not
    // have.
    EXPECT_EQ(f.table().horizontalHeader()->sortIndicatorSection(), sizeColumn);
}

// A header sort puts the same rows in another order: the table lays them out
// again without a reset, its selection and keyboard row stay on their items,
// and only the rows shown have their heights and texts worked out, with no
// row looked up through an index of every row.
TEST(ListViewTest, AHeaderSortLaysTheSameRowsOutAgainAndWorksOutOnlyTheRowsShown)
{
    constexpr int count = 3000;
    Fixture f(count);
    ListTableModel& model = *f.view->model();
    const int nameColumn = *f.view->columnOf(QStringLiteral("name"));
    QHeaderView& header = *f.table().horizontalHeader();
    const auto sortAndWait = [&] {
        header.sectionClicked(nameColumn);
        // Sorts are finished apart from the click that starts them, so the count of those still
        // being applied has to reach zero before rows are compared. An ASSERT inside a lambda
        // leaves only the lambda, not the test.
        ASSERT_TRUE(test::waitUntil([&] { return f.library.sortsBeingApplied() == 0; }));
        f.settle();
    };
    // The items are in name order: the first click leaves them where they are.
    sortAndWait();
    f.library.selectedIDs.set(f.ids({ 2, 5 }));
    f.settle();
    // NoUpdate moves the keyboard's row without touching the selection of rows 2 and 5, so the two
    // can be followed separately through the sort.
    f.table().selectionModel()->setCurrentIndex(model.index(5, 1), QItemSelectionModel::NoUpdate);
    const int heights = f.view->rowHeightsWorkedOut();
    const int texts = model.textsMade();
    const int builds = model.rowIndexBuilds();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);

    sortAndWait();
    ASSERT_FALSE(f.library.sortAscending.get());
    EXPECT_EQ(model.index(0, nameColumn).data().toString(), "IMG_2999.jpg");
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 1);
    // Turning 3000 rows round sends row r to 2999 - r: row 2 to 2997, which is count - 3, and row
    // 5 to 2994, which is count - 6.
    EXPECT_EQ(f.selectedRows(), (QList<int> { count - 6, count - 3 }));
    EXPECT_EQ(f.table().currentIndex().row(), count - 6);
    // id() reads the library's new order while the index reads the table's. Comparing them shows
    // that the keyboard's row sits on the right item and that both orders agree.
    EXPECT_EQ(f.table().currentIndex().data(ListTableModel::ItemIDRole).toUuid(), f.id(count - 6));
    // The selection was brought into view.
    EXPECT_TRUE(f.table().viewport()->rect().contains(f.table().visualRect(model.index(count - 6, 1))));
    // Counts the rows from the top to the bottom edge of the viewport, partly shown ones included.
    // The limits below grow with this number and not with 3000, so they hold for other fonts and
    // row heights.
    const int shown = f.table().rowAt(f.table().viewport()->height() - 1) - f.table().rowAt(0) + 1;
    ASSERT_GT(shown, 5);
    // A few passes over the rows shown, none over every row.
    EXPECT_LE(f.view->rowHeightsWorkedOut() - heights, 4 * (shown + 1));
    EXPECT_LE(model.textsMade() - texts, 4 * shown * model.columnCount());
    EXPECT_EQ(model.rowIndexBuilds(), builds);

    // Many selected rows are selected again after the next sort, on the same items.
    ImageLibrary::IDSet many;
    for (int row = 0; row < 100; ++row)
        many.insert(f.id(row));
    f.library.selectedIDs.set(many);
    f.settle();
    sortAndWait();
    ASSERT_TRUE(f.library.sortAscending.get());
    QList<int> expected;
    // In descending order rows 0 to 99 are IMG_2999 down to IMG_2900. Sorted ascending again,
    // these items fill the last hundred rows, 2900 to 2999.
    for (int row = count - 100; row < count; ++row)
        expected.append(row);
    EXPECT_EQ(f.selectedRows(), expected);
    EXPECT_EQ(resets.count(), 0);
}

TEST(ListViewTest, ColumnsThatNeverSortGetNoIndicator)
{
    Fixture f(3, { { "name", 200 }, { "pages", 60 } });
    f.library.setSort(SortField::name, true);
    f.settle();
    f.table().horizontalHeader()->sectionClicked(2);
    f.settle();
    // The click on pages, model column 2, leaves sorting by name in place, and the arrow stays on
    // column 1 instead of following the click.
    EXPECT_EQ(f.library.sortField.get(), SortField::name);
    EXPECT_EQ(f.table().horizontalHeader()->sortIndicatorSection(), 1);
}

TEST(ListViewTest, MovingAndResizingColumnsWritesTheLayoutBack)
{
    Fixture f(3, { { "name", 200 }, { "size", 90 }, { "city", 120 } });
    QSignalSpy resets(f.view->model(), &QAbstractItemModel::modelReset);
    QHeaderView* header = f.table().horizontalHeader();
    // These are visual places counted with the thumbnail at 0: city moves from place 3 to place 1,
    // ahead of name and size. The stored layout leaves the thumbnail out, so it reads city, name,
    // size.
    header->moveSection(3, 1);
    f.settle();
    EXPECT_EQ(f.library.listColumns.get(),
        (QList<ListColumnSpec> { { "city", 120 }, { "name", 200 }, { "size", 90 } }));
    // resizeSection() takes a logical section, which is why the column is looked up by its id and
    // not by where it is seen.
    header->resizeSection(*f.view->columnOf(QStringLiteral("size")), 150);
    f.settle();
    EXPECT_EQ(f.library.listColumns->at(2), (ListColumnSpec { "size", 150 }));
    // Written back by the list itself: no rebuild follows.
    EXPECT_EQ(resets.count(), 0);
    // The thumbnail column stays first.
    header->moveSection(0, 2);
    f.settle();
    EXPECT_EQ(header->logicalIndex(0), 0);
    // The first move tried to take the thumbnail away from the front, this one tries to push
    // another column in before it. Both have to be put back.
    header->moveSection(2, 0);
    f.settle();
    EXPECT_EQ(header->logicalIndex(0), 0);
}

TEST(ListViewTest, TheColumnMenuTogglesColumns)
{
    Fixture f(3, { { "name", 200 } });
    QMenu* menu = f.view->columnMenu();
    QAction* city = nullptr;
    QAction* name = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->data().toString() == "city")
            city = action;
        if (action->data().toString() == "name")
            name = action;
    }
    ASSERT_TRUE(city && name);
    // The check marks are brought up to date when the menu is about to open, so the signal is sent
    // by hand before they are read, here and again after the change.
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(name->isChecked());
    EXPECT_FALSE(city->isChecked());
    city->trigger();
    f.settle();
    // A column switched on goes to the end of the layout with a width of its own, here 120.
    // Switching name off later takes out that entry alone and keeps the rest in order.
    EXPECT_EQ(f.library.listColumns.get(), (QList<ListColumnSpec> { { "name", 200 }, { "city", 120 } }));
    EXPECT_EQ(f.view->model()->columns(), (QStringList { "thumb", "name", "city" }));
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(city->isChecked());
    name->trigger();
    f.settle();
    EXPECT_EQ(f.view->model()->columns(), (QStringList { "thumb", "city" }));
}

TEST(ListViewTest, MenusHaveTheirSectionsAndSeparators)
{
    for (const auto kind : { ColumnMenuLayout::Kind::columnMenu, ColumnMenuLayout::Kind::sortMenu }) {
        QMenu menu;
        // Counts the entries made through the function handed to populate(), at the top level and
        // in submenus alike. Separators and the submenus themselves are not made by it.
        int made = 0;
        ColumnMenus::populate(menu, kind, [&](const QString& title, const QString& id, QMenu& into) {
            ++made;
            auto* action = new QAction(title, &into);
            action->setData(id);
            return action;
        });
        const QList<QAction*> actions = menu.actions();
        int separators = 0;
        int top = 0;
        // Counts where the duration column is offered. The same id may stand in more than one
        // group, so the loop looks at the top level and inside each submenu; three places in all
        // are expected for both kinds of menu.
        int durations = 0;
        for (QAction* action : actions) {
            separators += action->isSeparator() ? 1 : 0;
            top += !action->isSeparator() && !action->menu() ? 1 : 0;
            durations += action->data() == QStringLiteral("duration") ? 1 : 0;
            if (QMenu* sub = action->menu()) {
                for (QAction* entry : sub->actions())
                    durations += entry->data() == QStringLiteral("duration") ? 1 : 0;
            }
        }
        EXPECT_FALSE(actions.first()->isSeparator());
        EXPECT_FALSE(actions.last()->isSeparator());
        EXPECT_EQ(separators, 4);
        EXPECT_EQ(durations, 3);
        if (kind == ColumnMenuLayout::Kind::columnMenu) {
            EXPECT_EQ(top, 15);
            EXPECT_EQ(made, 15 + 107);
        } else {
            EXPECT_EQ(top, 16); // Label follows Rating
        }
    }
}

// What a menu entry reads on screen: its title with the mnemonic marks taken out.
QStringList shownSubmenuTitles(const QMenu& menu)
{
    // In a menu's text a single ampersand marks the shortcut letter and a double one is shown as
    // one. iconText() gives the title with the marks taken out: Dates && Times reads Dates &
    // Times, while an unescaped title would lose its ampersand.
    QStringList shown;
    for (QAction* action : menu.actions())
        if (action->menu())
            shown << action->iconText();
    return shown;
}

TEST(ListViewTest, GroupTitlesWithAnAmpersandReadAsWritten)
{
    Fixture f(1);
    QMenu sortMenu;
    f.view->fillSortMenu(sortMenu);
    QMenu* sortBy = nullptr;
    for (QAction* action : sortMenu.actions())
        if (action->menu() && !sortBy)
            sortBy = action->menu();
    ASSERT_TRUE(sortBy);
    const QList<std::pair<ColumnMenuLayout::Kind, QMenu*>> menus {
        { ColumnMenuLayout::Kind::columnMenu, f.view->columnMenu() },
        { ColumnMenuLayout::Kind::sortMenu, sortBy },
    };
    for (const auto& [kind, menu] : menus) {
        const QStringList shown = shownSubmenuTitles(*menu);
        for (const ColumnMenuLayout::Submenu& group : ColumnMenuLayout::submenus(kind))
            EXPECT_TRUE(shown.contains(group.title)) << group.title.toStdString();
    }
    EXPECT_TRUE(shownSubmenuTitles(*f.view->columnMenu()).contains("Dates & Times"));
}

// How many pixels of the area are drawn in the colour or nearly (more than half
// the way from the background to it).
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, const QColor& background)
{
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
    };
    // Text edges are blended with the background, so exact matches would miss most of a thin
    // letter. White on the selection colour (48, 140, 198) lies about 244 apart, so pixels closer
    // than about 122 to white count. If both colours were equal the limit would be 0 and nothing
    // would be counted.
    const double within = distance(colour, background) / 2;
    int near = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            near += distance(image.pixelColor(x, y), colour) < within ? 1 : 0;
    return near;
}

TEST(ListViewTest, ASelectedRowDrawsItsLabelledTextReadably)
{
    Fixture f(3, { { "name", 200 } });
    QList<ImageAsset> items = f.library.assets.get();
    for (ImageAsset& item : items)
        item.setLabel(LabelColor::blue);
    f.library.assets.set(items);
    QPalette palette = f.table().palette();
    // The palette is fixed in the test so that highlight, text and background are known colours,
    // well apart from the label's blue, whatever theme the desktop uses.
    const QColor selection(48, 140, 198);
    palette.setColor(QPalette::Highlight, selection);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    f.table().setPalette(palette);
    f.library.selectSingle(f.id(1));
    f.settle();
    const QColor blue = LabelSwatches::displayColor(LabelColor::blue);
    const QImage shot = f.table().viewport()->grab().toImage();
    // The column is found by its id in the model; visualRect() gives the cell in the viewport's
    // coordinates, which are those of the picture grabbed above.
    const int nameColumn = f.view->model()->columns().indexOf("name");
    const QRect selected = f.table().visualRect(f.view->model()->index(1, nameColumn));
    const QRect plain = f.table().visualRect(f.view->model()->index(2, nameColumn));
    ASSERT_TRUE(selected.isValid() && plain.isValid());
    // Unselected, the row keeps its label's colour; selected, the selection's text colour.
    EXPECT_GT(pixelsNear(shot, plain, blue, Qt::white), 0);
    EXPECT_EQ(pixelsNear(shot, selected, blue, selection), 0);
    EXPECT_GT(pixelsNear(shot, selected, Qt::white, selection), 0);
}

// The cells leave Fusion's item drawing out where it draws nothing: once the
// cell's own text and icon are left out, a cell neither selected nor under
// the mouse gets nothing from it, a selected one its highlight.
TEST(ListViewTest, FusionDrawsNothingForACellThatIsNotSelected)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    QTableView table;
    // Draws a single item cell on white with the given state added to enabled and active. No text
    // or icon is set in the option, so what appears comes from the style's own background and
    // highlight.
    const auto drawn = [&](QStyle::State state) {
        QStyleOptionViewItem option;
        option.initFrom(&table);
        option.rect = QRect(2, 2, 120, 28);
        option.state = QStyle::State_Enabled | QStyle::State_Active | state;
        option.features = QStyleOptionViewItem::Alternate;
        option.showDecorationSelected = true; // as a table's cells are
        QImage image(130, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        fusion->drawControl(QStyle::CE_ItemViewItem, &option, &painter, &table);
        return image;
    };
    QImage white(130, 40, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    // Compared with an untouched image pixel by pixel. If a Fusion style ever painted something
    // for a plain cell, leaving the call out would change how the list looks, and this check would
    // tell.
    EXPECT_TRUE(drawn({}) == white);
    EXPECT_FALSE(drawn(QStyle::State_Selected) == white);
}

// Another style is asked for every cell.
TEST(ListViewTest, AnotherStyleDrawsEveryCell)
{
    struct Marking : QProxyStyle {
        Marking()
            : QProxyStyle(QStringLiteral("Fusion"))
        {
        }
        void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
            const QWidget* widget) const override
        {
            QProxyStyle::drawControl(element, option, painter, widget);
            // Fills the upper half of the cell after the normal drawing, so the mark lies on top
            // and shows that this style was really asked for the cell.
            if (element == CE_ItemViewItem)
                painter->fillRect(option->rect.adjusted(0, 0, 0, -option->rect.height() / 2), Qt::magenta);
        }
    };
    Fixture f(3, { { "name", 200 } });
    Marking marking;
    f.table().setStyle(&marking);
    const QImage shot = f.table().viewport()->grab().toImage();
    const QRect cell = f.table().visualRect(f.view->model()->index(2, 1));
    ASSERT_TRUE(cell.isValid());
    EXPECT_EQ(shot.pixelColor(cell.center().x(), cell.top() + 2), QColor(Qt::magenta));
    // A widget does not own the style set on it. The style is declared after the fixture and so is
    // destroyed before it; taking it off here keeps the table from pointing at a style that is
    // gone.
    f.table().setStyle(nullptr);
}

TEST(ListViewTest, RowsDroppedFromThisTableReorderAndForeignReorderDataIsNotTrusted)
{
    Fixture f(5);
    f.library.selectedIDs.set(f.ids({ 3 }));
    f.settle();
    // A reorder value from anywhere but this table (another process) is no reorder.
    QMimeData foreign;
    // This has the same format and value as a reorder from the list itself. It is refused all the
    // same, because the source is null and the view has begun no drag: the format alone does not
    // make it a reorder.
    foreign.setData(QStringLiteral("com.vantorelle.list-row-reorder"), "3");
    EXPECT_FALSE(f.view->canDrop(foreign, nullptr));
    EXPECT_FALSE(f.view->drop(foreign, nullptr, 0, false));
    EXPECT_EQ(f.items()[0].id(), f.id(0));
}

TEST(ListViewTest, TilesFromAnotherWindowGoToTheHook)
{
    Fixture f(5);
    // Both values start as the opposite of what is expected, -1 and true, so the checks at the end
    // can only hold if the hook was called with the right arguments.
    qsizetype at = -1;
    bool copied = true;
    f.view->hooks.acceptTilesDrop = [&](const QMimeData&, ImageLibrary&, qsizetype index, bool copy) {
        at = index;
        copied = copy;
        return true;
    };
    QMimeData tiles;
    tiles.setData(QStringLiteral("com.vantorelle.tiles"), "{}");
    EXPECT_TRUE(f.view->canDrop(tiles, nullptr));
    EXPECT_TRUE(f.view->drop(tiles, nullptr, 2, false));
    // The drop is given as a row of the table, while the hook receives a place in the library, so
    // the row is turned into one by absoluteIndex().
    EXPECT_EQ(at, f.library.absoluteIndex(2));
    EXPECT_FALSE(copied);
}

TEST(ListViewTest, AMissingFileGetsItsBorderAndRowRedraw)
{
    Fixture f(4);
    QSignalSpy changes(f.view->model(), &QAbstractItemModel::dataChanged);
    f.library.missingIDs.set({ f.id(2) });
    f.settle();
    // Pictures arriving meanwhile redraw their own rows, so look for the missing one's.
    const bool rowRedrawn = std::any_of(changes.cbegin(), changes.cend(), [](const QList<QVariant>& change) {
        return change[0].value<QModelIndex>().row() == 2 && change[1].value<QModelIndex>().row() == 2;
    });
    EXPECT_TRUE(rowRedrawn);
}

TEST(ListViewTest, RatingCellsTellTheirState)
{
    Fixture f(2, { { "rating", 110 }, { "latitude", 100 } });
    f.library.setRating(-1, { f.id(0) });
    f.settle();
    const QModelIndex rating = f.view->model()->index(0, 1);
    // A rating of -1 is a state of its own: no star is filled and the box is crossed, where a
    // normal rating shows an empty box. The text is also drawn in the palette's placeholder
    // colour.
    EXPECT_EQ(rating.data().toString(), QStringLiteral("☆☆☆☆☆ ☒"));
    EXPECT_TRUE(rating.data(ListTableModel::RatingRole).toBool());
    EXPECT_EQ(rating.data(Qt::ForegroundRole).value<QColor>(),
        QApplication::palette().color(QPalette::PlaceholderText));
}

} // namespace
} // namespace vt

namespace vt {
namespace {

// Whether a click left an edit to open once the double-click interval is over.
bool clickEditPending(const ListView& view)
{
    // The timer is recognised by how it is set up: active, single-shot and as long as the
    // double-click interval. Another child timer with the same settings would count too, so the
    // view must not use one for something else if this is to stay exact.
    const QList<QTimer*> timers = view.findChildren<QTimer*>();
    return std::any_of(timers.cbegin(), timers.cend(), [](const QTimer* timer) {
        return timer->isActive() && timer->isSingleShot()
            && timer->interval() == QApplication::doubleClickInterval();
    });
}

TEST(ListViewMouseTest, AClickOnTheOnlySelectedRowOpensItsCellAfterTheDoubleClickInterval)
{
    EditFixture f;
    f.library.selectedIDs.set(f.ids({ 1 }));
    f.settle();
    const QRect cell
        = f.table().visualRect(f.view->model()->index(1, *f.view->columnOf(QStringLiteral("title"))));
    QTest::mouseClick(f.table().viewport(), Qt::LeftButton, {}, cell.center());
    // Nothing opens yet, because a second click within the interval would make it a double-click.
    // The waiting timer is the evidence that the click was understood as a wish to edit.
    EXPECT_FALSE(f.view->isEditing());
    EXPECT_TRUE(clickEditPending(*f.view));
    ASSERT_TRUE(test::waitUntil([&] { return f.view->isEditing(); }));
    EXPECT_EQ(f.view->editor()->objectName(), "List:title");

    // A click on a row that was not the only selected one opens nothing.
    EditFixture g;
    g.library.selectedIDs.set(g.ids({ 0 }));
    g.settle();
    const QRect other
        = g.table().visualRect(g.view->model()->index(1, *g.view->columnOf(QStringLiteral("title"))));
    QTest::mouseClick(g.table().viewport(), Qt::LeftButton, {}, other.center());
    // Row 0 was selected, so the click on row 1 only selects that row and sets the anchor. That
    // row being the only selected one afterwards must not start an edit: what counts is the
    // selection before the click.
    EXPECT_EQ(g.library.selectedIDs.get(), g.ids({ 1 }));
    EXPECT_EQ(g.library.anchorID.get(), g.id(1));
    EXPECT_FALSE(clickEditPending(*g.view));
    EXPECT_FALSE(g.view->isEditing());
}

TEST(ListViewMouseTest, ShiftClickSelectsFromTheAnchor)
{
    Fixture f(8);
    f.library.selectedIDs.set(f.ids({ 2 }));
    f.library.anchorID.set(f.id(2));
    f.settle();
    const QRect row5 = f.table().visualRect(f.view->model()->index(5, 1));
    QTest::mouseClick(f.table().viewport(), Qt::LeftButton, Qt::ShiftModifier, row5.center());
    f.settle();
    EXPECT_EQ(f.library.selectedIDs.get(), f.ids({ 2, 3, 4, 5 }));
    // The anchor stays at row 2, the fixed end, although row 5 was clicked. The keyboard takes row
    // 5 as the moving end, so Shift-Up shortens the selection to rows 2 to 4.
    EXPECT_EQ(f.library.anchorID.get(), f.id(2));
    // Shift-Up continues from the clicked end.
    f.key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(f.library.selectedIDs.get(), f.ids({ 2, 3, 4 }));
}

TEST(ListViewMouseTest, ARowMenuOffersToEditTheClickedTextColumn)
{
    EditFixture f;
    f.library.selectedIDs.set(f.ids({ 1 }));
    f.settle();
    // The texts are copied out because the menu and its actions are gone at the end of the inner
    // block.
    QStringList titles;
    {
        QMenu menu;
        f.view->fillRowMenu(menu, 1, QStringLiteral("city"));
        for (QAction* action : menu.actions())
            titles << action->text();
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Edit City…")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Rename…")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Show in File Manager")));
    // Not for the name column (it has Rename…), nor with two rows selected.
    QMenu byName;
    f.view->fillRowMenu(byName, 1, QStringLiteral("name"));
    for (QAction* action : byName.actions())
        EXPECT_FALSE(action->text().startsWith(QStringLiteral("Edit ")));
    f.library.selectedIDs.set(f.ids({ 0, 1 }));
    f.settle();
    QMenu two;
    f.view->fillRowMenu(two, 1, QStringLiteral("city"));
    for (QAction* action : two.actions())
        EXPECT_FALSE(action->text().startsWith(QStringLiteral("Edit ")));
}

TEST(ListViewMouseTest, TheSortMenuSortsTheLibrary)
{
    Fixture f(4);
    QMenu menu;
    f.view->fillSortMenu(menu);
    // The menu has exactly three entries: the submenu of fields, a separator and the entry that
    // inverts the order. The places used below depend on this, so the test stops here if it
    // differs.
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0]->text(), "Sort by");
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    EXPECT_EQ(menu.actions()[2]->text(), "Invert Sort Order");
    QAction* bySize = nullptr;
    for (QAction* action : menu.actions()[0]->menu()->actions()) {
        if (action->text() == "File Size")
            bySize = action;
    }
    ASSERT_NE(bySize, nullptr);
    // Without a sort there is nothing to invert.
    EXPECT_FALSE(menu.actions()[2]->isEnabled());
    bySize->trigger();
    EXPECT_EQ(f.library.sortField.get(), SortField::size);
    // The menu is filled anew because the entry was disabled when the first one was made without a
    // sort. Choosing a field sorts ascending, so inverting it gives false.
    QMenu again;
    f.view->fillSortMenu(again);
    again.actions()[2]->trigger();
    EXPECT_FALSE(f.library.sortAscending.get());
}

TEST(ListViewMouseTest, AnIsoCodeOfTwoLettersCommitsNothingAndShowsTheStoredCode)
{
    EditFixture f;
    f.library.setText(MetaField::isoCountryCode, QStringLiteral("NOR"), { f.id(0) });
    f.settle();
    QLineEdit* editor = f.open(0, "isoCountryCode");
    ASSERT_NE(editor, nullptr);
    // Two letters are a code begun but not finished. Return closes the editor, but the stored NOR
    // is neither replaced by US nor cleared, and the cell shows NOR again.
    editor->setText(QStringLiteral("US"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return !f.view->isEditing(); }));
    f.settle();
    EXPECT_EQ(f.edited(MetaField::isoCountryCode, 0), QStringLiteral("NOR"));
    EXPECT_EQ(
        f.view->model()->index(0, *f.view->columnOf(QStringLiteral("isoCountryCode"))).data().toString(),
        "NOR");
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(ListViewDragTest, OwnRowsDroppedOnTheListReorderAndNeverImport)
{
    Fixture f(5);
    f.library.selectedIDs.set(f.ids({ 3, 4 }));
    f.settle();
    const QUuid third = f.id(3);
    const QUuid fourth = f.id(4);
    // The caller owns the data returned, hence the unique_ptr. Starting the drag also makes the
    // view remember the dragged ids until endRowDrag(), which is what lets it know its own drag
    // again when it is dropped.
    std::unique_ptr<QMimeData> data(f.view->beginRowDrag({ 3, 4 }));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls().size(), 2);
    EXPECT_EQ(data->data(QStringLiteral("com.vantorelle.list-row-reorder")), "3");
    EXPECT_TRUE(f.view->canDrop(*data, f.view->table()));
    EXPECT_TRUE(f.view->drop(*data, f.view->table(), 1, false));
    f.view->endRowDrag(Qt::MoveAction);
    f.settle();
    // The data carries file addresses too, so that other programs can take the files. Dropped on
    // its own list it must still count as a move: five items remain, and 0, 1, 2, 3, 4 becomes 0,
    // 3, 4, 1, 2.
    EXPECT_EQ(f.library.assets->size(), 5);
    EXPECT_EQ(f.items()[1].id(), third);
    EXPECT_EQ(f.items()[2].id(), fourth);
    EXPECT_FALSE(f.view->draggedIDs().has_value());
}

TEST(ListViewDragTest, ARefusedDragOffersOnlyTheReorderAndExplainsWhenDroppedNowhere)
{
    Fixture f(4);
    f.library.missingIDs.set({ f.id(1) });
    f.settle();
    QList<QUuid> explained;
    f.view->hooks.refusedDragAlert = [&](const QList<QUuid>& ids) { explained = ids; };
    bool tilesAdded = false;
    f.view->hooks.addTilesToDrag
        = [&](QMimeData&, const QUuid&, const QList<QPair<QUuid, QString>>&) { tilesAdded = true; };
    std::unique_ptr<QMimeData> data(f.view->beginRowDrag({ 0, 1 }));
    ASSERT_TRUE(data);
    // One missing file among the dragged rows is enough to refuse the files of all of them, so no
    // addresses and no tiles are offered, not even for row 0, which is available. The data still
    // exists, so rows can be reordered.
    EXPECT_TRUE(f.view->refusedDrag());
    EXPECT_FALSE(data->hasUrls());
    EXPECT_FALSE(tilesAdded);
    // IgnoreAction is what Qt reports when nothing took the drop. Only then is the refusal
    // explained, with the ids of all the rows dragged, in their order.
    f.view->endRowDrag(Qt::IgnoreAction);
    EXPECT_EQ(explained, (QList<QUuid> { f.id(0), f.id(1) }));

    // A normal drag dropped nowhere explains nothing.
    explained.clear();
    std::unique_ptr<QMimeData> fine(f.view->beginRowDrag({ 2 }));
    EXPECT_TRUE(fine->hasUrls());
    EXPECT_TRUE(tilesAdded);
    f.view->endRowDrag(Qt::IgnoreAction);
    EXPECT_TRUE(explained.isEmpty());
}

QString jpeg(const test::TempFolder& folder, const QString& name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    const QString path = folder.file(name);
    EXPECT_TRUE(image.save(path, "jpg"));
    return path;
}

TEST(ListViewPictureTest, ThumbnailsArriveAndTurnWithTheOrientationEdit)
{
    test::TempFolder folder;
    const QString path = jpeg(folder, "wide.jpg", QSize(400, 200));
    ImageLibrary library;
    CatalogPictures pictures(library);
    ImageAsset item(QUuid::createUuid(), path, QStringLiteral("jpg"));
    AssetMetadata record;
    record.pixelWidth = 400;
    record.pixelHeight = 200;
    record.extendedMetadata = ExtendedMetadata();
    item.setMetadata(record);
    library.listColumns.set({ { "name", 200 } });
    library.assets.set({ item });
    // Drops any picture already kept for this path, so the one shown below has to be made from the
    // file just written.
    pictures.evictThumbnails(path, false);
    ListView view(library, pictures);
    view.show();
    const QModelIndex thumb = view.model()->index(0, 0);
    (void)thumb.data(Qt::DecorationRole); // asks
    // The first request only starts the work and the picture comes later, so the same role is read
    // again until it gives an image. The index stays usable meanwhile as no reset or new order
    // happens.
    ASSERT_TRUE(test::waitUntil([&] { return !thumb.data(Qt::DecorationRole).value<QImage>().isNull(); }));
    const QImage shown = thumb.data(Qt::DecorationRole).value<QImage>();
    EXPECT_GT(shown.width(), shown.height());

    // Orientation 6 is a quarter turn, so a picture of 400 by 200 has to be shown taller than
    // wide. The wait below checks the shape as well as the presence, since the old wide picture
    // may still be given for a moment.
    library.editedOrientations.set({ { item.id(), 6 } });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    (void)thumb.data(Qt::DecorationRole);
    ASSERT_TRUE(test::waitUntil([&] {
        const QImage turned = thumb.data(Qt::DecorationRole).value<QImage>();
        return !turned.isNull() && turned.height() > turned.width();
    }));
    letPicturesFinish();
}

// Straight-line distance between the red, green and blue parts of two colours: 0 for equal ones
// and about 442 between black and white. Alpha is left out.
double distance(const QColor& a, const QColor& b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// Pictures made at once, of the size asked for, while a test runs.
struct InstantPictures {
    // Puts a quick maker into the shared service and keeps the old one for the destructor. It has
    // to be declared before the Fixture, so that the Fixture is destroyed first and its pictures
    // have finished before the old maker comes back.
    InstantPictures()
        : previous(std::exchange(
            ThumbnailService::shared().maker, [](const ThumbnailService::Request& request, bool*) {
                ThumbnailService::Result result;
                // The longer side is the size asked for but no more than 64, and the height is
                // three quarters of it: a request for 200 gives 64 by 48.
                const int side = int(std::min(request.maxPixel, 64.0));
                result.image = QImage(side, side * 3 / 4, QImage::Format_RGB32);
                result.image.fill(Qt::darkCyan);
                result.ext = QStringLiteral("jpg");
                return std::optional<ThumbnailService::Result>(result);
            }))
    {
    }
    ~InstantPictures() { ThumbnailService::shared().maker = std::move(previous); }
    ThumbnailService::Maker previous;
};

// Each page down draws the texts of the rows it shows once: the pictures that
// arrive for them meanwhile redraw their own column only.
TEST(ListViewPictureTest, PagingWorksOutTheTextsOfTheRowsShownOnceWhileTheirPicturesArrive)
{
    InstantPictures instant;
    Fixture f(400, { { "name", 200 }, { "size", 80 }, { "fileType", 60 } });
    letPicturesFinish();
    f.settle();
    ListTableModel& model = *f.view->model();
    KeyTableView& table = f.table();
    for (int page = 0; page < 3; ++page) {
        const int texts = model.textsMade();
        f.key(Qt::Key_PageDown);
        // The first row shown after the page down. Its picture arriving shows that the redraw
        // caused by pictures has really taken place before the texts are counted.
        const QModelIndex thumb = model.index(table.rowAt(0), 0);
        ASSERT_TRUE(
            test::waitUntil([&] { return !thumb.data(Qt::DecorationRole).value<QImage>().isNull(); }));
        letPicturesFinish();
        f.settle();
        const int shown = table.rowAt(table.viewport()->height() - 1) - table.rowAt(0) + 1;
        ASSERT_GT(shown, 5);
        EXPECT_GT(model.textsMade() - texts, 0);
        // Three text columns, each worked out at most once for each row shown: 12 rows allow 36
        // texts. A picture that redrew its whole row would add to this and go over the limit.
        EXPECT_LE(model.textsMade() - texts, shown * 3) << "page " << page;
    }
    // The pictures found their rows without an index of every row.
    EXPECT_EQ(model.rowIndexBuilds(), 0);
}

// Audio files made by ffmpeg: the row of the one with cover art shows its
// cover; the other the window's music note, where the desktop may have no
// icon at all.
TEST(ListViewPictureTest, AudioRowsShowTheirCoverArtElseTheirKindsSymbol)
{
    // Without the tool no audio files can be made, so the test is reported as skipped and not as
    // failed.
    if (test::findTool(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    test::TempFolder folder;
    QString why;
    const test::AudioClips clips = test::AudioClips::make(folder, &why);
    ASSERT_FALSE(clips.bare.isEmpty()) << why.toStdString();
    const QString& bare = clips.bare;
    const QString& covered = clips.covered;
    const QColor coverColour = clips.coverColour;

    ImageLibrary library;
    CatalogPictures pictures(library);
    library.listColumns.set({ { "name", 200 } });
    library.assets.set({ ImageAsset(QUuid::createUuid(), bare, QStringLiteral("mp3"), std::nullopt,
                             std::nullopt, MediaKind::audio),
        ImageAsset(QUuid::createUuid(), covered, QStringLiteral("mp3"), std::nullopt, std::nullopt,
            MediaKind::audio) });
    ListView view(library, pictures);
    // A symbol of a colour no row has otherwise.
    const QColor mark(255, 0, 255);
    QStringList asked;
    // The hook gives a plain square of the marking colour in place of an icon and notes each name
    // asked for, so the test can find the symbol by its pixels and count the requests.
    view.hooks.symbol = [&](const QString& name, const QColor&) {
        asked << name;
        QPixmap drawn(16, 16);
        drawn.fill(mark);
        return QIcon(drawn);
    };
    view.resize(600, 300);
    view.show();
    QCoreApplication::processEvents();
    const QModelIndex song = view.model()->index(0, 0);
    const QModelIndex album = view.model()->index(1, 0);
    const auto marked = [&](const QImage& shot, const QModelIndex& cell) {
        int count = 0;
        const QRect area = view.table()->visualRect(cell);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += distance(shot.pixelColor(x, y), mark) < 30 ? 1 : 0;
        return count;
    };
    QImage shot;
    // Each turn takes a new picture of the table, as two things have to come true together: the
    // cover of the second file has been decoded and the symbol of the first has been painted.
    EXPECT_TRUE(test::waitUntil([&] {
        shot = view.table()->viewport()->grab().toImage();
        return !album.data(Qt::DecorationRole).value<QImage>().isNull() && marked(shot, song) > 0;
    })) << marked(shot, song)
        << " pixels of the symbol";
    EXPECT_EQ(song.data(ListTableModel::NoPictureRole).toString(), QStringLiteral("music.note"));
    EXPECT_EQ(song.data(Qt::ToolTipRole).toString(), QStringLiteral("No picture of this file"));
    // The table was drawn once or more while waiting, yet the symbol was asked for a single time,
    // so the list keeps the icon and does not fetch it for each drawing.
    EXPECT_EQ(asked, QStringList { QStringLiteral("music.note") });
    // All 256 pixels of the 16 by 16 symbol are there, so it is drawn whole and neither scaled nor
    // cut off by its cell.
    EXPECT_EQ(marked(shot, song), 16 * 16);
    EXPECT_EQ(marked(shot, album), 0);
    const QImage art = album.data(Qt::DecorationRole).value<QImage>();
    // Only near equality is asked for, since the cover has been through encoding and scaling,
    // which shift colours a little.
    EXPECT_LT(distance(art.pixelColor(art.rect().center()), coverColour), 40);
    letPicturesFinish();
}

TEST(ListViewPictureTest, AnItemWithoutAPixelSizeTakesItsDecodedPicturesShapeAtTheNextLayout)
{
    test::TempFolder folder;
    const QString path = jpeg(folder, "wide.jpg", QSize(400, 200));
    ImageLibrary library;
    CatalogPictures pictures(library);
    ImageAsset item(QUuid::createUuid(), path, QStringLiteral("jpg"));
    AssetMetadata record;
    record.extendedMetadata = ExtendedMetadata();
    item.setMetadata(record);
    library.listColumns.set({ { "name", 200 } });
    LibraryViewSettings::setListSize(library, ListSize::large);
    library.assets.set({ item });
    pictures.evictThumbnails(path, false);
    ListView view(library, pictures);
    view.show();
    // Not decoded yet: a square row.
    EXPECT_EQ(view.table()->rowHeight(0), 132);
    // The picture the grid shows at the catalog's thumbnail size is decoded.
    bool decoded = false;
    // Asks for the picture through CatalogPictures, not through the list, at the size the grid
    // would use on this screen. The list is not told of it here and can only find it when it next
    // lays out its rows.
    pictures.thumbnail(item, library.thumbnailSize.get() * view.table()->devicePixelRatioF(),
        [&](std::optional<QImage> image) { decoded = image.has_value(); });
    ASSERT_TRUE(test::waitUntil([&] { return decoded; }));
    // The rows are laid out again: the picture gives the shape.
    LibraryViewSettings::setListSize(library, ListSize::medium);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // A medium thumbnail has a side of 64. The decoded 400 by 200 picture makes the row half of
    // that and 4, so 36, where a square one would be 68.
    EXPECT_EQ(view.table()->rowHeight(0), 36);
    letPicturesFinish();
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(ListViewSizeTest, TheListSizeSetsTheThumbnailColumnAndRowHeights)
{
    // Photos of 4000 by 3000: rows three quarters of the thumbnail's side, and 4.
    Fixture f(3);
    EXPECT_EQ(f.table().columnWidth(0), 44);
    const int fontSize = QFontInfo(QApplication::font()).pixelSize();
    // A small thumbnail has a side of 32, so a 4000 by 3000 photo needs 24 + 4 = 28 pixels. With a
    // large font the line of text needs more, and the taller of the two wins.
    EXPECT_EQ(f.table().rowHeight(1), std::max(28, fontSize + 12));
    LibraryViewSettings::setListSize(f.library, ListSize::large);
    f.settle();
    EXPECT_EQ(f.table().columnWidth(0), 140);
    // The large side is 128: three quarters of it is 96, and 4 more makes 100. The column is 12
    // wider than the side, 140 here as it was 44 for 32.
    EXPECT_EQ(f.table().rowHeight(1), 100);
    // The metadata columns keep their widths.
    EXPECT_EQ(f.table().columnWidth(1), 220);
}

// An item of a pixel size; 0 by 0 for one whose size is not known.
ImageAsset shaped(const QString& name, qint64 width, qint64 height, int orientation = 1)
{
    ImageAsset item = picture(name, [&](ExtendedMetadata& ext) { ext.setOrientation(orientation); });
    // The record is copied, changed and set back as a whole, so what picture() filled in besides
    // the pixel size stays. It is dereferenced without a check, since items from picture() have
    // metadata.
    AssetMetadata record = *item.metadata();
    record.pixelWidth = width;
    record.pixelHeight = height;
    item.setMetadata(record);
    return item;
}

TEST(ListViewSizeTest, EachRowIsAsTallAsItsItemsShape)
{
    Fixture f(0);
    // Tall enough to show every row: rows get their heights as they are shown.
    f.view->resize(900, 800);
    LibraryViewSettings::setListSize(f.library, ListSize::large);
    f.library.assets.set(
        { shaped("wide.jpg", 4000, 3000), shaped("tall.jpg", 3000, 4000), shaped("turned.jpg", 4000, 3000, 6),
            shaped("unknown.jpg", 0, 0), shaped("panorama.jpg", 8000, 1000) });
    f.settle();
    ASSERT_EQ(f.view->model()->rowCount(), 5);
    // Wide items get lower rows; tall, square and unknown ones keep the thumbnail's side.
    EXPECT_EQ(f.table().rowHeight(0), 100);
    EXPECT_EQ(f.table().rowHeight(1), 132);
    EXPECT_EQ(f.table().rowHeight(2), 132);
    EXPECT_EQ(f.table().rowHeight(3), 132);
    // By shape alone a row of 8000 by 1000 would be 128 / 8 + 4 = 20 pixels high. It is higher
    // because a row does not go below what a line of text needs.
    EXPECT_EQ(f.table().rowHeight(4), 27);
    // The rows stack at their own heights.
    EXPECT_EQ(f.table().rowViewportPosition(2) - f.table().rowViewportPosition(0), 232);

    // A turn of the wide picture makes it tall.
    f.library.editedOrientations.set({ { f.id(0), 6 } });
    f.settle();
    EXPECT_EQ(f.table().rowHeight(0), 132);

    // A small list keeps a line of text in a panorama's row.
    LibraryViewSettings::setListSize(f.library, ListSize::small);
    f.settle();
    EXPECT_EQ(f.table().rowHeight(1), 36);
    const int fontSize = QFontInfo(QApplication::font()).pixelSize();
    EXPECT_GE(f.table().rowHeight(4), fontSize + 12);
    EXPECT_LT(f.table().rowHeight(4), 36);
}

// Rows are given their shapes' heights as they come into view; the rest keep
// the square height until then, so a large list works out no height of a row
// it does not show.
TEST(ListViewSizeTest, RowsTakeTheirShapesHeightsAsTheyComeIntoView)
{
    Fixture f(0);
    LibraryViewSettings::setListSize(f.library, ListSize::large);
    QList<ImageAsset> items;
    // Odd rows are wide, 100 pixels high, and even ones tall, 132. Row 399 is therefore a wide
    // one, whose height differs from the square height given to rows not shown yet.
    for (int i = 0; i < 400; ++i)
        items << (i % 2 ? shaped(QStringLiteral("wide%1.jpg").arg(i), 4000, 3000)
                        : shaped(QStringLiteral("tall%1.jpg").arg(i), 3000, 4000));
    f.library.assets.set(items);
    f.settle();
    KeyTableView& table = f.table();
    const int shown = table.rowAt(table.viewport()->height() - 1) + 1;
    ASSERT_GT(shown, 2);
    EXPECT_EQ(table.rowHeight(1), 100);
    EXPECT_EQ(table.rowHeight(2), 132);
    EXPECT_EQ(table.rowHeight(399), 132);
    // The work is bounded by the rows shown, with room for a few layout passes and one extra row
    // at the edge, and not by the 400 rows in the list.
    EXPECT_LE(f.view->rowHeightsWorkedOut(), 4 * (shown + 1));

    // A page down: the rows now shown have their own heights.
    f.key(Qt::Key_PageDown);
    const int top = table.rowAt(0);
    const int bottom = table.rowAt(table.viewport()->height() - 1);
    ASSERT_GT(top, shown - 2);
    for (int row = top; row <= bottom; ++row)
        EXPECT_EQ(table.rowHeight(row), row % 2 ? 100 : 132) << row;
    // A wide row below the view is square until it is shown.
    const int below = (bottom + 2) | 1;
    ASSERT_LT(below, 399);
    EXPECT_EQ(table.rowHeight(below), 132);

    // At the end the last row ends where the table does, at its own height.
    f.key(Qt::Key_End);
    EXPECT_EQ(table.rowHeight(399), 100);
    EXPECT_EQ(table.rowHeight(398), 132);
    // The last rows shrink from 132 to 100 when they are shown, which changes the table's length
    // while it is scrolled to its end. The scroll position has to follow, or a gap would stay
    // below the last row.
    EXPECT_EQ(table.rowViewportPosition(399) + table.rowHeight(399), table.viewport()->height());
    EXPECT_LT(f.view->rowHeightsWorkedOut(), 200);
}

// Rows shown earlier keep the heights they had until they are shown again: a
// row revealed below rows that grow as they come into view is still shown
// whole.
TEST(ListViewSizeTest, ARevealedRowStaysInViewWhenTheRowsAboveItTakeTheirHeights)
{
    Fixture f(0);
    LibraryViewSettings::setListSize(f.library, ListSize::large);
    QList<ImageAsset> items;
    for (int i = 0; i < 400; ++i)
        items << shaped(QStringLiteral("wide%1.jpg").arg(i), 4000, 3000);
    f.library.assets.set(items);
    f.settle();
    KeyTableView& table = f.table();
    // Rows from 330 on are shown at the wide rows' height, then left.
    for (const int row : { 330, 336, 342, 347 }) {
        table.scrollTo(f.view->model()->index(row, 1), QAbstractItemView::PositionAtTop);
        f.settle();
    }
    ASSERT_EQ(table.rowHeight(350), 100);
    f.key(Qt::Key_Home);
    // Turned, they are tall; nobody looks at them yet.
    QHash<QUuid, int> turned;
    for (int row = 330; row < 352; ++row)
        turned.insert(f.id(row), 6);
    f.library.editedOrientations.set(turned);
    f.settle();
    // The turn gives these rows a new shape, but they are out of view and still have the old
    // height. The reveal below therefore starts from heights that are too low.
    ASSERT_EQ(table.rowHeight(350), 100);

    f.library.selectedIDs.set(f.ids({ 352 }));
    f.library.keepSelectionInView();
    f.settle();
    // If three rows above grew from 100 to 132 as they came into view, row 352 would be pushed
    // down by 96 pixels, perhaps past the lower edge. Its position has to be corrected after the
    // heights are set, not only before.
    const int top = table.rowViewportPosition(352);
    EXPECT_GE(top, 0);
    EXPECT_LE(top + table.rowHeight(352), table.viewport()->height());
    EXPECT_EQ(table.rowHeight(351), 132);
}

TEST(ListViewSizeTest, AnItemsRowFollowsItsDetailsReadLater)
{
    Fixture f(0);
    LibraryViewSettings::setListSize(f.library, ListSize::medium);
    f.library.assets.set({ shaped("a.jpg", 0, 0), shaped("b.jpg", 0, 0) });
    f.settle();
    // An unknown size gives a square: 64 + 4 = 68. Once the details say 4000 by 2000 the row is 32
    // + 4 = 36, and its neighbour, still unknown, keeps 68.
    EXPECT_EQ(f.table().rowHeight(0), 68);
    ImageLibrary::Items items = f.library.assets.get();
    AssetMetadata read = *items[0].metadata();
    read.pixelWidth = 4000;
    read.pixelHeight = 2000;
    items[0].setMetadata(read);
    f.library.assets.set(items);
    f.settle();
    EXPECT_EQ(f.table().rowHeight(0), 36);
    EXPECT_EQ(f.table().rowHeight(1), 68);
}

TEST(ListViewSizeTest, ARevealRequestScrollsTheFirstSelectedRowIntoView)
{
    Fixture f(400);
    // Two rows are selected, and the first in the table's order, 350, is the one that must be
    // wholly visible.
    f.library.selectedIDs.set(f.ids({ 350, 360 }));
    f.library.keepSelectionInView();
    f.settle();
    const QRect row = f.table().visualRect(f.view->model()->index(350, 1));
    EXPECT_TRUE(f.table().viewport()->rect().contains(row));
}

// The list lies hidden beside the grid until the window shows it, as in a
// catalog window: whatever happened meanwhile, it opens on the selection.
TEST(ListViewSizeTest, TheListOpensOnTheSelectionMadeOrSortedWhileItWasHidden)
{
    struct Case {
        const char* name;
        bool shownBefore;
        bool sortedWhileHidden;
    };
    for (const Case& c : { Case { "never shown before", false, false }, Case { "shown before", true, false },
             Case { "sorted while hidden", false, true } }) {
        SCOPED_TRACE(c.name);
        ImageLibrary library;
        CatalogPictures pictures { library };
        library.assets.set(photos(400));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* list = new ListView(library, pictures);
        // The list is hidden or shown explicitly before it joins the window. An explicitly hidden
        // child stays hidden when its parent is shown, which gives the case of a list that was
        // never seen.
        list->setVisible(c.shownBefore);
        // The layout makes the window the list's parent, so the window deletes it. The window is
        // declared after the library and the pictures and is destroyed before them, so the list
        // never outlives what it refers to.
        layout->addWidget(list);
        window.resize(900, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        list->hide();
        const QUuid chosen = library.cachedDisplayedAssets()[350].id();
        library.selectedIDs.set({ chosen });
        QCoreApplication::processEvents();
        if (c.sortedWhileHidden) {
            library.setSort(SortField::name, false);
            ASSERT_TRUE(test::waitUntil([&] { return library.sortsBeingApplied() == 0; }));
            QCoreApplication::processEvents();
        }
        list->show();
        KeyTableView& table = *list->table();
        const auto inView = [&] {
            // The row is looked up anew at each try, as it depends on the order now in force, and
            // an item not in the list has no row.
            const std::optional<int> row = list->rowOf(chosen);
            return row && table.viewport()->rect().contains(table.visualRect(list->model()->index(*row, 1)));
        };
        EXPECT_TRUE(test::waitUntil(inView));
        // Sorted by name descending, row 350 of 400 becomes 399 - 350 = 49. Without the sort it
        // stays at 350.
        EXPECT_EQ(list->rowOf(chosen), c.sortedWhileHidden ? 49 : 350);
    }
    letPicturesFinish();
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(ListViewKeysTest, DeleteAsksToRemoveAndCtrlDeleteTrashesTheSelectedFiles)
{
    Fixture f(4);
    int removals = 0;
    QStringList trashed;
    // Both hooks only take notes, so no item is removed and no file is moved. That also lets the
    // second key act on the same selection as the first.
    f.view->hooks.removeSelected = [&] { ++removals; };
    f.view->hooks.moveToTrash = [&](const QStringList& paths) { trashed = paths; };
    f.library.selectedIDs.set(f.ids({ 1, 2 }));
    f.settle();
    f.key(Qt::Key_Backspace);
    EXPECT_EQ(removals, 1);
    EXPECT_TRUE(trashed.isEmpty());
    f.key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(trashed, (QStringList { f.items()[1].path(), f.items()[2].path() }));
    EXPECT_EQ(removals, 1);
}

TEST(ListViewMouseTest, AClickInsideAMultipleSelectionNarrowsItWhenTheMouseGoesUp)
{
    Fixture f(6);
    f.library.selectedIDs.set(f.ids({ 1, 2, 3 }));
    f.settle();
    const QPoint row2 = f.table().visualRect(f.view->model()->index(2, 1)).center();
    QTest::mousePress(f.table().viewport(), Qt::LeftButton, {}, row2);
    f.settle();
    // The press alone leaves all three rows selected, so that a drag starting here could still
    // take them along. Only the release without a drag shows that a single row was meant, and then
    // the anchor moves to it too.
    EXPECT_EQ(f.library.selectedIDs->size(), 3);
    QTest::mouseRelease(f.table().viewport(), Qt::LeftButton, {}, row2);
    f.settle();
    EXPECT_EQ(f.library.selectedIDs.get(), f.ids({ 2 }));
    EXPECT_EQ(f.library.anchorID.get(), f.id(2));
}

} // namespace
} // namespace vt
