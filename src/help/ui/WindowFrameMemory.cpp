/*
 * Places a window from its saved frame and keeps that frame up to date in the user defaults. The
 * constructor reads the entry, places or centres the window and installs the event filter last;
 * from then on eventFilter writes each move or resize back under the same key. An entry that
 * cannot be used leads to the centred placement.
 */
#include "help/ui/WindowFrameMemory.h"

#include "platform/UserDefaults.h"
#include "platform/WindowGeometry.h"
#include "platform/ui/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace vt {

QString WindowFrameMemory::key(const QString& name)
{
    return QStringLiteral("Window Frame ") + name;
}

void WindowFrameMemory::attach(QWidget* window, const QString& name)
{
    // No pointer is kept: the object becomes a child of the window, and Qt deletes it along with
    // its parent.
    new WindowFrameMemory(window, name);
}

WindowFrameMemory::WindowFrameMemory(QWidget* window, const QString& name)
    : QObject(window)
    , m_name(name)
{
    std::optional<QRect> frame;
    // The order is x, y, width, height, as eventFilter writes it. An entry of another length, or
    // with a member that is not a number, counts as no entry.
    if (const auto stored = UserDefaults::shared().array(key(name)); stored && stored->size() == 4) {
        bool numbers = true;
        for (const PlistValue& v : *stored)
            numbers = numbers && v.isNumber();
        if (numbers)
            frame = QRect(int(stored->at(0).toDouble()), int(stored->at(1).toDouble()),
                int(stored->at(2).toDouble()), int(stored->at(3).toDouble()));
    }
    // Null when the saved corner lies on no connected screen, for example after a monitor was
    // unplugged; the primary screen then serves for the checks below.
    QScreen* screen = frame ? QGuiApplication::screenAt(frame->topLeft()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // One saved while the desktop laid the window out (tiled, maximised) is not restored.
    if (frame && frame->width() > 0 && frame->height() > 0 && screen
        && !WindowGeometry::laidOutByDesktop(QRectF(*frame), QRectF(screen->availableGeometry()), false)) {
        window->setGeometry(QRect(frame->topLeft(), frame->size().expandedTo(window->minimumSize())));
        WindowPlacement::fitOntoScreen(window);
    } else if (screen) {
        // Centred, and no larger than the screen leaves room for, title bar
        // included: a small screen would otherwise hide the bar out of reach.
        const QRect room = screen->availableGeometry().adjusted(
            0, 0, 0, -window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
        QRect wanted(QPoint(), window->size());
        wanted.moveCenter(room.center());
        const QRect fitted = WindowGeometry::clamp(QRectF(wanted), QRectF(room)).toRect();
        // The minimum size wins over the fitted size, so a window with a large minimum can still
        // exceed the room.
        window->resize(fitted.size().expandedTo(window->minimumSize()));
        window->move(fitted.topLeft());
    }
    // Installed after the placement, so moves and resizes delivered during it are not written
    // back.
    window->installEventFilter(this);
}

bool WindowFrameMemory::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        // Without a frame of the window's own nothing is written, and the entry saved earlier
        // stays.
        if (const std::optional<QRect> own = WindowPlacement::ownFrame(window)) {
            const QRect g = *own;
            UserDefaults::shared().set(
                key(m_name), PlistValue::Array { g.x(), g.y(), g.width(), g.height() });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vt
