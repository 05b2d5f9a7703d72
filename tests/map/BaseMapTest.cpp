#include "map/BaseMap.h"

#include <QFile>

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

TEST(BaseMapTest, TheShippedMapHasLandAndBordersAtBothLevels)
{
    const QByteArray bytes = resource();
    ASSERT_FALSE(bytes.isEmpty());
    QString error;
    const std::optional<BaseMap> map = BaseMap::read(bytes, &error);
    ASSERT_TRUE(map) << error.toStdString();
    for (BaseMap::Level level : { BaseMap::Level::coarse, BaseMap::Level::fine }) {
        const BaseMap::Layer* land = map->layer(BaseMap::Kind::land, level);
        const BaseMap::Layer* borders = map->layer(BaseMap::Kind::borders, level);
        ASSERT_TRUE(land && borders);
        EXPECT_GT(land->pathCount(), 100);
        EXPECT_GT(borders->pathCount(), 100);
    }
    // The fine level has more detail than the coarse one.
    EXPECT_GT(map->layer(BaseMap::Kind::land, BaseMap::Level::fine)->points.size(),
        2 * map->layer(BaseMap::Kind::land, BaseMap::Level::coarse)->points.size());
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
        { "an unknown layer", oneLayer(7, { { 1, 1 }, { 2, 2 }, { 3, 1 } }) },
        { "a ring of two points", oneLayer(1, { { 1, 1 }, { 2, 2 } }) },
        { "a point off the map", oneLayer(2, { { 1, 1 }, { std::int64_t(BaseMap::gridSize) + 1, 2 } }) },
        { "a point west of the map", oneLayer(2, { { 1, 1 }, { -5, 2 } }) },
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(BaseMap::read(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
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
