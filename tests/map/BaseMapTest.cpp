#include "map/BaseMap.h"

#include <QFile>
#include <QSet>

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
    // Each level has more detail than the one before.
    EXPECT_GT(map->layer(BaseMap::Kind::land, BaseMap::Level::medium)->points.size(),
        2 * map->layer(BaseMap::Kind::land, BaseMap::Level::coarse)->points.size());
    EXPECT_GT(map->layer(BaseMap::Kind::land, BaseMap::Level::fine)->points.size(),
        2 * map->layer(BaseMap::Kind::land, BaseMap::Level::medium)->points.size());
    // Close in: coasts of the tiled land, lakes, rivers and first-level borders.
    for (BaseMap::Kind kind : { BaseMap::Kind::landTiles, BaseMap::Kind::coast, BaseMap::Kind::lakes,
             BaseMap::Kind::rivers, BaseMap::Kind::regionBorders }) {
        const BaseMap::Layer* layer = map->layer(kind, BaseMap::Level::fine);
        ASSERT_TRUE(layer) << int(kind);
        EXPECT_GT(layer->pathCount(), 100) << int(kind);
    }
    // Countries and GeoNames' towns, the most important first.
    const QList<BaseMap::Place>& places = map->places();
    EXPECT_GT(places.size(), 100000);
    QSet<QString> countries;
    for (qsizetype i = 1; i < places.size(); ++i) {
        ASSERT_LE(places.at(i - 1).rank, places.at(i).rank) << i;
        if (places.at(i).kind == BaseMap::Place::Kind::country)
            countries.insert(places.at(i).name);
    }
    EXPECT_TRUE(countries.contains(QStringLiteral("France")));
    EXPECT_TRUE(countries.contains(QStringLiteral("Maldives")));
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
