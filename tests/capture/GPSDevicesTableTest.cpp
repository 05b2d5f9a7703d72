/*
 * Drives the device table's controller and model without a view: sorted rows, check boxes that
 * write to the trust store, selection kept by device key, and new rows held back while a mouse
 * button is down. The fixture answers the mouse question from a flag and records each selection
 * the controller reports. Several tests count model signals, because a needless reload is as much
 * a failure here as a wrong row.
 */
#include "capture/GPSDevices.h"
#include "capture/GPSDevicesTableController.h"
#include "capture/GPSDevicesTableModel.h"
#include "capture/GPSTrust.h"

#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QSize>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Row = GPSDevices::Row;
const QString kNote = QStringLiteral("Ignores this device\u2019s \u201Cno fix\u201D flag");

// Builds a row whose key is "Make", the separator U+001F and the name. Equal names give equal
// keys, so a test can write row("A").key to look up a device it showed earlier.
Row row(const QString& name, int items = 1, const QString& note = {})
{
    return Row { QStringLiteral("Make") + QChar(0x1F) + name, name, items, note };
}

class GPSDevicesTableTest : public ::testing::Test {
protected:
    // Reads the names through the model's indexes, so they come in the order shown and not in the
    // order passed in.
    QStringList shownNames() const
    {
        QStringList names;
        for (int i = 0; i < model()->rowCount(); ++i)
            names << model()->index(i, 0).data().toString();
        return names;
    }
    GPSDevicesTableModel* model() const { return controller.model(); }

    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("Defaults.json")) };
    GPSTrust trust { defaults };
    // Declared after the trust store it is built on, so it is also destroyed before it.
    GPSDevicesTableController controller { trust };
    bool mouseDown = false;
    QList<QSet<QString>> reported;

    void SetUp() override
    {
        // The lambda reads the flag at each call, so a test can press or release the button
        // halfway through. With the flag false, rows are shown at once.
        controller.mouseIsDown = [this] { return mouseDown; };
        controller.onSelection = [this](const QSet<QString>& keys) { reported.append(keys); };
    }
};

