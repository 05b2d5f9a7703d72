#pragma once

#include "library/ViewMode.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

class ImageLibrary;

// The arithmetic of a catalog window's work area: the info pane on the left,
// its 8-point resize handle, then the view of the current mode. Widths in
// device-independent pixels; `legacyScroller` is the width of an always-shown
// scroll bar, 0 when scroll bars overlay the content.
namespace ContentLayout {

inline constexpr double kHandleWidth = 8;
inline constexpr double kCollapsedStripRoom = 10;
inline constexpr double kSmallestViewWidth = 200;
inline constexpr double kMinimumHeight = 440;

double paneMinimum(double legacyScroller);
// The narrowest view part: 200 in list and media mode; in grid mode at least
// one tile with its margins and the scroll bar.
double minGridWidth(ViewMode mode, double thumbnailSize, double legacyScroller);
// The narrowest work area: the view part and the pane's room (or the strip's).
double rowMinWidth(double minGridWidth, bool paneCollapsed, double legacyScroller);
// The pane's width in a work area `totalWidth` wide: the stored width, within
// half the area and what leaves the view its minimum, never below the pane
// minimum. The stored width is not changed by this.
double clampedPaneWidth(double totalWidth, double storedWidth, double minGridWidth, double legacyScroller);
// The width a drag of the handle to `x` asks for.
double draggedPaneWidth(double x, double totalWidth, double minGridWidth, double legacyScroller);

// The title of the add that a drop starts, from what the drop was sorted into.
QString dropTitle(const QStringList& folders, const QStringList& files);

// What the view part shows instead of the view.
enum class EmptyState { none, noFolder, scanning, filteredOut, nothingFound };
// Grid mode tests the shown list first; list and media mode show the
// no-folder text before anything else.
EmptyState emptyState(const ImageLibrary& library);
QString emptyText(EmptyState state, const ImageLibrary& library);
// "Scanning…", or the found count with the locale's grouping and " found…".
QString scanningText(qint64 found);
// Why a filter leaves nothing to show: the label filter's words, or none when
// no label class is hidden.
QString filterEmptyMessage(const ImageLibrary& library);

} // namespace ContentLayout
} // namespace vt
