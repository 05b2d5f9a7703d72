#pragma once

#include "capture/GPSDevicesCount.h"

#include <QList>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>

class QPushButton;

namespace vt {

class GPSDevicesTableController;
class GPSDevicesTableView;
class GPSTrust;
class TablessLineEdit;

// The "GPS Devices" tab: the devices of the open catalogs and those remembered
// from earlier counts, each trusted or not. Recounts every 2 seconds while
// shown (the counter skips the work when nothing it watches changed) and at
// once after a trust change.
class GPSDevicesPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMilliseconds = 2000;

    GPSDevicesPane(GPSTrust& trust, std::function<QList<GPSDevicesCounter::Source>()> catalogs,
        QWidget* parent = nullptr);
    ~GPSDevicesPane() override;

    void load(bool force);

    const QList<GPSDevices::Row>& rows() const { return m_rows; }
    const QSet<QString>& selection() const { return m_selection; }
    TablessLineEdit* searchField() const { return m_search; }
    GPSDevicesTableController& table() const { return *m_table; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* resetButton() const { return m_reset; }
    QTimer& tick() { return m_tick; }

    void removeSelected();
    void resetToDefault();

private:
    void showRows();
    void trustChanged();
    void updateButtons();

    GPSTrust& m_trust;
    std::function<QList<GPSDevicesCounter::Source>()> m_catalogs;
    GPSDevicesCounter* m_counter = nullptr;
    GPSDevicesTableController* m_table = nullptr;
    GPSDevicesTableView* m_view = nullptr;
    TablessLineEdit* m_search = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_reset = nullptr;
    QList<GPSDevices::Row> m_rows;
    QSet<QString> m_selection;
    QTimer m_tick;
    quint64 m_observer = 0;
};

} // namespace vt
