#pragma once

#include <QTableView>

namespace vt {

class GPSDevicesTableController;

// The table of the "GPS Devices" settings tab over a controller's model and
// selection. A click on a check box toggles it at once, without selecting the
// row first. The view is its own scroll area.
class GPSDevicesTableView : public QTableView {
public:
    static constexpr int kMinimumWidth = 260;
    static constexpr int kWidth = 460;

    explicit GPSDevicesTableView(GPSDevicesTableController& controller, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The cell whose check box lies under a point, or an invalid index.
    QModelIndex boxAt(const QPoint& point) const;

    bool m_pressedBox = false;
};

} // namespace vt
