#pragma once

#include "timezones/TimeZoneMap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

// How a target lies against the edges of a zone's polygons, and which zone
// wins when several polygons hold it.
namespace vt::ZoneEdges {

using Hit = TimeZoneMap::Hit;

inline int quadrant(std::int32_t pLat, std::int32_t pLon, std::int32_t lat, std::int32_t lon)
{
    if (pLat >= lat)
        return pLon >= lon ? 0 : 1;
    return pLon >= lon ? 3 : 2;
}

// Whether the walk's edge test would call the target on the edge from a to b;
// the target lies within the edge's box.
inline bool touches(std::int32_t aLat, std::int32_t aLon, std::int32_t bLat, std::int32_t bLon,
    std::int32_t lat, std::int32_t lon)
{
    if ((aLat == lat && aLon == lon) || (bLat == lat && bLon == lon))
        return true;
    if (bLat == aLat || bLon == aLon)
        return true; // a straight edge through the target's box holds it
    const int qa = quadrant(aLat, aLon, lat, lon);
    const int qb = quadrant(bLat, bLon, lat, lon);
    const bool jumped = !(qb == qa || qb == (qa + 1) % 4 || (qb + 1) % 4 == qa);
    if (!jumped)
        return false;
    const double a = (double(bLat) - double(aLat)) / (double(bLon) - double(aLon));
    const double x = (double(lat) - double(bLat) + a * double(bLon)) / a;
    return double(lon) - 1 <= x && x <= double(lon) + 1;
}

// The walk's answer off the boundary from a winding number counted
// anticlockwise with latitude up.
inline Hit windingHit(int winding)
{
    switch (winding) {
    case -1:
        return Hit::inZone;
    case 1:
        return Hit::inExcluded;
    case 0:
        return Hit::notInZone;
    default:
        return Hit::onSegment;
    }
}

// The walk's answer for a target from the edges that can meet it: those whose
// latitudes reach the target's. Off the boundary the quadrant count of the
// walk is four times the winding number, which the crossings of a ray
// eastward give as well; on or near it both see the same edges touch the
// target. Points come as absolute coordinates so the edge test rounds alike.
template <class Points, class Edge>
Hit edgesHit(const Points& at, const Edge* edge, const Edge* end, std::int32_t lat, std::int32_t lon)
{
    int winding = 0;
    for (; edge != end; ++edge) {
        const std::size_t k = *edge;
        const std::int32_t aLat = at.lat(k);
        const std::int32_t bLat = at.lat(k + 1);
        if ((aLat < lat && bLat < lat) || (aLat > lat && bLat > lat))
            continue;
        const std::int32_t aLon = at.lon(k);
        const std::int32_t bLon = at.lon(k + 1);
        if (lon >= std::min(aLon, bLon) && lon <= std::max(aLon, bLon)
            && touches(aLat, aLon, bLat, bLon, lat, lon))
            return Hit::onSegment;
        const std::int64_t side = (std::int64_t(bLon) - aLon) * (std::int64_t(lat) - aLat)
            - (std::int64_t(lon) - aLon) * (std::int64_t(bLat) - aLat);
        if (aLat <= lat) {
            if (bLat > lat && side > 0)
                ++winding;
        } else if (bLat <= lat && side < 0) {
            --winding;
        }
    }
    return windingHit(winding);
}

struct WidePoints {
    const std::int32_t* p;
    std::int32_t lat(std::size_t k) const { return p[2 * k]; }
    std::int32_t lon(std::size_t k) const { return p[2 * k + 1]; }
};

struct NarrowPoints {
    const std::uint16_t* p;
    std::int32_t baseLat;
    std::int32_t baseLon;
    std::int32_t lat(std::size_t k) const { return baseLat + p[2 * k]; }
    std::int32_t lon(std::size_t k) const { return baseLon + p[2 * k + 1]; }
};

template <class Key> struct Found {
    Key key; // one per zone record
    Hit hit;
};

// Which zone a target is in from the answers of the polygons that hold it in
// their box, in file order: the first zone with more outer rings than holes
// around it and on none of its borders; else the first zone touching it.
template <class Key> std::optional<Key> winner(const Found<Key>* found, std::size_t count)
{
    std::optional<Key> firstTouching;
    for (std::size_t i = 0; i < count; ++i) {
        const Key key = found[i].key;
        bool seen = false;
        for (std::size_t j = 0; j < i && !seen; ++j)
            seen = found[j].key == key;
        if (seen)
            continue;
        int inside = 0;
        bool touching = false;
        for (std::size_t j = i; j < count; ++j) {
            if (found[j].key != key)
                continue;
            if (found[j].hit == Hit::inZone)
                ++inside;
            else if (found[j].hit == Hit::inExcluded)
                --inside;
            else if (found[j].hit == Hit::onVertex || found[j].hit == Hit::onSegment)
                touching = true;
        }
        if (touching) {
            if (!firstTouching)
                firstTouching = key;
            continue;
        }
        if (inside > 0)
            return key;
    }
    return firstTouching;
}

} // namespace vt::ZoneEdges
