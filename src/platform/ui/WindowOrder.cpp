/*
 * Keeps windows in front-to-back order from two sources: an application-wide event filter that
 * sees activations, and explicit calls that bring a window forward. Both move the window to the
 * head of one list, and the query completes that list with the active window and the remaining
 * top-level widgets. Listening starts with the first use of the shared object, which needs the
 * application object to exist.
 */
#include "platform/ui/WindowOrder.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace vt {

WindowOrder& WindowOrder::shared()
{
    static WindowOrder* order = new WindowOrder;
    return *order;
}

void WindowOrder::bringToFront(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    shared().putInFront(window);
}

void WindowOrder::putInFront(QWidget* window)
{
    m_recent.removeAll(QPointer<QWidget>(window));
    // Pointers to destroyed windows have turned null and are dropped here, so closed windows do
    // not pile up in the list.
    m_recent.removeAll(QPointer<QWidget>());
    m_recent.prepend(window);
}

WindowOrder::WindowOrder()
    : QObject(QCoreApplication::instance())
{
    qApp->installEventFilter(this);
}

bool WindowOrder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow())
            putInFront(widget);
    }
    // False lets the event travel on to its receiver.
    return false;
}

QList<QWidget*> WindowOrder::orderedWindows() const
{
    const auto eligible = [](QWidget* w) {
        if (!w || !w->isWindow() || !w->isVisible())
            return false;
        const Qt::WindowType type = w->windowType();
        return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
    };
    QList<QWidget*> ordered;
    for (const QPointer<QWidget>& w : m_recent) {
        if (eligible(w) && !ordered.contains(w.data()))
            ordered << w.data();
    }
    // Activated before the order was first asked for.
    if (QWidget* active = QApplication::activeWindow(); eligible(active) && !ordered.contains(active))
        ordered << active;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (eligible(w) && !ordered.contains(w))
            ordered << w;
    }
    return ordered;
}

} // namespace vt
