#include "map/ui/MapWindow.h"

#include "map/ui/ArrowKeyState.h"
#include "map/ui/MapFollowedWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace vt {

namespace {

MapKeyHold::Key keyOf(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return MapKeyHold::Key::left;
    case Qt::Key_Right:
        return MapKeyHold::Key::right;
    case Qt::Key_Down:
        return MapKeyHold::Key::down;
    case Qt::Key_Up:
        return MapKeyHold::Key::up;
    case Qt::Key_Space:
        return MapKeyHold::Key::space;
    default:
        return MapKeyHold::Key::other;
    }
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

MapWindow::MapWindow(std::shared_ptr<MapClock> clock, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_hold(std::move(clock))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    ArrowKeyState::shared();
}

MapWindow::~MapWindow() = default;

bool MapWindow::anyArrowKeyDown() const
{
    return ArrowKeyState::shared().anyDown();
}

bool MapWindow::handleMapKey(const QKeyEvent& event)
{
    MapKeyHold::Press press;
    press.key = keyOf(event.key());
    press.repeat = event.isAutoRepeat();
    press.refusingModifiers = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    QWidget* focus = focusWidget();
    press.textEditing = focus
        && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus)
            || qobject_cast<QPlainTextEdit*>(focus));
    MapFollowedWindow* catalog = followed ? followed() : nullptr;
    press.hasFollowed = catalog != nullptr;
    return m_hold.keyDown(press, [catalog, &event] { return catalog->handleKeyFromMap(event); });
}

void MapWindow::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && (event->key() == Qt::Key_L || event->key() == Qt::Key_W)) {
        close();
        return;
    }
    if (handleMapKey(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MapWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (isArrow(event->key()) && !event->isAutoRepeat())
        m_hold.arrowKeyUp();
    QWidget::keyReleaseEvent(event);
}

bool MapWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // On the next turn: forwarded arrows then move selections, not carets.
        QPointer<MapWindow> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (MapFollowedWindow* catalog = MapFollowedWindow::of(top))
                    catalog->endTextEditForMap();
            }
        });
    } else if (event->type() == QEvent::WindowDeactivate) {
        m_hold.resignKey();
    }
    return QWidget::event(event);
}

void MapWindow::closeEvent(QCloseEvent* event)
{
    Q_EMIT closing();
    event->accept();
}

void MapWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    Q_EMIT moved();
}

void MapWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Q_EMIT moved();
}

} // namespace vt
