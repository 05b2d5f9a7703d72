/*
 * Moves and shrinks windows by frame rules that work on plain rectangles. The rules see the outer
 * frame, decoration included, while Qt sizes a widget by its inside, so the margins between the
 * two are taken off again before setGeometry. Nothing is kept between calls.
 */
#include "platform/ui/WindowPlacement.h"

#include "platform/WindowGeometry.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace vt::WindowPlacement {

namespace {

// The decoration around the inside: as the desktop reports it once the window
// is framed, else room for a title bar above.
QMargins decoration(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    if (outer != inner)
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom());
    return QMargins(0, int(std::lround(WindowGeometry::kDesktopFrameRoom)), 0, 0);
}

QScreen* screenOf(const QWidget* window, const QRect& outer)
{
    QScreen* best = nullptr;
    qint64 most = 0;
    // The screen sharing the largest area with the frame wins, and on a tie the earlier one. The
    // area is counted in 64 bits, as the product of two ints could overflow.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(outer);
        const qint64 area = qint64(common.width()) * common.height();
        if (common.isValid() && area > most) {
            most = area;
            best = screen;
        }
    }
    if (best)
        return best;
    // Reached when the frame overlaps no free area. The result is null when there is no screen at
    // all, so callers check it.
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

} // namespace

void snapOntoVisibleScreenIfNeeded(QWidget* window)
{
    if (!window)
        return;
    const QRect outer = window->frameGeometry();
    std::optional<QRectF> own;
    if (QScreen* screen = window->screen(); screen && screen->geometry().intersects(outer))
        own = QRectF(screen->availableGeometry());
    std::optional<QRectF> main;
    if (QWidget* active = QApplication::activeWindow(); active && active->screen())
        main = QRectF(active->screen()->availableGeometry());
    const auto target = WindowGeometry::snappedFrame(QRectF(outer), WindowGeometry::screens(), own, main);
    if (!target)
        return;
    // The rules speak of the outer frame; the widget is sized by its inside.
    const QMargins around(window->geometry().left() - outer.left(), window->geometry().top() - outer.top(),
        outer.right() - window->geometry().right(), outer.bottom() - window->geometry().bottom());
    // With a title bar of 30 pixels, a target of 800 by 600 gives an inside of 800 by 570.
    window->setGeometry(target->toRect().marginsRemoved(around));
}

void fitOntoScreen(QWidget* window)
{
    if (!window)
        return;
    const QMargins around = decoration(window);
    // Built from the inside plus the margins, not from frameGeometry(), so that the room kept for
    // a title bar counts before the window is framed.
    const QRect outer = window->geometry().marginsAdded(around);
    const QScreen* screen = screenOf(window, outer);
    if (!screen)
        return;
    const QRect fitted = WindowGeometry::clamp(QRectF(outer), QRectF(screen->availableGeometry())).toRect();
    if (fitted != outer)
        window->setGeometry(fitted.marginsRemoved(around));
}

std::optional<QRect> ownFrame(const QWidget* window)
{
    if (!window || !window->isVisible() || window->isMinimized())
        return std::nullopt;
    const QRect outer = window->frameGeometry();
    const QScreen* screen = screenOf(window, outer);
    const QRectF area = screen ? QRectF(screen->availableGeometry()) : QRectF();
    if (WindowGeometry::laidOutByDesktop(
            QRectF(outer), area, window->isMaximized() || window->isFullScreen()))
        return std::nullopt;
    // The test above takes the outer frame, but the inside is handed out: that is the rectangle
    // setGeometry() takes.
    return window->geometry();
}

} // namespace vt::WindowPlacement
