/*
 * Turns the camera's ground resolution into a scale bar's label and width, and places the bar
 * clear of a panel. What metresPerPoint() returns is the input show() needs; show() returns true
 * only when it has stored a new label or width.
 */
#include "map/MapScaleBar.h"

#include "capture/DistanceText.h"

#include <cmath>

namespace vt {

bool MapScaleBar::show(double metresPerPoint, DistanceDisplayUnit unit)
{
    if (!std::isfinite(metresPerPoint) || !(metresPerPoint > 0))
        return false;
    const DistanceText::Segment segment = DistanceText::niceSegment(longestBar * metresPerPoint, unit);
    const double width = std::round(segment.metres / metresPerPoint);
    if (segment.label == label && std::fabs(width - barWidth) < 1)
        return false;
    label = segment.label;
    barWidth = std::max(shortestBar, width);
    return true;
}

std::optional<double> MapScaleBar::metresPerPoint(const MapCamera& camera)
{
    const MapSize size = camera.viewSize();
    if (!(size.width > 120) || !(size.height > 40))
        return std::nullopt;
    const double visible = camera.visibleRect().width;
    if (!std::isfinite(visible) || !(visible > 0))
        return std::nullopt;
    // Map points per view point times metres per map point. Mercator stretches away from the
    // equator, so this holds at the centre's latitude: at 60° it is half the equator's value.
    return visible / size.width * MapProjection::metersPerMapPoint(camera.centerCoordinate().latitude);
}

QString MapScaleBar::accessibleName() const
{
    return QStringLiteral("Scale: ") + label;
}

QPointF MapScaleBar::origin(const QSizeF& bar, const QSizeF& area, const std::optional<QRectF>& panel)
{
    const QPointF corner(inset, inset);
    if (!panel || !QRectF(corner, bar).intersects(*panel))
        return corner;
    const QPointF below(inset, panel->bottom() + inset);
    // The bar may end exactly at the area's bottom; past it, the bar goes right of the panel.
    if (below.y() + bar.height() <= area.height())
        return below;
    return { panel->right() + inset, inset };
}

} // namespace vt
