/*
 * Judges pointer movement and drop offers from the passed values alone, with no state kept between
 * calls.
 */
#include "grid/GridDrag.h"

#include <cmath>

namespace vt::GridDrag {

bool withinClick(QPoint moved)
{
    // Straight-line distance counts: (3, 2) is about 3.6 and still a click, (3, 3) is about 4.2
    // and a drag.
    return std::hypot(moved.x(), moved.y()) <= 4;
}

bool leavesWindow(QPoint global, std::optional<QRect> window, std::optional<QRect> screen)
{
    if (window && !window->adjusted(-24, -24, 24, 24).contains(global))
        return true;
    // QRect::right() is left + width - 1: on a screen 1920 wide from 0, x <= 2 and x >= 1917
    // leave.
    if (screen
        && (global.x() <= screen->left() + 2 || global.x() >= screen->right() - 2
            || global.y() <= screen->top() + 2 || global.y() >= screen->bottom() - 2))
        return true;
    return false;
}

Qt::DropAction dropAction(bool ownDrag, bool tilesOfOtherCatalog, bool altHeld, const QList<QUrl>& urls)
{
    if (ownDrag)
        return Qt::IgnoreAction;
    if (tilesOfOtherCatalog)
        return altHeld ? Qt::CopyAction : Qt::MoveAction;
    if (urls.isEmpty())
        return Qt::IgnoreAction;
    // One URL that is not a local file refuses the whole drop.
    for (const QUrl& url : urls)
        if (!url.isLocalFile())
            return Qt::IgnoreAction;
    return Qt::CopyAction;
}

} // namespace vt::GridDrag
