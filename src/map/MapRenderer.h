#pragma once

#include "map/BaseMap.h"
#include "map/MapPrefs.h"
#include "map/MapProjection.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRectF>

#include <memory>

namespace vt {

struct MapRegion;

// Draws the base map (land, coastlines, borders in a style's colours, the
// world repeated east and west) into pictures. Its rings are made once from
// the base map and never change, so one renderer may draw on several threads
// at once.
class MapRenderer {
public:
    explicit MapRenderer(const BaseMap* map);

    // The renderer of the application's base map, made on first use.
    static std::shared_ptr<const MapRenderer> shared();

    struct Palette {
        QColor sea;
        QColor land;
        QColor coast;
        QColor border;
        bool borders = true;
    };
    static Palette paletteFor(MapStyle style);

    // Fills the picture with the map whose top-left corner is at the map point
    // (originX, originY), at `scale` map points per picture point.
    void render(QImage& image, double originX, double originY, double scale, MapStyle style) const;

    // A picture of `size` points at twice its pixels showing the region, with
    // `dot` drawn centred on every point of `dots` (points, y downwards).
    QImage snapshot(const MapRegion& region, MapSize size, MapStyle style, const QList<MapPoint>& dots,
        const QImage& dot) const;

private:
    struct Ring {
        QPolygonF points; // map points
        QRectF bounds;
    };
    QList<Ring> m_land[2];
    QList<Ring> m_borders[2];
};

} // namespace vt
