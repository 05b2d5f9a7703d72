#pragma once

#include "platform/PlistValue.h"
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace vt {

// The choices the slideshow settings panel offers and where it stands: pure
// rules, so that the panel's widgets only show them.
namespace SlideshowPanelChoices {

const QList<double>& zoomSteps();
// The offered step nearest to a stored zoom; a tie keeps the smaller step.
double nearestZoomStep(double zoom);
// "1×", "16×".
QString zoomLabel(double step);
const QList<double>& durations();
// "0s", "30s".
QString durationLabel(double seconds);

// The panel's saved frame [x, y, width, height] (top-left origin) fitted into
// the available area of the screen holding its top-left corner (x + 2, y + 2):
// no larger than that area and moved inside it. None when the value is not
// four numbers or no screen holds the corner.
std::optional<QRect> savedFrame(
    const std::optional<PlistValue::Array>& stored, const QList<QRect>& availableScreens);
// The first place: the top-right corner 20 points in from the top-right of
// the available area; where that covers the area to keep clear (the control
// that shows and hides the panel), 20 below it, or 20 to its left when the
// area has no room below.
QRect defaultFrame(const QRect& available, QSize size, const QRect& keepClear = {});
PlistValue::Array frameValue(const QRect& frame);

} // namespace SlideshowPanelChoices
} // namespace vt
