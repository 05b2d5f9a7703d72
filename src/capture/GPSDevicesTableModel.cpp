/*
 * Presents device rows as a one-column table whose check boxes mirror the trust store. A tick
 * travels through setData() into the store, and updateBoxes() then reads the store back, so the
 * cached check states are what was last shown and not a second source of truth. The row list and
 * the state list run in parallel by position, and a reset or a sort changes both together.
 * setRows() does not sort, so rows have to pass through sorted() first.
 */
#include "capture/GPSDevicesTableModel.h"

#include "capture/CaptureWords.h"
#include "capture/GPSTrust.h"
#include "platform/TextCompare.h"

#include <QHash>
#include <QSize>

#include <algorithm>

namespace vt {

GPSDevicesTableModel::GPSDevicesTableModel(GPSTrust& trust, QObject* parent)
    : QAbstractTableModel(parent)
    , m_trust(trust)
{
}

bool GPSDevicesTableModel::trusted(const QString& key) const
{
    return m_trust.isTrusted(key);
}

QList<GPSDevices::Row> GPSDevicesTableModel::sorted(QList<GPSDevices::Row> rows) const
{
    const bool ascending = m_ascending;
    std::stable_sort(
        rows.begin(), rows.end(), [ascending](const GPSDevices::Row& x, const GPSDevices::Row& y) {
            // Descending order swaps the operands instead of negating the result: equal rows then
            // still compare false both ways, which std::stable_sort requires.
            const GPSDevices::Row& a = ascending ? x : y;
            const GPSDevices::Row& b = ascending ? y : x;
            const int byName = TextCompare::localizedStandard(a.name, b.name);
            if (byName != 0)
                return byName < 0;
            return a.key < b.key;
        });
    return rows;
}

void GPSDevicesTableModel::setRows(const QList<GPSDevices::Row>& rows)
{
    beginResetModel();
    m_rows = rows;
    m_checked.clear();
    for (const GPSDevices::Row& row : m_rows)
        m_checked.append(trusted(row.key));
    endResetModel();
}

void GPSDevicesTableModel::updateBoxes()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const bool on = trusted(m_rows[i].key);
        if (on == m_checked[i])
            continue;
        m_checked[i] = on;
        // The cached state is changed before the signal, because a view answers it by calling
        // data(), which reads the cache.
        const QModelIndex cell = index(i, 0);
        Q_EMIT dataChanged(cell, cell, { Qt::CheckStateRole });
    }
}

int GPSDevicesTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GPSDevicesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant GPSDevicesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || index.row() >= m_rows.size())
        return {};
    const GPSDevices::Row& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case Qt::ToolTipRole:
        return row.name;
    case Qt::CheckStateRole:
        return m_checked[index.row()] ? Qt::Checked : Qt::Unchecked;
    case Qt::SizeHintRole:
        return QSize(-1, row.note.isEmpty() ? kRowHeight : kRowHeightWithNote);
    case KeyRole:
        return row.key;
    case NoteRole:
        return row.note;
    default:
        break;
    }
    return {};
}

bool GPSDevicesTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    const QString key = m_rows[index.row()].key;
    // A row without a key has nothing to store a decision under, so its box refuses the change.
    if (key.isEmpty())
        return false;
    // Accepts the enum or its plain number 2. A partial check (1) counts as off.
    const bool on = value.value<Qt::CheckState>() == Qt::Checked || value.toInt() == Qt::Checked;
    m_trust.set(key, on);
    updateBoxes();
    return true;
}

Qt::ItemFlags GPSDevicesTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QVariant GPSDevicesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return CaptureWords::deviceColumn();
    return {};
}

void GPSDevicesTableModel::sort(int column, Qt::SortOrder order)
{
    if (column != 0)
        return;
    // Set first, since sorted() takes its direction from this member.
    m_ascending = order == Qt::AscendingOrder;
    // Has to come before any row moves, so that views can save their state as persistent indexes.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QList<GPSDevices::Row> before = m_rows;
    const QList<bool> checkedBefore = m_checked;
    m_rows = sorted(m_rows);
    // Where each old row went: keys are unique within a census.
    QHash<QString, int> newRow;
    for (int i = 0; i < m_rows.size(); ++i)
        newRow.insert(m_rows[i].key, i);
    // States move with their keys and are not read anew from the store, so updateBoxes() can still
    // detect and announce a difference. Rows B (on), A (off) sort to A, B; newRow is A:0, B:1, and
    // the states become off, on.
    for (int i = 0; i < before.size(); ++i)
        m_checked[newRow.value(before[i].key)] = checkedBefore[i];
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& old : persistent)
        moved.append(index(newRow.value(before[old.row()].key), old.column()));
    changePersistentIndexList(persistent, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace vt
