#pragma once

#include "capture/GPSDevicesCount.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>

namespace vt {

class GPSTrust;

// The rows of the "GPS Devices" table: one column, a check box per device
// telling whether its GPS data is trusted, and the device's note. Ticking a box
// changes the trust store at once. Main thread only.
class GPSDevicesTableModel : public QAbstractTableModel {
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // the device key
        NoteRole, // the note under the name; empty for none
    };
    static constexpr int kRowHeight = 24;
    static constexpr int kRowHeightWithNote = 40;

    explicit GPSDevicesTableModel(GPSTrust& trust, QObject* parent = nullptr);

    const QList<GPSDevices::Row>& rows() const { return m_rows; }
    bool ascending() const { return m_ascending; }

    // Sorts rows by name in the file manager's order (key as tie-break), in the
    // current direction.
    QList<GPSDevices::Row> sorted(QList<GPSDevices::Row> rows) const;
    // Shows rows as given (already sorted), resetting the table.
    void setRows(const QList<GPSDevices::Row>& rows);
    // Brings the check states in line with the trust store; only rows whose
    // state differs are announced.
    void updateBoxes();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Re-sorts in place; persistent indexes (and so the selection) follow their rows.
    void sort(int column, Qt::SortOrder order) override;

private:
    bool trusted(const QString& key) const;

    GPSTrust& m_trust;
    QList<GPSDevices::Row> m_rows;
    QList<bool> m_checked; // the states last shown
    bool m_ascending = true;
};

} // namespace vt
