#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace vt {

// The application's top-level windows front to back, as far as this system
// tells it: the most recently activated first, then the rest.
class WindowOrder : public QObject {
    Q_OBJECT

public:
    static WindowOrder& shared();

    // Visible top-level windows (no popups, tooltips or menus), front first.
    QList<QWidget*> orderedWindows() const;

    // Shows the window, raises it and makes it the active one; nothing for null.
    static void bringToFront(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowOrder();
    QList<QPointer<QWidget>> m_recent;
};

} // namespace vt
