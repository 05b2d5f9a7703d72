#pragma once

#include "map/MapProjection.h"

namespace vt {

// A part of the world as the map shows it: its centre on the plane, the view's
// size in points and the scale in map points per view point. The visible
// rectangle starts in [0, worldWidth) and may reach past the east edge. The
// centre is held so that the map shows nothing above or below the world when
// the view allows. Plain arithmetic: no timers, no drawing.
class MapCamera {
public:
    struct Target {
        MapPoint center;
        double scale = 1;
        bool operator==(const Target&) const = default;
    };
    // The camera distance is this many times the ground seen from top to
    // bottom of the view (a 30° vertical field of view).
    static constexpr double altitudePerVisibleMeter = 1.8660254037844386;
    // The closest zoom, in map points per view point.
    static constexpr double minScale = 0.5;

    MapCamera() = default;
    MapCamera(MapSize viewSize, MapPoint center, double scale);

    MapSize viewSize() const { return m_viewSize; }
    MapPoint center() const { return m_center; }
    double scale() const { return m_scale; }
    Coordinate centerCoordinate() const;
    MapRect visibleRect() const;
    // The widest zoom: the world's height fills the view's.
    double maxScale() const;

    void setViewSize(MapSize size);
    void setCenter(MapPoint center);
    void setScale(double scale);
    void apply(const Target& target);
    Target target() const { return { m_center, m_scale }; }

    // The scale that shows the rectangle inside the insets.
    double scaleToFit(const MapRect& rect, const EdgeInsets& insets) const;
    // The rectangle of the view's proportions that the view shows when it fits
    // `rect` inside the insets.
    MapRect rectThatFits(const MapRect& rect, const EdgeInsets& insets) const;
    // Where the camera goes to show a rectangle inside insets.
    Target targetForVisibleRect(const MapRect& rect, const EdgeInsets& insets) const;
    // A region given by its centre and its extent on the ground in metres.
    Target targetForDistances(Coordinate center, double metersNorthSouth, double metersEastWest) const;
    // A region given by its centre and its extent in degrees.
    Target targetForSpan(Coordinate center, double latitudeDelta, double longitudeDelta) const;

    // The camera's distance from the ground in metres, and the scale for one.
    double altitude() const;
    double scaleForAltitude(double altitude, double latitude) const;

    // Between view points (origin top-left) and the plane; the map point is
    // the one nearest the centre's world copy.
    MapPoint mapPointAt(double viewX, double viewY) const;
    // The view point of a map point, taking the world copy nearest the centre.
    void viewPointOf(MapPoint point, double& viewX, double& viewY) const;

private:
    MapPoint held(MapPoint center, double scale) const;
    double heldScale(double scale) const;

    MapSize m_viewSize { 1, 1 };
    MapPoint m_center { MapProjection::worldWidth / 2, MapProjection::worldWidth / 2 };
    double m_scale = MapProjection::worldWidth / 512;
};

} // namespace vt
