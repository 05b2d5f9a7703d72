#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace vt {

// The offline base map: land, water and borders at four levels of detail,
// the names of countries and towns, and where in a country its name may go,
// read from the resource
// "BaseMap/base-map.bin". Points are on the plane in grid units: gridSize
// across the world, y growing southwards; one unit is gridToMapPoints map
// points.
class BaseMap {
public:
    static constexpr std::uint32_t gridSize = 1u << 20;
    static constexpr double gridToMapPoints = 256.0;
    // Limits of what a file may hold, so that a damaged one costs no more
    // memory than the real map many times over.
    static constexpr std::uint64_t maxPoints = 24'000'000;
    static constexpr std::uint64_t maxPaths = 1'000'000;
    static constexpr std::uint64_t maxPlaces = 500'000;
    static constexpr std::uint64_t maxNameBytes = 200;

    // Land rings are filled and outlined; land tiles, the pieces of rings too
    // large to draw whole, are only filled, their outline being coast lines.
    // Country areas are never drawn: they say where a country's name fits.
    enum class Kind : std::uint8_t {
        land = 1,
        borders = 2,
        coast = 3,
        lakes = 4,
        lakeIslands = 5,
        rivers = 6,
        regionBorders = 7,
        landTiles = 8,
        countryAreas = 9,
    };
    static constexpr int kindCount = 9;
    // The close level holds every coast at full detail; the kinds it lacks
    // are drawn from the fine level.
    enum class Level : std::uint8_t { coarse = 0, medium = 1, fine = 2, close = 3 };
    static constexpr int levelCount = 4;
    static bool isRing(Kind kind);

    struct Point {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };
    struct Layer {
        Kind kind = Kind::land;
        Level level = Level::coarse;
        // Each path's points run from starts[i] to starts[i + 1].
        QList<std::uint32_t> starts;
        QList<Point> points;
        qsizetype pathCount() const { return starts.isEmpty() ? 0 : starts.size() - 1; }
    };
    // A named place. Countries of rank 0 are sovereign, towns of rank 0
    // national capitals (files before version 3 ranked by size alone).
    // A country's areas are `areaCount[level]` rings of that level's
    // country areas from `areaFirst[level]` on.
    struct Place {
        enum class Kind : std::uint8_t { country = 1, city = 2 };
        Kind kind = Kind::city;
        std::uint8_t rank = 0;
        std::uint64_t population = 0;
        Point at;
        QString name;
        std::uint32_t areaFirst[levelCount] = {};
        std::uint32_t areaCount[levelCount] = {};
    };

    // The map in the bytes, or none with `error` saying what is wrong.
    static std::optional<BaseMap> read(const QByteArray& bytes, QString* error = nullptr);
    // The application's base map; none when it is missing or damaged (the
    // reason goes to the log once).
    static const BaseMap* shared();

    const QList<Layer>& layers() const { return m_layers; }
    const Layer* layer(Kind kind, Level level) const;
    const QList<Place>& places() const { return m_places; }

private:
    QList<Layer> m_layers;
    QList<Place> m_places;
};

} // namespace vt
