#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace vt {

// The application's top-level windows front to back, as far as this system
// tells it: the most recently activated or brought forward first, then the
// rest. A window the application brings forward is in front at once: the
// desktop confirms the activation later, or never when it keeps the focus
// where it was.
class WindowOrder : public QObject {
    Q_OBJECT

public:
    static WindowOrder& shared();

    // Visible top-level windows (no popups, tooltips or menus), front first.
    QList<QWidget*> orderedWindows() const;

    // Shows the window, raises it, asks for it to be the active one and
    // counts it as the front window from now on; nothing for null.
    static void bringToFront(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowOrder();
    void putInFront(QWidget* window);
    QList<QPointer<QWidget>> m_recent;
};

} // namespace vt
