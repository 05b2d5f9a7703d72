#pragma once

#include "map/BaseMap.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace vt {

// Which names a map picture shows and where. They are offered in a fixed
// order of importance, each kept only clear of those kept before and of the
// boxes to keep free (the pins): national capitals from the largest; then
// sovereign countries, each inside its own outline where it covers a good
// part of the picture (or, when small, whole in the picture, at the point
// inside it farthest from its coast); then towns from the largest, down to a
// size that shrinks as one zooms in; then dependencies and other areas,
// only where they cover a good part of the picture. A town's name goes over
// its point, or beside it with a dot when that spot is taken. The world is
// repeated east and west. Its places are made once and never change, so one
// object may lay out names on several threads at once.
class MapLabels {
public:
    explicit MapLabels(const BaseMap* map);

    struct Label {
        QString text;
        QRectF box; // picture points
        BaseMap::Place::Kind kind = BaseMap::Place::Kind::city;
        QFont font;
        double ascent = 0;
        // The place's own point, drawn as a dot, when the name stands beside it.
        std::optional<QPointF> dot;
        QPointF at; // the place's point in the picture
    };

    // The names a picture of `size` points would show, its top-left corner at
    // the map point (originX, originY), at `scale` map points per picture
    // point, at the base map's `level`, clear of `keepFree` (picture points).
    // Countries are named for the part of the picture in `shown` (picture
    // points; the whole picture when empty), the view a larger picture is
    // drawn around.
    QList<Label> layout(double originX, double originY, double scale, const QSizeF& size,
        BaseMap::Level level, const QList<QRectF>& keepFree = {}, const QRectF& shown = {}) const;

    // The town nearest to the map point within `within` map points, larger
    // towns counting as nearer, its label laid out with its top-left corner
    // at (0, 0); none when there is none.
    struct Town {
        QPointF at; // map points
        Label label;
    };
    std::optional<Town> nearestTown(const QPointF& at, double within) const;

    // The least population of a town named when one picture point covers
    // this many metres.
    static double leastPopulation(double metresPerPoint);

private:
    enum class Class { capital, country, town, otherArea };
    struct Area {
        const BaseMap::Layer* layer;
        std::uint32_t from;
        std::uint32_t to;
    };
    // A country's rings by level, and their bounds in map points.
    struct Country {
        QList<Area> areas[BaseMap::levelCount];
        QRectF bounds[BaseMap::levelCount];
    };
    // Small, since a close view looks at every town.
    struct Place {
        QPointF at; // map points
        Class what;
        std::uint64_t population;
        QString name;
        int country = -1; // its areas in m_countries
    };
    static QFont fontFor(const Place& place);
    static int sizeRank(const Place& place);
    QList<BaseMap::Layer> m_layers; // shallow copies of the map's, for the areas
    QList<Place> m_places; // in the order they are offered
    QList<Country> m_countries;
    // The towns' points and weights alone, for the nearest town's search.
    struct TownPoint {
        QPointF at;
        double weight;
        int place;
    };
    QList<TownPoint> m_towns;
};

} // namespace vt
