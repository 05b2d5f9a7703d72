/*
 * Checks that selection, item changes and menu commands pass correctly between a catalog's library
 * and its window. The fixture fills the library, opens a window on it and counts the model's
 * signals that announce rebuilt rows. Each test then changes one side and compares the other; a
 * count still at 0 shows that the rows were kept. Changes made in the library reach the list
 * through the event loop, so tests wait for them, while choices made in the list are in the
 * library at once.
 */
#include "window/ui/CatalogWindow.h"
#include "catalog/Catalog.h"
#include "library/ImageLibrary.h"
#include "library/LabelColor.h"
#include "support/TestSupport.h"
#include "window/ui/WindowAlerts.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vt {
namespace {

// A catalog of many items in its window, and a record of every time the
// list's rows were rebuilt.
class CatalogWindowTest : public ::testing::Test {
protected:
    static constexpr int kItems = 3000;
    Catalog catalog;
    // In the order of the library's items, so ids[i] is row i until a test puts an item in front.
    QList<QUuid> ids;
    std::unique_ptr<CatalogWindow> window;
    // Belongs to the window and is gone once the window is reset.
    QAbstractItemView* list = nullptr;
    int rebuilds = 0;

    void SetUp() override
    {
        ImageLibrary::Items items;
        for (int i = 0; i < kItems; ++i) {
            ids << QUuid::createUuid();
            // Five digits with leading zeros: item 7 is /photos/00007.jpg. No such files are made,
            // which the rebuild test relies on.
            items << ImageAsset(ids.last(), QStringLiteral("/photos/%1.jpg").arg(i, 5, 10, QChar(u'0')),
                QStringLiteral("jpg"));
        }
        catalog.library().assets.set(items);
        window = std::make_unique<CatalogWindow>(catalog);
        list = window->findChild<QAbstractItemView*>();
        ASSERT_TRUE(list && list->model() && list->selectionModel());
        ASSERT_EQ(window->rowCount(), kItems);
        QAbstractItemModel* model = list->model();
        // Connected only after the first fill, which therefore does not count. A change of data
        // within existing rows is not counted either, as it keeps the rows.
        const auto count = [this] { ++rebuilds; };
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, count);
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, count);
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, count);
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, count);
    }

    // The window's model counts into rebuilds, which is declared after the window and so would end
    // before it. Resetting here ends the window while all the members still exist.
    void TearDown() override { window.reset(); }

    ImageLibrary& library() { return catalog.library(); }

    QSet<int> selectedRows() const
    {
        QSet<int> rows;
        // The selection model reports a row here only when every column of it is selected.
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            rows.insert(index.row());
        return rows;
    }

    QSet<int> rowsOf(const ImageLibrary::IDSet& chosen) const
    {
        QSet<int> rows;
        for (int row = 0; row < ids.size(); ++row)
            if (chosen.contains(ids[row]))
                rows.insert(row);
        return rows;
    }
};

TEST_F(CatalogWindowTest, LibrarySelectionIsShownWithoutRebuildingTheRows)
{
    const ImageLibrary::IDSet all(ids.cbegin(), ids.cend());
    library().selectedIDs.set(all);
    ASSERT_TRUE(test::waitUntil([&] { return selectedRows().size() == kItems; }));

    // Rows 0, 3, 6 up to 2997, 1000 in all: many separate ranges, where selecting everything needs
    // just one.
    ImageLibrary::IDSet everyThird;
    for (int i = 0; i < kItems; i += 3)
        everyThird.insert(ids[i]);
    library().selectedIDs.set(everyThird);
    ASSERT_TRUE(test::waitUntil([&] { return selectedRows() == rowsOf(everyThird); }));

    window->selectItems({ ids[7] });
    // No wait here: selectItems() has to change the list before it returns.
    EXPECT_EQ(selectedRows(), QSet<int> { 7 });
    library().selectedIDs.set({});
    EXPECT_TRUE(test::waitUntil([&] { return selectedRows().isEmpty(); }));
    // Checked last, so it covers all four selection changes above.
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(window->rowCount(), kItems);
    EXPECT_EQ(window->rowText(7, 0), QStringLiteral("00007.jpg"));
}

