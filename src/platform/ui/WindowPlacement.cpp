#include "app/ui/WindowPlacement.h"

#include "platform/WindowGeometry.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace vt::WindowPlacement {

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
    const QMargins decoration(window->geometry().left() - outer.left(),
        window->geometry().top() - outer.top(), outer.right() - window->geometry().right(),
        outer.bottom() - window->geometry().bottom());
    const QRect inner = target->toRect().marginsRemoved(decoration);
    window->setGeometry(inner);
}

} // namespace vt::WindowPlacement
