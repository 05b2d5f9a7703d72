/*
 * Watches the application's mouse events and turns each press, release or drag into a Click for
 * handle(), which decides from those facts and the shared State whether the event goes on. When
 * handle() answers focusFirst, the monitor activates the window and focused() records whether that
 * worked. The decisions touch no widgets, so the rules can be run on plain values.
 */
#include "app/ui/ClickToFocus.h"

#include "app/ui/EventMonitor.h"

#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <QWindow>

namespace vt::ClickToFocus {

namespace {

// Width in pixels of the border where a press counts as a resize. In a window 800 wide, x = 3 is
// in it and x = 4 is not.
constexpr int kEdge = 4;

// A sheet here is a visible, window-modal top-level widget whose parent lies in the given window.
bool hasSheet(QWidget* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != window && widget->isVisible() && widget->windowModality() == Qt::WindowModal
            && widget->parentWidget() && widget->parentWidget()->window() == window)
            return true;
    }
    return false;
}

Button buttonOf(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        return Button::left;
    if (button == Qt::RightButton)
        return Button::right;
    return Button::other;
}

class Monitor : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseMove)
            return false;
        // A mouse event is delivered to the native window and then to a widget in it. Looking at
        // the window's delivery only keeps one press from being judged twice.
        auto* qwindow = qobject_cast<QWindow*>(watched);
        if (!qwindow)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        Click click;
        if (type == QEvent::MouseMove) {
            // Plain hovering is never part of a click.
            if (mouse->buttons() == Qt::NoButton)
                return false;
            click.phase = Phase::dragged;
        } else {
            click.phase = type == QEvent::MouseButtonPress ? Phase::down : Phase::up;
            click.button = buttonOf(mouse->button());
        }
        QWidget* window = EventMonitor::widgetOf(qwindow);
        click.window = window;
        // Only a press is judged by these facts; handle() settles releases and drags from the
        // state alone.
        if (window && click.phase == Phase::down) {
            const QPoint at = mouse->position().toPoint();
            click.windowHasSheet = hasSheet(window);
            const Qt::WindowType kind = window->windowType();
            click.isPanelOrSheet = kind == Qt::Tool || kind == Qt::Sheet || kind == Qt::Dialog
                || window->windowModality() == Qt::WindowModal;
            click.applicationHasModal = QApplication::activeModalWidget() != nullptr;
            // childAt() gives the innermost widget, such as a button in a toolbar, so its parents
            // are searched as well.
            for (QWidget* hit = window->childAt(at); hit && hit != window; hit = hit->parentWidget()) {
                if (qobject_cast<QMenuBar*>(hit) || qobject_cast<QToolBar*>(hit))
                    click.inTitleOrToolbar = true;
            }
            const bool resizable = window->minimumSize() != window->maximumSize();
            click.nearResizableEdge
                = resizable && !window->rect().adjusted(kEdge, kEdge, -kEdge, -kEdge).contains(at);
            QWidget* key = QApplication::activeWindow();
            click.isKeyWindow = key == window;
            click.canBecomeKey = kind == Qt::Window;
            click.otherWindowKeyOrInactive
                = (key && key != window) || QGuiApplication::applicationState() != Qt::ApplicationActive;
        }
        switch (handle(m_state, click)) {
        case Decision::pass:
            return false;
        case Decision::swallow:
            return true;
        case Decision::focusFirst:
            break;
        }
        // handle() returns focusFirst only for a press with a window, so the pointer is set here.
        window->raise();
        window->activateWindow();
        // Activation is a request that can fail. If the window is not active at this point, the
        // press goes on to its widgets.
        return focused(m_state, click, window->isActiveWindow());
    }

private:
    State m_state;
};

QPointer<QObject>& monitor()
{
    // Does not own the monitor; it reads null again once that object is destroyed.
    static QPointer<QObject> object;
    return object;
}

} // namespace

Decision handle(State& state, const Click& click)
{
    if (click.phase == Phase::up) {
        // Only the release of the swallowed button ends the swallowing. If a left press was
        // swallowed, a right release in between passes.
        if (state.swallowingUntilUp && *state.swallowingUntilUp == click.button) {
            state.swallowingUntilUp.reset();
            return Decision::swallow;
        }
        return Decision::pass;
    }
    if (click.phase == Phase::dragged)
        return state.swallowingUntilUp ? Decision::swallow : Decision::pass;

    if (!click.window || click.windowHasSheet || click.isPanelOrSheet || click.applicationHasModal
        || click.inTitleOrToolbar || click.nearResizableEdge) {
        // A press that passes ends the memory of the last swallowed window, so a later press there
        // can be swallowed again.
        state.lastSwallowedWindow = nullptr;
        return Decision::pass;
    }
    // A second press on the window that swallowed the last one passes even if it has not become
    // key, so no two presses in a row are lost there.
    if (click.isKeyWindow || !click.canBecomeKey || !click.otherWindowKeyOrInactive
        || click.window == state.lastSwallowedWindow) {
        state.lastSwallowedWindow = nullptr;
        return Decision::pass;
    }
    return Decision::focusFirst;
}

bool focused(State& state, const Click& click, bool becameKey)
{
    // Nothing was swallowed, so swallowingUntilUp stays as it is and the matching release is not
    // held back on this press's account.
    if (!becameKey) {
        state.lastSwallowedWindow = nullptr;
        return false;
    }
    state.lastSwallowedWindow = click.window;
    state.swallowingUntilUp = click.button;
    return true;
}

bool isInstalled()
{
    return !monitor().isNull();
}

void install()
{
    EventMonitor::installOnce(monitor(), [] { return new Monitor; });
}

} // namespace vt::ClickToFocus
