#pragma once

#include "map/BaseMap.h"
#include "map/MapLabels.h"
#include "map/MapPrefs.h"
#include "map/MapProjection.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRectF>

#include <memory>
#include <optional>

class QPainter;

namespace vt {

struct MapRegion;

// Draws the base map (land, water, coastlines, borders and place names in a
// style's colours, the world repeated east and west) into pictures, at the
// level of detail the scale calls for; land too small to draw at a scale
// still shows as a dot. Its rings are made once from the base
// map and never change, so one renderer may draw on several threads at once.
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
        QColor river;
        QColor regionBorder;
        QColor townText;
        QColor countryText;
        QColor halo;
    };
    static Palette paletteFor(MapStyle style);

    // The level of detail drawn when `spanX` map points are across the picture.
    static BaseMap::Level levelFor(double spanX);

    using Label = MapLabels::Label;
    using Town = MapLabels::Town;
    // The place names a picture of `size` points would show, laid out as
    // render() draws them, clear of `keepFree` (picture points), countries
    // named for the part `shown` (see MapLabels::layout).
    QList<Label> labels(double originX, double originY, double scale, const QSizeF& size,
        const QList<QRectF>& keepFree = {}, const QRectF& shown = {}) const;

    // The town nearest to the map point within `within` map points, larger
    // towns counting as nearer, its label laid out with its top-left corner
    // at (0, 0); none when there is none.
    std::optional<Town> nearestTown(const QPointF& at, double within) const;
    // Draws labels in the style's colours, each over a halo.
    static void drawLabels(QPainter& p, const QList<Label>& labels, const Palette& palette);

    // Fills the picture with the map whose top-left corner is at the map point
    // (originX, originY), at `scale` map points per picture point; with the
    // names of places unless `names` is false, kept clear of `keepFree`
    // (picture points), countries named for the part `shown`.
    void render(QImage& image, double originX, double originY, double scale, MapStyle style,
        bool names = true, const QList<QRectF>& keepFree = {}, const QRectF& shown = {}) const;

    // A picture of `size` points at twice its pixels showing the region, with
    // `dot` drawn centred on every point of `dots` (points, y downwards).
    QImage snapshot(const MapRegion& region, MapSize size, MapStyle style, const QList<MapPoint>& dots,
        const QImage& dot) const;

private:
    // A path of a layer, by its points' range; the points stay the base
    // map's (shared, not copied), made map points only when drawn.
    struct Ring {
        const BaseMap::Layer* layer;
        std::uint32_t from;
        std::uint32_t to;
        QRectF bounds; // map points
    };
    QPolygonF pointsOf(const Ring& ring, double shiftX) const;
    const QList<Ring>& paths(BaseMap::Level level, BaseMap::Kind kind) const
    {
        return m_paths[int(level)][int(kind) - 1];
    }
    QList<BaseMap::Layer> m_layers; // shallow copies of the map's
    QList<Ring> m_paths[BaseMap::levelCount][BaseMap::kindCount];
    MapLabels m_labels;
};

} // namespace vt