TEST_F(CatalogWindowTest, ChoosingRowsSelectsTheirItemsWithoutRebuildingTheRows)
{
    list->selectAll();
    EXPECT_EQ(library().selectedIDs.get(), ImageLibrary::IDSet(ids.cbegin(), ids.cend()));

    QAbstractItemModel* model = list->model();
    // Spans all columns, since selectedRows() leaves out rows selected only in part.
    // ClearAndSelect drops the 3000 rows chosen before.
    const QItemSelection two(model->index(10, 0), model->index(11, model->columnCount() - 1));
    list->selectionModel()->select(two, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(library().selectedIDs.get(), (ImageLibrary::IDSet { ids[10], ids[11] }));

    // The library's notice of its new selection leaves the list as the user made it.
    QCoreApplication::processEvents();
    // Nothing is expected to change, so there is no condition to wait for; the second pass gives a
    // turn to work the first one started.
    QCoreApplication::processEvents();
    EXPECT_EQ(selectedRows(), (QSet<int> { 10, 11 }));
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(CatalogWindowTest, AnItemChangedInPlaceKeepsTheRowsAndNoEarlierList)
{
    window->selectItems({ ids[7] });
    // Copies of a QList share their storage until one is written to. Writing to after[3] gives
    // after its own storage, and before keeps the earlier list.
    ImageLibrary::Items before = library().assets.get();
    ImageLibrary::Items after = before;
    after[3].setLabel(LabelColor::red);
    library().assets.set(after);
    after = {};
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(selectedRows(), QSet<int> { 7 });
    // Every value of the earlier list but one is in the new list too: rows
    // holding the earlier list would hold that one value twice. The passes
    // that compare the two lists on threads let go of it when they end.
    EXPECT_TRUE(test::waitUntil([&] { return before.isDetached(); }));
}

TEST_F(CatalogWindowTest, NewItemsAreShownAndTheSelectionStays)
{
    library().selectedIDs.set({ ids[2] });
    ASSERT_TRUE(test::waitUntil([&] { return selectedRows() == QSet<int> { 2 }; }));

    ImageLibrary::Items items = library().assets.get();
    // Put in front, the new item moves every other one down a row: ids[2] goes from row 2 to row
    // 3. The selection must follow the item and not the row number. Rows have to be added here, so
    // rebuilds is not checked.
    items.prepend(ImageAsset(QUuid::createUuid(), QStringLiteral("/photos/new.jpg"), QStringLiteral("jpg")));
    library().assets.set(items);
    ASSERT_TRUE(test::waitUntil([&] { return window->rowCount() == kItems + 1; }));
    EXPECT_EQ(window->rowText(0, 0), QStringLiteral("new.jpg"));
    EXPECT_EQ(selectedRows(), QSet<int> { 3 });
    EXPECT_EQ(library().selectedIDs.get(), ImageLibrary::IDSet { ids[2] });
}

TEST_F(CatalogWindowTest, ReadChangesAndRebuildReachTheLibrary)
{
    CommandResponder* commands = window->windowCommands();
    MenuItemState readChanges { QStringLiteral("readChangesFromFiles:") };
    MenuItemState rebuild { QStringLiteral("rebuildItem:") };
    ASSERT_TRUE(commands->answers(readChanges.action));
    ASSERT_TRUE(commands->answers(rebuild.action));
    // With nothing selected the window still answers both commands, but neither is enabled.
    EXPECT_FALSE(commands->validateMenuItem(readChanges));
    EXPECT_FALSE(commands->validateMenuItem(rebuild));

    // Read Changes is offered only for items another application changed.
    library().selectedIDs.set({ ids[0] });
    EXPECT_FALSE(commands->validateMenuItem(readChanges));
    EXPECT_TRUE(commands->validateMenuItem(rebuild));
    library().fileNotes.set({ { ids[0], FileNote::changed() } });
    EXPECT_TRUE(commands->validateMenuItem(readChanges));
    commands->perform(readChanges);
    // The item is marked as soon as the command returns and unmarked when the read ends. The wait
    // keeps that read from running into the rebuild below.
    EXPECT_TRUE(library().writingIDs.contains(ids[0]));
    ASSERT_TRUE(test::waitUntil([&] { return library().writingIDs.isEmpty(); }));

    // The files are not there: the rebuild's result sheet says so.
    QList<WindowAlerts::Alert> alerts;
    // Stands in for the real alerts: records each one and picks its first choice at once, which
    // agrees to the rebuild. An alert may come without a callback, so that is tested before the
    // call.
    window->alertAsker = [&](const WindowAlerts::Alert& alert, WindowAlerts::Answered answered) {
        alerts << alert;
        WindowAlerts::Answer first;
        first.index = 0;
        if (answered)
            answered(first);
    };
    library().fileNotes.set({});
    commands->perform(rebuild);
    // The first alert is the question and the result comes later, so the wait is for the result's
    // title.
    const bool reported = test::waitUntil(
        [&] { return !alerts.isEmpty() && alerts.last().message == QStringLiteral("Rebuild Item"); });
    // The lambda refers to the local alerts, so it is removed before an assertion can leave the
    // test; otherwise the window would keep it beyond the life of that list.
    window->alertAsker = {};
    ASSERT_TRUE(reported);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Rebuild 1 item?"));
    EXPECT_EQ(
        alerts.last().informative, QStringLiteral("1 file could not be read; it shows as File not found."));
}

} // namespace
} // namespace vt