TEST_F(GPSDevicesTableTest, ColumnAndRows)
{
    EXPECT_EQ(model()->columnCount(), 1);
    EXPECT_EQ(model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Device"));
    // The rows come in the wrong order on purpose. Sorting puts Camera 2 first, which leaves the
    // row with the note at index 1.
    controller.show({ row("Camera 10", 2, kNote), row("Camera 2") });
    EXPECT_EQ(shownNames(), (QStringList { "Camera 2", "Camera 10" }));
    const QModelIndex noted = model()->index(1, 0);
    EXPECT_EQ(noted.data(GPSDevicesTableModel::NoteRole).toString(), kNote);
    // The height depends on the note: 40 with one, 24 without.
    EXPECT_EQ(noted.data(Qt::SizeHintRole).toSize().height(), 40);
    EXPECT_EQ(model()->index(0, 0).data(Qt::SizeHintRole).toSize().height(), 24);
    EXPECT_EQ(noted.data(Qt::ToolTipRole).toString(), QStringLiteral("Camera 10"));
    EXPECT_TRUE(model()->flags(noted) & Qt::ItemIsUserCheckable);
}

TEST_F(GPSDevicesTableTest, CheckBoxesChangeTrustAtOnce)
{
    controller.show({ row("A"), row("B") });
    const QModelIndex a = model()->index(0, 0);
    EXPECT_EQ(a.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // Setting the check state writes straight to the trust store. The index stays usable
    // afterwards, and the same one reads back the new state.
    ASSERT_TRUE(model()->setData(a, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(trust.isTrusted(row("A").key));
    EXPECT_EQ(a.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    ASSERT_TRUE(model()->setData(a, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(trust.isTrusted(row("A").key));

    // A change made elsewhere shows with the next rows, without a reload.
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(model(), &QAbstractItemModel::dataChanged);
    trust.set(row("B").key, false);
    controller.show({ row("B"), row("A") });
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    // Only B is announced as changed. It was passed first but sorts to row 1.
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(model()->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
}

TEST_F(GPSDevicesTableTest, EqualRowsCauseNoReload)
{
    controller.show({ row("A"), row("B") });
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    // Order of arrival does not count as a difference, since the rows are compared as sorted.
    controller.show({ row("B"), row("A") });
    EXPECT_EQ(resets.count(), 0);
    // A new item count is enough for a reload, even with the same names.
    controller.show({ row("B", 2), row("A") });
    EXPECT_EQ(resets.count(), 1);
}

TEST_F(GPSDevicesTableTest, RowsWaitWhileAMouseButtonIsDown)
{
    int asked = 0;
    // Replaces the fixture's lambda with one that also counts the calls, which shows when the
    // controller has tried again.
    controller.mouseIsDown = [&] {
        ++asked;
        return mouseDown;
    };
    controller.show({ row("A") });
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    mouseDown = true;
    controller.show({ row("A"), row("B") });
    controller.show({ row("A"), row("B"), row("C") });
    // Neither of the two lists passed while the button was down may show yet.
    EXPECT_EQ(shownNames(), QStringList { "A" });
    ASSERT_TRUE(controller.pending());
    // Still down at the first retry: waits again.
    const int beforeRetry = asked;
    // A further question means the retry has run. The button is still down, so the rows must go on
    // waiting.
    ASSERT_TRUE(test::waitUntil([&] { return asked > beforeRetry; }));
    EXPECT_EQ(shownNames(), QStringList { "A" });
    EXPECT_TRUE(controller.pending());
    mouseDown = false;
    ASSERT_TRUE(test::waitUntil([&] { return model()->rowCount() == 3; }));
    // Two lists were held back but only one reload follows: the later list replaced the earlier
    // one.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_FALSE(controller.pending());
}

TEST_F(GPSDevicesTableTest, SelectionFollowsKeysAcrossReloads)
{
    controller.show({ row("B"), row("C"), row("D") });
    controller.select({ row("C").key, row("D").key });
    EXPECT_EQ(controller.selectedKeys(), (QSet<QString> { row("C").key, row("D").key }));
    EXPECT_TRUE(reported.isEmpty()); // selecting by the controller reports nothing

    // New rows shift the order: the same devices stay selected, unreported.
    controller.show({ row("A"), row("B"), row("C"), row("D") });
    // C and D move from rows 1 and 2 to rows 2 and 3. A selection kept by row number would now be
    // B and C.
    EXPECT_EQ(controller.selectedKeys(), (QSet<QString> { row("C").key, row("D").key }));
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(controller.selectionModel()->selectedRows().size(), 2);

    // A device that is gone: the smaller selection is reported.
    controller.show({ row("A"), row("C") });
    EXPECT_EQ(controller.selectedKeys(), QSet<QString> { row("C").key });
    // The owner of onSelection did not ask for this change, so it has to be told that D is no
    // longer selected.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], QSet<QString> { row("C").key });

    // A selection made by the user is reported.
    controller.selectionModel()->select(
        model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(reported.size(), 2);
    // The report carries the whole selection, not just the row that was added.
    EXPECT_EQ(reported[1], (QSet<QString> { row("A").key, row("C").key }));
}

TEST_F(GPSDevicesTableTest, SortingReversesNamesAndTieBreaks)
{
    // This row and the next share a name and differ only in the key, "a" against "b", so the key
    // has to decide their order.
    const Row first { QStringLiteral("a") + QChar(0x1F) + QStringLiteral("Same"), QStringLiteral("Same"), 1,
        {} };
    const Row second { QStringLiteral("b") + QChar(0x1F) + QStringLiteral("Same"), QStringLiteral("Same"), 1,
        {} };
    controller.show({ second, row("Zed"), first, row("Alpha") });
    EXPECT_EQ(model()->rows(), (QList<Row> { row("Alpha"), first, second, row("Zed") }));
    controller.select({ first.key });

    model()->sort(0, Qt::DescendingOrder);
    // Descending order is the exact reverse, tie-break included: second now comes before first.
    EXPECT_EQ(model()->rows(), (QList<Row> { row("Zed"), second, first, row("Alpha") }));
    EXPECT_EQ(controller.selectedKeys(), QSet<QString> { first.key });
    // The selected device went from row 1 to row 2, and the selection went with it.
    EXPECT_EQ(controller.selectionModel()->selectedRows().value(0).row(), 2);
    // Later rows keep the chosen direction.
    controller.show({ row("Alpha"), row("Beta") });
    EXPECT_EQ(shownNames(), (QStringList { "Beta", "Alpha" }));
}

} // namespace
} // namespace vt
