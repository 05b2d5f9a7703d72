#include "map/BaseMap.h"

#include <QFile>
#include <QSet>

#include <tuple>

#include <gtest/gtest.h>

namespace vt {
namespace {

QByteArray resource()
{
    QFile file(QStringLiteral(VT_SOURCE_DIR "/resources/BaseMap/base-map.bin"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void varint(QByteArray& out, quint64 v)
{
    do {
        quint8 b = v & 0x7F;
        v >>= 7;
        out.append(char(v ? b | 0x80 : b));
    } while (v);
}

// One layer of one path, the points given as absolute grid positions.
QByteArray oneLayer(int kind, const QList<QPair<qint64, qint64>>& points)
{
    QByteArray out("VTBM");
    out.append(char(1)).append(char(1)).append(char(kind)).append(char(0));
    varint(out, 1);
    varint(out, quint64(points.size()));
    qint64 px = 0, py = 0;
    for (const auto& [x, y] : points) {
        const qint64 dx = x - px, dy = y - py;
        varint(out, quint64(dx >= 0 ? dx * 2 : -dx * 2 - 1));
        varint(out, quint64(dy >= 0 ? dy * 2 : -dy * 2 - 1));
        px = x;
        py = y;
    }
    return out;
}

// A version 2 map without layers holding the places given as raw records.
QByteArray withPlaces(quint64 count, const QByteArray& records)
{
    QByteArray out("VTBM");
    out.append(char(2)).append(char(0));
    varint(out, count);
    return out + records;
}

QByteArray place(int kind, quint64 x, quint64 y, const QByteArray& name)
{
    QByteArray out;
    out.append(char(kind)).append(char(3));
    varint(out, x);
    varint(out, y);
    varint(out, quint64(name.size()));
    return out + name;
}

// A version 3 map of one country-areas ring at the fine level, one country
// and one capital; `areas` are the country's ring counts by level.
QByteArray version3(const QList<quint64>& areas)
{
    QByteArray out("VTBM");
    out.append(char(3)).append(char(1)).append(char(9)).append(char(2));
    varint(out, 1);
    varint(out, 3);
    for (const int d : { 2, 2, 20, 0, 0, 20 })
        varint(out, quint64(d));
    varint(out, 2);
    for (const auto& [kind, population, name] :
        { std::tuple<int, quint64, QByteArray> { 1, 0, "Land" }, { 2, 2500000, "Ville" } }) {
        out.append(char(kind)).append(char(0));
        varint(out, population);
        varint(out, 5);
        varint(out, 6);
        varint(out, quint64(name.size()));
        out += name;
    }
    for (quint64 n : areas)
        varint(out, n);
    return out;
}

TEST(BaseMapTest, CountriesKnowTheirAreasAndTownsTheirPeople)
{
    QString error;
    const std::optional<BaseMap> map = BaseMap::read(version3({ 0, 0, 1, 0 }), &error);
    ASSERT_TRUE(map) << error.toStdString();
    ASSERT_EQ(map->places().size(), 2);
    const BaseMap::Place& country = map->places().at(0);
    EXPECT_EQ(country.areaFirst[2], 0u);
    EXPECT_EQ(country.areaCount[2], 1u);
    EXPECT_EQ(country.areaCount[0], 0u);
    EXPECT_EQ(map->places().at(1).population, 2500000u);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "more areas than rings", version3({ 0, 0, 2, 0 }) },
        { "areas at a level without rings", version3({ 1, 0, 1, 0 }) },
        { "fewer areas than rings", version3({ 0, 0, 0, 0 }) },
        { "areas cut short", version3({ 0, 0, 1 }) },
        { "bytes after the areas", version3({ 0, 0, 1, 0, 0 }) },
        { "country areas in version 2",
            [] {
                QByteArray b = version3({});
                b[4] = 2;
                return b;
            }() },
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_FALSE(BaseMap::read(c.bytes, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
}

TEST(BaseMapTest, TheShippedMapHasLandAndBordersAtEveryLevel)
{
    const QByteArray bytes = resource();
    ASSERT_FALSE(bytes.isEmpty());
    QString error;
    const std::optional<BaseMap> map = BaseMap::read(bytes, &error);
    ASSERT_TRUE(map) << error.toStdString();
    for (BaseMap::Level level : { BaseMap::Level::coarse, BaseMap::Level::medium, BaseMap::Level::fine }) {
        const BaseMap::Layer* land = map->layer(BaseMap::Kind::land, level);
        const BaseMap::Layer* borders = map->layer(BaseMap::Kind::borders, level);
        ASSERT_TRUE(land && borders);
        EXPECT_GT(land->pathCount(), 100);
        EXPECT_GT(borders->pathCount(), 100);
    }
    // Each level has more detail than the one before (their land also holds
    // the small islands the coarser surveys miss, so the borders show it).
    EXPECT_GT(map->layer(BaseMap::Kind::borders, BaseMap::Level::medium)->points.size(),
        2 * map->layer(BaseMap::Kind::borders, BaseMap::Level::coarse)->points.size());
    EXPECT_GT(map->layer(BaseMap::Kind::borders, BaseMap::Level::fine)->points.size(),
        2 * map->layer(BaseMap::Kind::borders, BaseMap::Level::medium)->points.size());
    EXPECT_GT(map->layer(BaseMap::Kind::coast, BaseMap::Level::close)->points.size(),
        2 * map->layer(BaseMap::Kind::coast, BaseMap::Level::fine)->points.size());
    // Close in: coasts of the tiled land, lakes, rivers and first-level borders.
    for (BaseMap::Kind kind : { BaseMap::Kind::landTiles, BaseMap::Kind::coast, BaseMap::Kind::lakes,
             BaseMap::Kind::rivers, BaseMap::Kind::regionBorders }) {
        const BaseMap::Layer* layer = map->layer(kind, BaseMap::Level::fine);
        ASSERT_TRUE(layer) << int(kind);
        EXPECT_GT(layer->pathCount(), 100) << int(kind);
    }
    // Every coast close in, and where each country's name may go.
    for (BaseMap::Kind kind : { BaseMap::Kind::landTiles, BaseMap::Kind::coast, BaseMap::Kind::lakes }) {
        const BaseMap::Layer* layer = map->layer(kind, BaseMap::Level::close);
        ASSERT_TRUE(layer) << int(kind);
        EXPECT_GT(layer->pathCount(), 1000) << int(kind);
    }
    for (BaseMap::Level level : { BaseMap::Level::coarse, BaseMap::Level::medium, BaseMap::Level::fine })
        EXPECT_GT(map->layer(BaseMap::Kind::countryAreas, level)->pathCount(), 150) << int(level);
    // Countries, sovereign first, then GeoNames' towns, capitals first, then
    // the larger first.
    const QList<BaseMap::Place>& places = map->places();
    EXPECT_GT(places.size(), 100000);
    QSet<QString> sovereign, capitals;
    for (qsizetype i = 1; i < places.size(); ++i) {
        const BaseMap::Place& a = places.at(i - 1);
        const BaseMap::Place& b = places.at(i);
        ASSERT_LE(int(a.kind), int(b.kind)) << i;
        if (a.kind == b.kind)
            ASSERT_LE(a.rank, b.rank) << i;
        if (a.kind == b.kind && a.rank == b.rank && b.kind == BaseMap::Place::Kind::city)
            ASSERT_GE(a.population, b.population) << i;
        if (b.kind == BaseMap::Place::Kind::country && b.rank == 0)
            sovereign.insert(b.name);
        if (b.kind == BaseMap::Place::Kind::city && b.rank == 0)
            capitals.insert(b.name);
    }
    EXPECT_TRUE(sovereign.contains(QStringLiteral("France")));
    EXPECT_TRUE(sovereign.contains(QStringLiteral("Maldives")));
    EXPECT_FALSE(sovereign.contains(QStringLiteral("Dhekelia")));
    EXPECT_FALSE(sovereign.contains(QStringLiteral("Greenland")));
    EXPECT_TRUE(capitals.contains(QStringLiteral("Rome")));
    EXPECT_FALSE(capitals.contains(QStringLiteral("Naples")));
    // Rings split at the 180th meridian reach both edges of the world.
    bool west = false, east = false;
    for (const BaseMap::Point& p : map->layer(BaseMap::Kind::land, BaseMap::Level::coarse)->points) {
        west = west || p.x == 0;
        east = east || p.x == std::int32_t(BaseMap::gridSize);
    }
    EXPECT_TRUE(west && east);
}

TEST(BaseMapTest, DamagedBytesAreRefusedWithAReason)
{
    const QByteArray good = oneLayer(1, { { 10, 10 }, { 20, 10 }, { 15, 30 } });
    ASSERT_TRUE(BaseMap::read(good));
    const QByteArray bytes = resource();
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "empty", QByteArray() },
        { "another file", QByteArray("PK\x03\x04rest") },
        { "truncated header", QByteArray("VTBM") },
        { "a later version", QByteArray("VTBM\x02\x00", 6) },
        { "cut short", bytes.left(bytes.size() / 2) },
        { "one byte short", good.left(good.size() - 1) },
        { "bytes left over", good + QByteArray("\x00", 1) },
        { "an unknown layer", oneLayer(9, { { 1, 1 }, { 2, 2 }, { 3, 1 } }) },
        { "a lake of two points", oneLayer(4, { { 1, 1 }, { 2, 2 } }) },
        { "no place count", withPlaces(0, {}).chopped(1) },
        { "places beyond the bytes", withPlaces(1000, place(2, 5, 5, "Ville")) },
        { "an unknown place", withPlaces(1, place(3, 5, 5, "Ville")) },
        { "a place off the map", withPlaces(1, place(2, BaseMap::gridSize + 1, 5, "Ville")) },
        { "a place without a name", withPlaces(1, place(2, 5, 5, "")) },
        { "a name past its limit",
            withPlaces(1, place(2, 5, 5, QByteArray(int(BaseMap::maxNameBytes) + 1, 'a'))) },
        { "a name that is not UTF-8", withPlaces(1, place(2, 5, 5, "Caf\xE9")) },
        { "a name cut short", withPlaces(1, place(2, 5, 5, "Ville")).chopped(2) },
        { "bytes after the places", withPlaces(1, place(2, 5, 5, "Ville")) + "x" },
        { "a ring of two points", oneLayer(1, { { 1, 1 }, { 2, 2 } }) },
        { "a point off the map", oneLayer(2, { { 1, 1 }, { std::int64_t(BaseMap::gridSize) + 1, 2 } }) },
        { "a point west of the map", oneLayer(2, { { 1, 1 }, { -5, 2 } }) },
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(BaseMap::read(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // The same records whole are read, names as UTF-8.
    const std::optional<BaseMap> named
        = BaseMap::read(withPlaces(2, place(1, 5, 6, "Land") + place(2, BaseMap::gridSize, 0, "\xC3\x85re")));
    ASSERT_TRUE(named);
    ASSERT_EQ(named->places().size(), 2);
    EXPECT_EQ(named->places().at(1).name, QStringLiteral("\u00C5re"));
    EXPECT_EQ(named->places().at(1).at.x, std::int32_t(BaseMap::gridSize));
    EXPECT_EQ(named->places().at(0).kind, BaseMap::Place::Kind::country);
    // A count far beyond the bytes is refused before anything is reserved.
    QByteArray huge("VTBM");
    huge.append(char(1)).append(char(1)).append(char(1)).append(char(0));
    varint(huge, 1);
    varint(huge, quint64(1) << 40);
    EXPECT_FALSE(BaseMap::read(huge));
    // A varint longer than 64 bits.
    QByteArray endless("VTBM");
    endless.append(char(1)).append(char(1)).append(char(1)).append(char(0));
    endless.append(QByteArray(12, char(0xFF)));
    EXPECT_FALSE(BaseMap::read(endless));
}

} // namespace
} // namespace vt
