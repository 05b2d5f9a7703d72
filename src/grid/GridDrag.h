#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QUrl>
#include <Qt>

#include <optional>

namespace vt {

// When a press in the thumbnail grid becomes a drag, when a drag leaves the
// window, and what a drop onto the grid does. Free functions, any thread.
namespace GridDrag {

// A press whose pointer moved 4 points or less is still a click (and two of
// them make a double click).
bool withinClick(QPoint moved);

// A reorder becomes a drag of files out of the window once the pointer is
// more than 24 points outside the window or within 2 of the screen's edges.
// `window` and `screen` are global rects; none when not known.
bool leavesWindow(QPoint global, std::optional<QRect> window, std::optional<QRect> screen);

// What a drag entering the grid offers: nothing for the grid's own drag;
// tiles of another catalog move (Alt copies); local files are added as
// copies; anything else is refused.
Qt::DropAction dropAction(bool ownDrag, bool tilesOfOtherCatalog, bool altHeld, const QList<QUrl>& urls);

} // namespace GridDrag
} // namespace vt
