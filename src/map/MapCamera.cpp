/*
 * Holds the map's centre, view size and scale, and converts between view points, the plane and the
 * ground. Whatever changes the size or the scale holds the scale first and the centre second,
 * because the centre's allowed range depends on the scale. The target functions only compute where
 * the camera would go; nothing moves until a target is passed to apply, which holds its values
 * again.
 */
#include "map/MapCamera.h"

#include <algorithm>
#include <cmath>

namespace vt {

using MapProjection::worldWidth;

MapCamera::MapCamera(MapSize viewSize, MapPoint center, double scale)
{
    // The size has to be set first, as apply holds the scale and centre against it.
    setViewSize(viewSize);
    apply({ center, scale });
}

Coordinate MapCamera::centerCoordinate() const
{
    return MapProjection::coordinate({ MapProjection::wrapX(m_center.x), m_center.y });
}

MapRect MapCamera::visibleRect() const
{
    const double w = m_viewSize.width * m_scale;
    const double h = m_viewSize.height * m_scale;
    return { MapProjection::wrapX(m_center.x - w / 2), m_center.y - h / 2, w, h };
}

double MapCamera::maxScale() const
{
    return worldWidth / std::max(1.0, m_viewSize.height);
}

void MapCamera::setViewSize(MapSize size)
{
    // At least 1 point each way, so dividing by the view's size stays defined.
    m_viewSize = { std::max(1.0, size.width), std::max(1.0, size.height) };
    m_scale = heldScale(m_scale);
    m_center = held(m_center, m_scale);
}

double MapCamera::heldScale(double scale) const
{
    // Infinity and NaN become the widest zoom, since std::clamp would let NaN through.
    if (!std::isfinite(scale))
        return maxScale();
    // In a very tall view maxScale can fall below minScale; raising the upper bound keeps the pair
    // in the order std::clamp requires.
    return std::clamp(scale, minScale, std::max(minScale, maxScale()));
}

MapPoint MapCamera::held(MapPoint center, double scale) const
{
    const double x = std::isfinite(center.x) ? MapProjection::wrapX(center.x) : worldWidth / 2;
    double y = std::isfinite(center.y) ? center.y : worldWidth / 2;
    const double h = m_viewSize.height * scale;
    // A view taller than the world has no valid range for y, so the world is centred. With half
    // the world's height visible, y stays between a quarter and three quarters of it.
    if (h >= worldWidth)
        y = worldWidth / 2;
    else
        y = std::clamp(y, h / 2, worldWidth - h / 2);
    return { x, y };
}

void MapCamera::setCenter(MapPoint center)
{
    m_center = held(center, m_scale);
}

void MapCamera::setScale(double scale)
{
    m_scale = heldScale(scale);
    m_center = held(m_center, m_scale);
}

void MapCamera::apply(const Target& target)
{
    m_scale = heldScale(target.scale);
    m_center = held(target.center, m_scale);
}

double MapCamera::scaleToFit(const MapRect& rect, const EdgeInsets& insets) const
{
    // Insets that use up the view still leave 1 point, which keeps the scale finite and positive
    // or zero.
    const double freeW = std::max(1.0, m_viewSize.width - insets.left - insets.right);
    const double freeH = std::max(1.0, m_viewSize.height - insets.top - insets.bottom);
    return std::max(rect.width / freeW, rect.height / freeH);
}

MapRect MapCamera::rectThatFits(const MapRect& rect, const EdgeInsets& insets) const
{
    const Target t = targetForVisibleRect(rect, insets);
    const double w = m_viewSize.width * t.scale;
    const double h = m_viewSize.height * t.scale;
    // Uses the target's centre as computed, neither wrapped nor held, so the rectangle may lie
    // partly outside the world.
    return { t.center.x - w / 2, t.center.y - h / 2, w, h };
}

MapCamera::Target MapCamera::targetForVisibleRect(const MapRect& rect, const EdgeInsets& insets) const
{
    const double scale = heldScale(scaleToFit(rect, insets));
    // The rectangle's middle goes to the middle of the area inside the insets.
    const double padMidX = (insets.left + (m_viewSize.width - insets.right)) / 2;
    const double padMidY = (insets.top + (m_viewSize.height - insets.bottom)) / 2;
    // With 100 points inset on the left and none on the right, a 400-wide view has its free middle
    // at 250, so the centre goes 50 × scale west of the rectangle's middle.
    const MapPoint center { rect.midX() + (m_viewSize.width / 2 - padMidX) * scale,
        rect.midY() + (m_viewSize.height / 2 - padMidY) * scale };
    return { center, scale };
}

MapCamera::Target MapCamera::targetForDistances(
    Coordinate center, double metersNorthSouth, double metersEastWest) const
{
    const double perPoint = MapProjection::metersPerMapPoint(center.latitude);
    const MapPoint p = MapProjection::point(center);
    // The ground length of a map point is taken at the centre's latitude and used for the whole
    // rectangle.
    const MapRect rect { p.x - metersEastWest / perPoint / 2, p.y - metersNorthSouth / perPoint / 2,
        metersEastWest / perPoint, metersNorthSouth / perPoint };
    return { p, heldScale(scaleToFit(rect, {})) };
}

MapCamera::Target MapCamera::targetForSpan(
    Coordinate center, double latitudeDelta, double longitudeDelta) const
{
    const MapPoint p = MapProjection::point(center);
    const double top = MapProjection::point({ center.latitude + latitudeDelta / 2, center.longitude }).y;
    const double bottom = MapProjection::point({ center.latitude - latitudeDelta / 2, center.longitude }).y;
    const double width = longitudeDelta / 360.0 * worldWidth;
    // Only the width and height enter the scale; the target keeps p as its centre even if top and
    // bottom lie at unequal distances from it.
    const MapRect rect { p.x - width / 2, top, width, bottom - top };
    return { p, heldScale(scaleToFit(rect, {})) };
}

double MapCamera::altitude() const
{
    const double meters
        = m_viewSize.height * m_scale * MapProjection::metersPerMapPoint(centerCoordinate().latitude);
    return meters * altitudePerVisibleMeter;
}

double MapCamera::scaleForAltitude(double altitude, double latitude) const
{
    // Reverses altitude(): about 1866 m of altitude stands for 1000 m of ground from top to
    // bottom. The scale is held afterwards, so an altitude beyond the zoom limits does not come
    // back unchanged.
    const double meters = altitude / altitudePerVisibleMeter;
    return heldScale(meters / MapProjection::metersPerMapPoint(latitude) / m_viewSize.height);
}

MapPoint MapCamera::mapPointAt(double viewX, double viewY) const
{
    // x is not wrapped here: near the world's edge it can be negative or exceed worldWidth.
    return { m_center.x + (viewX - m_viewSize.width / 2) * m_scale,
        m_center.y + (viewY - m_viewSize.height / 2) * m_scale };
}

void MapCamera::viewPointOf(MapPoint point, double& viewX, double& viewY) const
{
    // With the centre at 0.95 of the world, a point at 0.05 is drawn 0.1 to the east, not 0.9 to
    // the west.
    const double dx = MapProjection::shortestDX(m_center.x, point.x);
    viewX = m_viewSize.width / 2 + dx / m_scale;
    viewY = m_viewSize.height / 2 + (point.y - m_center.y) / m_scale;
}

} // namespace vt
