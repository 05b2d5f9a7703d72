/*
 * Puts the real table view on a controller and sends it mouse clicks, to check the layout, the
 * check boxes and sorting by the header. Click positions are worked out from the cells as laid
 * out, so the fixture shows the window and waits for it before a test begins. Clicks go to the
 * viewports because visualRect gives its rectangles in viewport coordinates.
 */
#include "capture/ui/GPSDevicesTableView.h"
#include "capture/ui/GPSDeviceCell.h"
#include "capture/GPSDevicesTableController.h"
#include "capture/GPSDevicesTableModel.h"
#include "capture/GPSTrust.h"

#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Row = GPSDevices::Row;

Row row(const QString& name, const QString& note = {})
{
    return Row { QStringLiteral("Make") + QChar(0x1F) + name, name, 1, note };
}

class GPSDevicesTableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Always answers no, so the rows are in the table at once and not held back for a retry.
        controller.mouseIsDown = [] { return false; };
        controller.show({ row("Camera A"),
            row("Camera B", QStringLiteral("Ignores this device\u2019s \u201Cno fix\u201D flag")),
            row("Camera C") });
        view.resize(500, 300);
        view.show();
        // A fatal failure in SetUp makes the test framework skip the test body, so no click is
        // sent to a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Asks the cell class for the box, so the clicks follow if the box is drawn elsewhere in the
    // row.
    QPoint boxCentre(int row) const
    {
        return GPSDeviceCell::boxRect(view.visualRect(view.model()->index(row, 0)), &view).center();
    }

    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("Defaults.json")) };
    GPSTrust trust { defaults };
    GPSDevicesTableController controller { trust };
    // Declared last and so destroyed first, while the controller and the selection model it shares
    // are still there.
    GPSDevicesTableView view { controller };
};

TEST_F(GPSDevicesTableViewTest, LayoutOfTheTable)
{
    EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Device"));
    EXPECT_EQ(view.rowHeight(0), 24);
    // Camera B is the row with a note, hence the greater height.
    EXPECT_EQ(view.rowHeight(1), 40);
    // With one selection model for both, a click in the view reaches the controller, and keys
    // selected by the controller show in the view.
    EXPECT_EQ(view.selectionModel(), controller.selectionModel());
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(view.alternatingRowColors());
    EXPECT_GE(view.horizontalHeader()->sectionSize(0), GPSDevicesTableView::kMinimumWidth);
    EXPECT_TRUE(view.isSortingEnabled());
}

TEST_F(GPSDevicesTableViewTest, BoxClickTogglesWithoutSelecting)
{
    // A click on the box must change trust only. If it reached the selection as well, the check
    // two lines below would fail.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, boxCentre(2));
    EXPECT_FALSE(trust.isTrusted(row("Camera C").key));
    EXPECT_TRUE(controller.selectedKeys().isEmpty());
    EXPECT_EQ(view.model()->index(2, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, boxCentre(2));
    EXPECT_TRUE(trust.isTrusted(row("Camera C").key));

    // A click beside the box selects the row and is reported.
    QSet<QString> reported;
    controller.onSelection = [&](const QSet<QString>& keys) { reported = keys; };
    const QRect cell = view.visualRect(view.model()->index(0, 0));
    // 20 pixels in from the right edge is well away from the box, so this click counts as one on
    // the row.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 20, cell.center().y()));
    EXPECT_EQ(controller.selectedKeys(), QSet<QString> { row("Camera A").key });
    EXPECT_EQ(reported, QSet<QString> { row("Camera A").key });
    EXPECT_TRUE(trust.isTrusted(row("Camera A").key));
}

TEST_F(GPSDevicesTableViewTest, HeaderClickReversesTheOrder)
{
    controller.select({ row("Camera A").key });
    const QHeaderView* header = view.horizontalHeader();
    // The click lands 30 pixels inside the section, since a press at its edge could start a resize
    // instead of a sort.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionPosition(0) + 30, header->height() / 2));
    EXPECT_EQ(view.model()->index(0, 0).data().toString(), QStringLiteral("Camera C"));
    EXPECT_EQ(controller.selectedKeys(), QSet<QString> { row("Camera A").key });
    // Reversing three rows takes Camera A from row 0 to row 2, still selected.
    EXPECT_EQ(view.selectionModel()->selectedRows().value(0).row(), 2);
    // Saves a picture of the table to the path in this environment variable. Without the variable
    // nothing is written, and the result of the test does not depend on it.
    if (const char* shot = std::getenv("VT_SCREENSHOT"))
        view.grab().save(QString::fromLocal8Bit(shot));
}

} // namespace
} // namespace vt
