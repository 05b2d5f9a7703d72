#pragma once

#include "map/MapCamera.h"
#include "map/MapProjection.h"

#include <QList>

#include <optional>

namespace vt {

// A rectangle of a view in points, y growing downwards.
struct ViewRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
};

// Fitting several pins into the map's view. No state.
namespace MainMapFit {

// The rectangle around the coordinates, taking the narrower way around the
// world (it may then reach past the east edge); none for no coordinates.
std::optional<MapRect> pinsRect(const QList<Coordinate>& coordinates);

// The loupe that floats over the map, when one shows: its frame and the
// container's bounds, in the container's points.
struct LoupeArea {
    ViewRect loupe;
    ViewRect container;
};

// The edge insets for fitting `rect`: room for the pictures (below the pins
// when `thumbBelow`) and, with a loupe, whichever of clearing it sideways or
// vertically lets the pins be shown larger.
EdgeInsets fitInsets(
    const MapCamera& camera, const MapRect& rect, bool thumbBelow, const std::optional<LoupeArea>& loupe);

// Insets shrunk so that at least 60 points of the view stay free each way
// when the view allows it.
EdgeInsets sane(const EdgeInsets& insets, MapSize viewSize);

// Showing the rectangle inside the insets would take in more than half the
// world's width or 53.59 % of its height, or leaves no room at all.
bool cannotAllFit(MapSize viewSize, const MapRect& rect, const EdgeInsets& insets);

// The widest rectangle of the view's proportions that the map shows
// usefully, around a centre.
MapRect widestRect(Coordinate center, MapSize viewSize);

// The rectangle grown by half its width on the left and right and half its
// height on top and bottom (each at least 1 point): twice as large both ways.
MapRect enlarged(const MapRect& rect);

} // namespace MainMapFit
} // namespace vt
