/*
 * Sets up the table over the controller's model and selection, and handles mouse clicks on check
 * boxes itself. A left press on a box writes the opposite state to the model and sets
 * m_pressedBox, which makes the matching release end here as well. Other mouse events go on to
 * QTableView.
 */
#include "capture/ui/GPSDevicesTableView.h"

#include "capture/ui/GPSDeviceCell.h"
#include "capture/GPSDevicesTableController.h"
#include "capture/GPSDevicesTableModel.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace vt {

GPSDevicesTableView::GPSDevicesTableView(GPSDevicesTableController& controller, QWidget* parent)
    : QTableView(parent)
{
    // setModel installs a selection model of its own, so the controller's must be set after it.
    // The view does not delete the one it replaces, hence the deleteLater, skipped if both are the
    // same object.
    setModel(controller.model());
    QItemSelectionModel* made = selectionModel();
    setSelectionModel(controller.selectionModel());
    if (made != controller.selectionModel())
        made->deleteLater();
    setItemDelegate(new GPSDeviceCell(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(kMinimumWidth);
    verticalHeader()->hide();
    // Row heights come from the delegate's sizeHint.
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setMinimumSectionSize(kMinimumWidth);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->resizeSection(0, kWidth);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
}

QModelIndex GPSDevicesTableView::boxAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.column() != 0)
        return {};
    // visualRect and the event position are both in viewport coordinates, so they compare directly
    // even when scrolled.
    return GPSDeviceCell::boxRect(visualRect(index), this).contains(point) ? index : QModelIndex();
}

void GPSDevicesTableView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index
        = event->button() == Qt::LeftButton ? boxAt(event->position().toPoint()) : QModelIndex();
    if (!index.isValid()) {
        m_pressedBox = false;
        QTableView::mousePressEvent(event);
        return;
    }
    // The box reacts to the first click; the row's selection stays as it is.
    m_pressedBox = true;
    const bool on = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    model()->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    event->accept();
}

void GPSDevicesTableView::mouseReleaseEvent(QMouseEvent* event)
{
    // QTableView never saw the press, so it must not get the release either.
    if (m_pressedBox) {
        m_pressedBox = false;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void GPSDevicesTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A quick second click on a box is a second toggle, not a double click on the row.
    if (event->button() == Qt::LeftButton && boxAt(event->position().toPoint()).isValid()) {
        // Qt delivers the second press of a quick pair as a double click. Passing it on toggles
        // the box again and sets m_pressedBox, so the release that follows is swallowed too.
        mousePressEvent(event);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

} // namespace vt
