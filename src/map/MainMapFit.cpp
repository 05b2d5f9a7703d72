/*
 * Turns a set of pins into a map rectangle and the insets to show it with. pinsRect measures the
 * pins, fitInsets chooses the room around them and passes its results through sane, and
 * cannotAllFit tells whether the view would then take in too much of the world. widestRect builds
 * a rectangle just under those same limits. Rectangles are in map points, insets in view points.
 */
#include "map/MainMapFit.h"

#include <algorithm>

namespace vt::MainMapFit {

using MapProjection::worldWidth;

std::optional<MapRect> pinsRect(const QList<Coordinate>& coordinates)
{
    if (coordinates.isEmpty())
        return std::nullopt;
    double minX = 0, maxX = 0, minMX = 0, maxMX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (const Coordinate& c : coordinates) {
        const MapPoint p = MapProjection::point(c);
        // The second set of x values moves the western half one world east: pins at 0.1 and 0.9 of
        // the width span 0.8 plainly, but 0.2 when moved (0.9 to 1.1).
        const double moved = p.x < worldWidth / 2 ? p.x + worldWidth : p.x;
        if (first) {
            minX = maxX = p.x;
            minMX = maxMX = moved;
            minY = maxY = p.y;
            first = false;
            continue;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minMX = std::min(minMX, moved);
        maxMX = std::max(maxMX, moved);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Ties keep the plain span.
    if (maxX - minX <= maxMX - minMX)
        return MapRect { minX, minY, maxX - minX, maxY - minY };
    return MapRect { minMX, minY, maxMX - minMX, maxY - minY };
}

EdgeInsets sane(const EdgeInsets& insets, MapSize viewSize)
{
    EdgeInsets out = insets;
    const double w = viewSize.width;
    const double h = viewSize.height;
    const double lr = out.left + out.right;
    // One factor shrinks both insets, so their ratio stays: 70 and 130 in a view 160 wide may take
    // 100 together and become 35 and 65. A view of 60 points or less gets zero insets.
    if (lr > 0 && lr > w - 60) {
        const double f = std::max(0.0, w - 60) / lr;
        out.left *= f;
        out.right *= f;
    }
    const double tb = out.top + out.bottom;
    if (tb > 0 && tb > h - 60) {
        const double f = std::max(0.0, h - 60) / tb;
        out.top *= f;
        out.bottom *= f;
    }
    return out;
}

EdgeInsets fitInsets(
    const MapCamera& camera, const MapRect& rect, bool thumbBelow, const std::optional<LoupeArea>& loupe)
{
    const EdgeInsets base { thumbBelow ? 70.0 : 130.0, 70.0, thumbBelow ? 130.0 : 70.0, 70.0 };
    const MapSize size = camera.viewSize();
    if (!loupe)
        return sane(base, size);
    const ViewRect& l = loupe->loupe;
    const ViewRect& c = loupe->container;

    EdgeInsets horizontal = base;
    horizontal.left = 70;
    horizontal.right = 70;
    if (l.midX() > c.midX())
        horizontal.right = std::max(70.0, c.maxX() - l.x + 16);
    else
        horizontal.left = std::max(70.0, l.maxX() - c.x + 16);
    horizontal = sane(horizontal, size);

    EdgeInsets vertical = base;
    vertical.left = 70;
    vertical.right = 70;
    // Upper half of the view: the top inset clears it.
    if (l.midY() < c.midY())
        vertical.top = std::max(base.top, l.maxY() - c.y + 16);
    else
        vertical.bottom = std::max(base.bottom, c.maxY() - l.y + 16);
    vertical = sane(vertical, size);

    const double wideH = camera.rectThatFits(rect, horizontal).width;
    const double wideV = camera.rectThatFits(rect, vertical).width;
    // The narrower rectangle shows the pins larger. When the scale is held at the same limit both
    // ways the widths tie, and the sideways insets win.
    return wideV >= wideH ? horizontal : vertical;
}

bool cannotAllFit(MapSize viewSize, const MapRect& rect, const EdgeInsets& insets)
{
    const double w = viewSize.width;
    const double h = viewSize.height;
    const double freeW = w - insets.left - insets.right;
    const double freeH = h - insets.top - insets.bottom;
    if (freeW <= 0 || freeH <= 0)
        return true;
    // The larger ratio decides, since both dimensions have to fit. The limits below then apply to
    // the whole view, the strips under the insets included.
    const double scale = std::max(rect.width / freeW, rect.height / freeH);
    return w * scale > 0.5 * worldWidth || h * scale > 0.5359 * worldWidth;
}

MapRect widestRect(Coordinate center, MapSize viewSize)
{
    const double a = viewSize.height / std::max(1.0, viewSize.width);
    // These stay 0.1 % inside the limits of cannotAllFit, so with zero insets rounding does not
    // tip the result over them.
    const double widthLimit = 0.5 * 0.999 * worldWidth;
    const double heightLimit = 0.5359 * 0.999 * worldWidth;
    double width = 0, height = 0;
    // The limit reached first sets the size: a square view is bound by its width (0.5 against
    // 0.5359), one twice as tall as wide by its height.
    if (heightLimit < a * widthLimit) {
        height = heightLimit;
        width = heightLimit / std::max(0.0001, a);
    } else {
        width = widthLimit;
        height = a * widthLimit;
    }
    const MapPoint p = MapProjection::point(center);
    double x = p.x - width / 2;
    // A rectangle starting west of the world moves one world east and may then reach past the east
    // edge. The world does not repeat vertically, so y is clamped instead.
    if (x < 0)
        x += worldWidth;
    const double y = std::min(std::max(0.0, worldWidth - height), std::max(0.0, p.y - height / 2));
    return { x, y, width, height };
}

MapRect enlarged(const MapRect& rect)
{
    // A single pin gives a rectangle of no size; the minimum turns it into one of 2 by 2.
    const double dx = std::max(1.0, rect.width / 2);
    const double dy = std::max(1.0, rect.height / 2);
    return { rect.x - dx, rect.y - dy, rect.width + 2 * dx, rect.height + 2 * dy };
}

} // namespace vt::MainMapFit
