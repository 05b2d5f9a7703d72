/*
 * Keeps the rectangles of the loupe, its inset and their grips consistent while they are placed,
 * dragged and resized. Stored sizes and centre fractions come in through `placeFromPrefs`, which
 * needs `container` set first, and the methods called at the end of a gesture hand such values
 * back for storing. The pin flags tie it together: they name the corner that stays put, and the
 * opposite one carries the loupe's grip. Limits are applied so that the minimum side and the
 * margin win when there is too little room.
 */
#include "map/LoupeLayout.h"

#include <algorithm>

namespace vt {

namespace {

// Both values are raised to `least` before the smaller is taken. With a least of 100, a stored 500
// in a room of 376 gives 376, and in a room of 76 gives 100, larger than the room.
double clampSide(double stored, double room, double least)
{
    return std::min(std::max(least, room), std::max(least, stored));
}

} // namespace

int LoupeLayout::mask() const
{
    // Each value is a sum of two bits: 4 for left or 1 for right, plus 32 for bottom or 8 for top.
    if (pinnedLeft)
        return pinnedBottom ? 36 : 12;
    return pinnedBottom ? 33 : 9;
}

void LoupeLayout::placeFromPrefs(const Stored& stored)
{
    const MapSize wanted = stored.size.value_or(MapSize { defaultSide, defaultSide });
    const double width = clampSide(wanted.width, container.width - 2 * margin, minSide);
    const double height = clampSide(wanted.height, container.height - 2 * margin, minSide);
    // Without a stored position the loupe goes to the bottom-right corner: 170 wide in a 600 wide
    // container, it starts at x 418, y 12.
    MapPoint origin { container.width - width - margin, margin };
    if (stored.position) {
        // The fractions give the centre, so half the size comes off: 0.5 of 600 with a width of
        // 170 starts at x 215.
        origin = clampLoupeOrigin({ container.width * stored.position->x - width / 2,
                                      container.height * stored.position->y - height / 2 },
            { width, height });
    }
    loupe = { origin.x, origin.y, width, height };
    // The order matters: pinning reads the loupe's rectangle, the inset is fitted to the loupe's
    // size, and the grip's corner follows from the pin flags.
    pinNearest();
    placeInner(stored);
    positionResizeGrip();
    // This grip is measured from the inset's own bottom-left corner, so moving the inset leaves it
    // valid and a new width does not.
    innerGrip = { inner.width - gripSize, 0, gripSize, gripSize };
}

void LoupeLayout::placeInner(const Stored& stored)
{
    const MapSize wanted = stored.innerSize.value_or(MapSize { defaultInnerSide, defaultInnerSide });
    const double width = clampSide(wanted.width, loupe.width - 2 * innerMargin, innerMinSide);
    const double height = clampSide(wanted.height, loupe.height - 2 * innerMargin, innerMinSide);
    // The default is the loupe's top-right corner: a 76 inset in a 170 loupe starts at 88, 88.
    MapPoint origin { loupe.width - width - innerMargin, loupe.height - height - innerMargin };
    if (stored.innerPosition) {
        // Side 170, inset 76 and fraction 0.9 ask for 115 and get 88; fraction 0.1 asks for -21
        // and gets the margin, 6.
        const auto axis = [](double side, double innerSide, double fraction) {
            return std::min(std::max(innerMargin, side - innerSide - innerMargin),
                std::max(innerMargin, side * fraction - innerSide / 2));
        };
        origin = { axis(loupe.width, width, stored.innerPosition->x),
            axis(loupe.height, height, stored.innerPosition->y) };
    }
    inner = { origin.x, origin.y, width, height };
}

MapPoint LoupeLayout::clampLoupeOrigin(MapPoint origin, MapSize size) const
{
    // A size too large for the container ends up at the margin and sticks out to the right or top.
    return { std::min(std::max(margin, container.width - size.width - margin), std::max(margin, origin.x)),
        std::min(std::max(margin, container.height - size.height - margin), std::max(margin, origin.y)) };
}

// Changes the flags alone; callers follow with `positionResizeGrip`, or the grip would stay at the
// old corner.
void LoupeLayout::pinNearest()
{
    // A centre exactly on a middle line pins right or top.
    pinnedLeft = container.width / 2 > loupe.midX();
    pinnedBottom = container.height / 2 > loupe.midY();
}

// The fixed point, in container coordinates, around which the loupe is resized or shrunk.
MapPoint LoupeLayout::pinnedCorner() const
{
    return { pinnedLeft ? loupe.x : loupe.maxX(), pinnedBottom ? loupe.y : loupe.maxY() };
}

void LoupeLayout::positionResizeGrip()
{
    grip = { pinnedLeft ? loupe.width - gripSize : 0, pinnedBottom ? loupe.height - gripSize : 0, gripSize,
        gripSize };
    gripCornerOnLeft = !pinnedLeft;
    gripCornerOnBottom = !pinnedBottom;
}

// The inset can shrink here but not grow: enlarging the loupe again does not bring its former size
// back. Its position is brought inside the margins even when the size stays.
bool LoupeLayout::clampInnerToOuter()
{
    const double width = std::min(std::max(innerMinSide, loupe.width - 2 * innerMargin), inner.width);
    const double height = std::min(std::max(innerMinSide, loupe.height - 2 * innerMargin), inner.height);
    const bool resized = width != inner.width || height != inner.height;
    inner.width = width;
    inner.height = height;
    inner.x
        = std::min(std::max(innerMargin, loupe.width - width - innerMargin), std::max(innerMargin, inner.x));
    inner.y = std::min(
        std::max(innerMargin, loupe.height - height - innerMargin), std::max(innerMargin, inner.y));
    if (resized)
        innerGrip = { width - gripSize, 0, gripSize, gripSize };
    return resized;
}

bool LoupeLayout::resizeContainer(MapSize size)
{
    // Needs the old container size, so it runs before `container` is replaced. Pinned right, going
    // from 600 to 500 wide moves x from 418 to 318 and keeps the 12 points to the edge.
    if (!pinnedLeft)
        loupe.x += size.width - container.width;
    if (!pinnedBottom)
        loupe.y += size.height - container.height;
    container = size;
    return clampLoupeToContainer();
}

bool LoupeLayout::clampLoupeToContainer()
{
    // A container without area would otherwise shrink the loupe to `minSide`, and its size would
    // be lost once the container grows again.
    if (!(container.width > 0) || !(container.height > 0))
        return false;
    const double largestW = std::max(minSide, container.width - 2 * margin);
    const double largestH = std::max(minSide, container.height - 2 * margin);
    if (!(loupe.width > largestW) && !(loupe.height > largestH))
        return false;
    // Read before the size changes, since the corner is computed from the current rectangle.
    const MapPoint corner = pinnedCorner();
    const double width = std::min(largestW, loupe.width);
    const double height = std::min(largestH, loupe.height);
    loupe = { pinnedLeft ? corner.x : corner.x - width, pinnedBottom ? corner.y : corner.y - height, width,
        height };
    // Needed because `minSide` can exceed the room and push the loupe past the margin.
    const MapPoint origin = clampLoupeOrigin({ loupe.x, loupe.y }, { width, height });
    loupe.x = origin.x;
    loupe.y = origin.y;
    clampInnerToOuter();
    positionResizeGrip();
    return true;
}

// The pin stays as it was during the drag; `loupeDragEnded` chooses it anew.
void LoupeLayout::moveLoupe(MapPoint origin)
{
    const MapPoint o = clampLoupeOrigin(origin, { loupe.width, loupe.height });
    loupe.x = o.x;
    loupe.y = o.y;
}

MapPoint LoupeLayout::loupeCentreFraction() const
{
    // Divides by the container's sides, so callers check them for zero first.
    return { loupe.midX() / container.width, loupe.midY() / container.height };
}

MapPoint LoupeLayout::innerCentreFraction() const
{
    return { inner.midX() / loupe.width, inner.midY() / loupe.height };
}

std::optional<MapPoint> LoupeLayout::loupeDragEnded()
{
    if (!(container.width > 0) || !(container.height > 0))
        return std::nullopt;
    moveLoupe({ loupe.x, loupe.y });
    pinNearest();
    positionResizeGrip();
    return loupeCentreFraction();
}

std::optional<MapPoint> LoupeLayout::gripCornerPoint() const
{
    return MapPoint { pinnedLeft ? loupe.maxX() : loupe.x, pinnedBottom ? loupe.maxY() : loupe.y };
}

// `c` is where the dragged corner should go. With the fixed corner at x 588 on the right, dragging
// to 300 asks for a width of 288. Dragging past the fixed corner asks for a negative one and gets
// `minSide`.
void LoupeLayout::resizeLoupe(MapPoint c)
{
    const MapPoint a = pinnedCorner();
    const double roomW = pinnedLeft ? container.width - margin - a.x : a.x - margin;
    const double roomH = pinnedBottom ? container.height - margin - a.y : a.y - margin;
    const double askedW = pinnedLeft ? c.x - a.x : a.x - c.x;
    const double askedH = pinnedBottom ? c.y - a.y : a.y - c.y;
    const double width = std::min(std::max(minSide, roomW), std::max(minSide, askedW));
    const double height = std::min(std::max(minSide, roomH), std::max(minSide, askedH));
    loupe = { pinnedLeft ? a.x : a.x - width, pinnedBottom ? a.y : a.y - height, width, height };
    clampInnerToOuter();
    positionResizeGrip();
}

std::optional<LoupeLayout::SizeAndPlace> LoupeLayout::loupeResizeEnded()
{
    if (!(container.width > 0) || !(container.height > 0))
        return std::nullopt;
    moveLoupe({ loupe.x, loupe.y });
    // The new size moves the centre, which may now be nearest another corner.
    pinNearest();
    positionResizeGrip();
    return SizeAndPlace { { loupe.width, loupe.height }, loupeCentreFraction() };
}

void LoupeLayout::moveInner(MapPoint o)
{
    inner.x = std::min(
        std::max(innerMargin, o.x), std::max(innerMargin, loupe.width - inner.width - innerMargin));
    inner.y = std::min(
        std::max(innerMargin, o.y), std::max(innerMargin, loupe.height - inner.height - innerMargin));
}

std::optional<MapPoint> LoupeLayout::innerDragEnded() const
{
    if (!(loupe.width > 0) || !(loupe.height > 0))
        return std::nullopt;
    return innerCentreFraction();
}

// The top-left corner stays fixed while the bottom-right one is dragged. From an inset at 88, 88
// with side 76 in a 170 loupe, dragging to 150, 100 keeps the top at 164 and gives a width of 62
// and a height of 64.
void LoupeLayout::resizeInner(MapPoint c)
{
    const double top = inner.maxY();
    const double roomW = loupe.width - innerMargin - inner.x;
    const double roomH = top - innerMargin;
    const double width = std::min(std::max(innerMinSide, roomW), std::max(innerMinSide, c.x - inner.x));
    const double height = std::min(std::max(innerMinSide, roomH), std::max(innerMinSide, top - c.y));
    inner = { inner.x, top - height, width, height };
    innerGrip = { width - gripSize, 0, gripSize, gripSize };
}

std::optional<LoupeLayout::SizeAndPlace> LoupeLayout::innerResizeEnded()
{
    if (!(loupe.width > 0) || !(loupe.height > 0))
        return std::nullopt;
    // Near the loupe's edge the minimum side can reach beyond the margin; this shifts the inset
    // back before its centre is taken.
    moveInner({ inner.x, inner.y });
    return SizeAndPlace { { inner.width, inner.height }, innerCentreFraction() };
}

} // namespace vt
