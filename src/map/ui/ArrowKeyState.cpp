/*
 * Follows key presses and releases through an event filter on the whole application and keeps the
 * set of arrow keys held, which anyDown() reads. The single instance belongs to qApp, so the first
 * shared() call must come after the application object exists.
 */
#include "map/ui/ArrowKeyState.h"

#include <QApplication>
#include <QKeyEvent>

namespace vt {

ArrowKeyState& ArrowKeyState::shared()
{
    static ArrowKeyState* state = new ArrowKeyState;
    return *state;
}

ArrowKeyState::ArrowKeyState()
    : QObject(qApp)
{
    qApp->installEventFilter(this);
}

bool ArrowKeyState::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        if ((k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down)
            && !key->isAutoRepeat()) {
            // One key event can pass the filter several times as it climbs the parent widgets; a
            // set makes the repeats harmless.
            if (type == QEvent::KeyPress)
                m_down.insert(k);
            else
                m_down.remove(k);
        }
    } else if (type == QEvent::ApplicationDeactivate) {
        // Keys let go in another application never come back here.
        m_down.clear();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vt
