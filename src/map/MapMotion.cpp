/*
 * Moves the map's camera at once, by animation or by the user's gestures, and tells its owner
 * through callbacks. The setters funnel into setTarget, which either applies the target directly
 * or stores a start, an end and a start time for tick to interpolate, each tick booking the next
 * frame. Gesture steps drop a running animation and change the camera directly until endGesture. A
 * finished change goes through report, which waits for a later turn of the clock before announcing
 * it.
 */
#include "map/MapMotion.h"

#include <algorithm>
#include <cmath>

namespace vt {

MapMotion::MapMotion(std::shared_ptr<MapClock> clock)
    : m_clock(std::move(clock))
{
}

MapMotion::~MapMotion() = default;

void MapMotion::setViewSize(MapSize size)
{
    if (size == m_camera.viewSize())
        return;
    m_camera.setViewSize(size);
    if (changed)
        changed();
}

MapCamera::Target MapMotion::destination() const
{
    return m_animating ? m_to : m_camera.target();
}

void MapMotion::setTarget(const MapCamera::Target& target, bool animated, int durationMs)
{
    // A set ends a gesture silently, so a later endGesture finds nothing to report.
    m_gesture = false;
    if (!animated || durationMs <= 0) {
        stopAnimation();
        m_camera.apply(target);
        if (changed)
            changed();
        report(false);
        return;
    }
    // A pending report of an earlier change gives way to this animation's.
    if (m_report)
        m_report.reset();
    m_from = m_camera.target();
    // The centre travels the shorter way around the world.
    m_to = target;
    // From x at 0.9 of the world's width to 0.1, the end becomes 1.1 instead of a trip back over
    // 0.8.
    m_to.center.x = m_from.center.x + MapProjection::shortestDX(m_from.center.x, target.center.x);
    m_startMs = m_clock->nowMs();
    m_durationMs = durationMs;
    m_animating = true;
    if (regionWillChange)
        regionWillChange();
    scheduleFrame();
}

void MapMotion::setCenter(Coordinate center, bool animated)
{
    // Taking the destination's scale lets a zoom still animating end at the scale it was heading
    // for.
    setTarget({ MapProjection::point(center), destination().scale }, animated);
}

void MapMotion::setVisibleRect(const MapRect& rect, const EdgeInsets& insets, bool animated)
{
    setTarget(m_camera.targetForVisibleRect(rect, insets), animated);
}

void MapMotion::setCamera(Coordinate center, double altitude, bool animated)
{
    setTarget({ MapProjection::point(center), m_camera.scaleForAltitude(altitude, center.latitude) },
        animated, cameraMs);
}

void MapMotion::panBy(double viewDX, double viewDY)
{
    stopAnimation();
    startGesture();
    const MapPoint c = m_camera.center();
    m_camera.setCenter({ c.x - viewDX * m_camera.scale(), c.y - viewDY * m_camera.scale() });
    if (changed)
        changed();
}

void MapMotion::zoomAt(double factor, double viewX, double viewY)
{
    // Written as a negation so that NaN is refused too.
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    stopAnimation();
    startGesture();
    // The map point under the pointer stays under it.
    const MapPoint anchor = m_camera.mapPointAt(viewX, viewY);
    const MapSize size = m_camera.viewSize();
    m_camera.setScale(m_camera.scale() / factor);
    // Read back from the camera, so the centre is worked out with the scale it really holds.
    const double s = m_camera.scale();
    m_camera.setCenter({ anchor.x - (viewX - size.width / 2) * s, anchor.y - (viewY - size.height / 2) * s });
    if (changed)
        changed();
}

void MapMotion::startGesture()
{
    if (std::exchange(m_gesture, true))
        return;
    if (m_report)
        m_report.reset();
    if (regionWillChange)
        regionWillChange();
}

void MapMotion::endGesture()
{
    if (!std::exchange(m_gesture, false))
        return;
    report(false);
}

void MapMotion::tick()
{
    if (!m_animating)
        return;
    const qint64 now = m_clock->nowMs();
    const double t = m_durationMs > 0 ? std::clamp(double(now - m_startMs) / m_durationMs, 0.0, 1.0) : 1.0;
    // Ease in and out.
    const double e = t * t * (3 - 2 * t);
    // Interpolating the logarithm keeps the zoom even: halfway from scale 1 to 100 is 10, not
    // 50.5.
    const double logScale = std::log(m_from.scale) + (std::log(m_to.scale) - std::log(m_from.scale)) * e;
    const MapPoint c { m_from.center.x + (m_to.center.x - m_from.center.x) * e,
        m_from.center.y + (m_to.center.y - m_from.center.y) * e };
    if (t >= 1) {
        m_animating = false;
        m_frame.reset();
        // The end is applied exactly, without the rounding of log and exp.
        m_camera.apply(m_to);
    } else {
        m_camera.apply({ c, std::exp(logScale) });
    }
    if (changed)
        changed();
    if (m_animating)
        scheduleFrame();
    else
        report(true);
}

void MapMotion::stopAnimation()
{
    m_animating = false;
    m_frame.reset();
}

void MapMotion::scheduleFrame()
{
    m_frame = m_clock->after(frameMs, [this] { tick(); });
}

void MapMotion::report(bool animated)
{
    m_report = m_clock->after(0, [this, animated] {
        m_report.reset();
        // An animation begun meanwhile will report its own end.
        if (m_animating)
            return;
        if (regionDidChange)
            regionDidChange(animated);
    });
}

} // namespace vt
