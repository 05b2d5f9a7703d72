/*
 * Puts new rows into the table model while keeping the selection by device key, since row numbers
 * change with each reload. show() sorts the rows, replaces them and restores the selection; with a
 * mouse button down it parks them in m_pending for a timer to try again. m_settingSelection
 * silences the selection signal during the controller's own changes.
 */
#include "capture/GPSDevicesTableController.h"

#include "capture/GPSDevicesTableModel.h"
#include "capture/GPSTrust.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace vt {

GPSDevicesTableController::GPSDevicesTableController(GPSTrust& trust, QObject* parent)
    : QObject(parent)
    , m_model(new GPSDevicesTableModel(trust, this))
    , m_selection(new QItemSelectionModel(m_model, this))
{
    mouseIsDown = [] { return QGuiApplication::mouseButtons() != Qt::NoButton; };
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_settingSelection && onSelection)
            onSelection(selectedKeys());
    });
    // A re-sort by the user keeps the selection through the model's persistent indexes.
}

GPSDevicesTableController::GPSDevicesTableController()
    : GPSDevicesTableController(GPSTrust::shared())
{
}

GPSDevicesTableController::~GPSDevicesTableController() = default;

void GPSDevicesTableController::retryLater()
{
    QPointer<GPSDevicesTableController> guard(this);
    QTimer::singleShot(kRetryMilliseconds, this, [guard] {
        if (!guard || !guard->m_pending)
            return;
        const QList<GPSDevices::Row> rows = *guard->m_pending;
        // Cleared before show(), which starts a new timer only when nothing was pending. If the
        // button is still down, rows left here would stop the retries.
        guard->m_pending.reset();
        guard->show(rows);
    });
}

void GPSDevicesTableController::show(const QList<GPSDevices::Row>& rows)
{
    if (mouseIsDown && mouseIsDown()) {
        // One timer serves all rows that arrive during the press, and the newest replace those
        // waiting.
        const bool waiting = m_pending.has_value();
        m_pending = rows;
        if (!waiting)
            retryLater();
        return;
    }
    m_pending.reset();
    const QList<GPSDevices::Row> sorted = m_model->sorted(rows);
    if (sorted == m_model->rows()) {
        updateBoxes();
        return;
    }
    // Read before the rows are replaced, as the selected row numbers refer to the old list.
    const QSet<QString> remembered = selectedKeys();
    m_settingSelection = true;
    m_model->setRows(sorted);
    // select() clears this flag itself, so it has to stay outside the silenced stretch.
    m_settingSelection = false;
    select(remembered);
    const QSet<QString> now = selectedKeys();
    // With A and B selected and B gone from the new rows, the listener is told A alone.
    if (now != remembered && onSelection)
        onSelection(now);
}

// Keys without a row are passed over, and `onSelection` is not called. An empty result clears the
// selection.
void GPSDevicesTableController::select(const QSet<QString>& keys)
{
    QItemSelection wanted;
    QSet<int> wantedRows;
    const auto& rows = m_model->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (keys.contains(rows[i].key)) {
            wanted.select(m_model->index(i, 0), m_model->index(i, 0));
            wantedRows.insert(i);
        }
    }
    QSet<int> selectedRows;
    for (const QModelIndex& index : m_selection->selectedRows())
        selectedRows.insert(index.row());
    if (wantedRows == selectedRows)
        return;
    m_settingSelection = true;
    m_selection->select(wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_settingSelection = false;
}

QSet<QString> GPSDevicesTableController::selectedKeys() const
{
    QSet<QString> keys;
    const auto& rows = m_model->rows();
    for (const QModelIndex& index : m_selection->selectedRows())
        if (index.row() >= 0 && index.row() < rows.size())
            keys.insert(rows[index.row()].key);
    return keys;
}

void GPSDevicesTableController::updateBoxes()
{
    m_model->updateBoxes();
}

} // namespace vt
