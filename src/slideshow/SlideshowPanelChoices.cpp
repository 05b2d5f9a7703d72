/*
 * Supplies the zoom and duration choices with their labels, and converts the panel's frame between
 * a stored array and a screen rectangle. frameValue writes x, y, width and height in the order in
 * which savedFrame reads them back. When savedFrame yields nothing, defaultFrame gives a place
 * that needs no stored value.
 */
#include "slideshow/SlideshowPanelChoices.h"

#include "library/FieldTexts.h"

#include <algorithm>
#include <cmath>

namespace vt::SlideshowPanelChoices {

const QList<double>& zoomSteps()
{
    static const QList<double> steps { 1, 2, 3, 4, 5, 8, 10, 12, 16 };
    return steps;
}

double nearestZoomStep(double zoom)
{
    // The strict comparison keeps the earlier step on a tie: 6.5 is 1.5 away from both 5 and 8 and
    // gives 5. NaN never compares as nearer, so it gives the first step, 1.
    double best = zoomSteps().first();
    for (double step : zoomSteps())
        if (std::abs(step - zoom) < std::abs(best - zoom))
            best = step;
    return best;
}

QString zoomLabel(double step)
{
    // The fraction is cut off, not rounded, so 2.9 is labelled 2×.
    return QString::number(FieldTexts::roundedSaturating(std::trunc(step))) + QChar(0x00D7);
}

const QList<double>& durations()
{
    static const QList<double> seconds { 0, 1, 2, 3, 4, 5, 10, 30 };
    return seconds;
}

QString durationLabel(double seconds)
{
    return QString::number(FieldTexts::roundedSaturating(std::trunc(seconds))) + QLatin1Char('s');
}

std::optional<QRect> savedFrame(
    const std::optional<PlistValue::Array>& stored, const QList<QRect>& availableScreens)
{
    if (!stored || stored->size() != 4)
        return std::nullopt;
    double n[4];
    for (int i = 0; i < 4; ++i) {
        const PlistValue& v = stored->at(i);
        if (!v.isNumber())
            return std::nullopt;
        n[i] = v.toDouble();
        // NaN and infinity have no whole-pixel value for lround, so one such number refuses the
        // entire frame.
        if (!std::isfinite(n[i]))
            return std::nullopt;
    }
    // Testing a point 2 inside lets a frame that starts slightly off the screen still match it: a
    // saved x of -2 tests 0.
    const QPoint corner(int(std::lround(n[0] + 2)), int(std::lround(n[1] + 2)));
    for (const QRect& area : availableScreens) {
        if (!area.contains(corner))
            continue;
        // The size is cut first because std::clamp needs its upper bound not below its lower one.
        // QRect::right() is left + width - 1, hence the + 1: in an area 1000 wide from 0, a frame
        // 300 wide saved at x = 900 moves to 700.
        const int w = std::min(int(std::lround(n[2])), area.width());
        const int h = std::min(int(std::lround(n[3])), area.height());
        const int x = std::clamp(int(std::lround(n[0])), area.left(), area.right() + 1 - w);
        const int y = std::clamp(int(std::lround(n[1])), area.top(), area.bottom() + 1 - h);
        return QRect(x, y, w, h);
    }
    return std::nullopt;
}

QRect defaultFrame(const QRect& available, QSize size, const QRect& keepClear)
{
    QRect frame(QPoint(available.right() + 1 - size.width() - 20, available.top() + 20), size);
    if (!keepClear.isValid() || !frame.intersects(keepClear))
        return frame;
    // Over the control that toggles it, a second click could not hide it.
    const int below = keepClear.bottom() + 1 + 20;
    // The bottom edge may touch the end of the area exactly. Otherwise the frame keeps its top and
    // moves sideways.
    if (below + size.height() <= available.bottom() + 1)
        frame.moveTop(below);
    else
        frame.moveLeft(keepClear.left() - 20 - size.width());
    return frame;
}

PlistValue::Array frameValue(const QRect& frame)
{
    return { PlistValue(double(frame.x())), PlistValue(double(frame.y())), PlistValue(double(frame.width())),
        PlistValue(double(frame.height())) };
}

} // namespace vt::SlideshowPanelChoices
