#pragma once

#include <QMainWindow>
#include <QStringList>

class QLabel;

namespace vt {

// The window that carries the main menu while no catalog is open: Linux has no
// menu bar without a window. The process entry attaches the menu.
class StartWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit StartWindow(QWidget* parent = nullptr);

    // Brings the window to the front, restoring it when minimised.
    void bringToFront();

private:
    QLabel* m_status = nullptr;
};

} // namespace vt
