#pragma once

#include "capture/GPSDevicesCount.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace vt {

class GPSTrust;
class GPSDevicesTableModel;

// What the "GPS Devices" tab drives: new rows (held back while a mouse button
// is down, so a row does not move under the pointer), and the selection by
// device key across reloads and re-sorts. Main thread only.
class GPSDevicesTableController : public QObject {
public:
    static constexpr int kRetryMilliseconds = 200;

    explicit GPSDevicesTableController(GPSTrust& trust, QObject* parent = nullptr);
    GPSDevicesTableController(); // the shared trust store
    ~GPSDevicesTableController() override;

    GPSDevicesTableModel* model() const { return m_model; }
    QItemSelectionModel* selectionModel() const { return m_selection; }

    // Told the selected keys when the user changes the selection or a reload changes it.
    std::function<void(const QSet<QString>&)> onSelection;
    // Whether a mouse button is down; by default any button of the pointer.
    std::function<bool()> mouseIsDown;

    // Rows in any order.
    void show(const QList<GPSDevices::Row>& rows);
    void select(const QSet<QString>& keys);
    QSet<QString> selectedKeys() const;
    void updateBoxes();

    const std::optional<QList<GPSDevices::Row>>& pending() const { return m_pending; }

private:
    void retryLater();

    GPSDevicesTableModel* m_model;
    QItemSelectionModel* m_selection;
    std::optional<QList<GPSDevices::Row>> m_pending;
    bool m_settingSelection = false;
};

} // namespace vt
