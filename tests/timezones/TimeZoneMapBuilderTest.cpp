/*
 * Checks the conversion of zone shapes and zone names into the bytes of a time zone map, and the
 * builder and coding beneath it. Fixtures make small shapefiles and name tables in memory, convert
 * or convertZip turns them into bytes, and TimeZoneMap reads those bytes back so that lookups
 * prove the result. Failures are compared as whole error values. The later tests drive
 * ZoneDetectBuilder directly, in the order names, rings, build.
 */
#include "timezones/TimeZoneMapBuilder.h"

#include "BoundaryFixtures.h"
#include "support/TestSupport.h"
#include "timezones/TimeZoneMap.h"
#include "timezones/ZoneDetectBuilder.h"
#include "timezones/ZoneDetectCoding.h"

#include <gtest/gtest.h>

namespace TimeZoneMapBuilder = vt::TimeZoneMapBuilder;
using TimeZoneMapBuilder::ConvertError;
using vt::TimeZoneMap;
using vt::ZoneDetectBuilder;
using namespace vt::test;

namespace {

const QByteArray twoZonesShp = shp({ { rectangle(10, 10, 20, 20) }, { rectangle(-20, -20, -10, -10) } });
const QByteArray twoZonesDbf = tzidDbf({ "Europe/Paris", "America/Lima" });

// Gives the ConvertError that the conversion throws, or nothing when it succeeds. An exception of
// another type is not caught here and fails the calling test.
std::optional<ConvertError> convertError(const QByteArray& shpBytes, const QByteArray& dbfBytes)
{
    try {
        TimeZoneMapBuilder::convert(shpBytes, dbfBytes);
    } catch (const ConvertError& e) {
        return e;
    }
    return std::nullopt;
}

std::optional<ConvertError> zipError(const QString& path)
{
    try {
        TimeZoneMapBuilder::convertZip(path);
    } catch (const ConvertError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

TEST(TimeZoneMapBuilderTest, ConvertsAZippedShapefile)
{
    TempFolder folder;
    ASSERT_TRUE(folder.write("zones.zip",
        zip({ { "Data/Zones.SHP", twoZonesShp }, { "Data/readme.txt", "x" },
            { "Data/zones.dbf", twoZonesDbf, 0 } })));
    const QByteArray bytes = TimeZoneMapBuilder::convertZip(folder.file("zones.zip"));
    const auto map = TimeZoneMap::fromData(bytes);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->precision(), 21);
    EXPECT_EQ(map->fieldNames(), (QStringList { "TimezoneIdPrefix", "TimezoneId" }));
    EXPECT_EQ(map->notice(), TimeZoneMapBuilder::notice());
    EXPECT_EQ(map->notice().toUtf8().size(), 210);
    EXPECT_EQ(map->zone(15, 15), "Europe/Paris");
    EXPECT_EQ(map->zone(-15, -15), "America/Lima");
    EXPECT_FALSE(map->zone(0.5, 0.5));
    // The same input gives the same bytes.
    EXPECT_EQ(TimeZoneMapBuilder::convertZip(folder.file("zones.zip")), bytes);
    // Going through the archive adds nothing to the result: entry names and entry order leave no
    // trace in the bytes.
    EXPECT_EQ(TimeZoneMapBuilder::convert(twoZonesShp, twoZonesDbf), bytes);
}

TEST(TimeZoneMapBuilderTest, BuildingTwiceGivesIdenticalBytes)
{
    // The border zigzags: (i * 7) % 5 runs 0, 2, 4, 1, 3, so the longitudes run 15, 15.5, 16,
    // 15.25, 15.75 and then repeat. West takes the points backward and east forward, which lets
    // both rings run clockwise along one shared border.
    Ring border;
    for (int i = 0; i <= 50; ++i)
        border.push_back({ 10 + 0.2 * i, 15 + 0.25 * ((i * 7) % 5) });
    Ring west = { { 10, 10 }, { 20, 10 } };
    west.insert(west.end(), border.rbegin(), border.rend());
    west.push_back({ 10, 10 });
    Ring east = border;
    east.insert(east.end(), { { 20, 25 }, { 10, 25 }, border.front() });
    const QByteArray s
        = shp({ { west, reversed(rectangle(12, 11, 13, 12)) }, { east }, { rectangle(12, 11, 13, 12) } });
    const QByteArray d = tzidDbf({ "Europe/Madrid", "Europe/Lisbon", "Africa/Ceuta" });
    const QByteArray first = TimeZoneMapBuilder::convert(s, d);
    EXPECT_EQ(TimeZoneMapBuilder::convert(s, d), first);
    EXPECT_TRUE(TimeZoneMap::fromData(first));
}

TEST(TimeZoneMapBuilderTest, ArchiveErrors)
{
    TempFolder folder;
    // Each call overwrites a.zip, so the archive holds only the entries of that call.
    auto errorOf = [&](const std::vector<ZipEntry>& entries) {
        folder.write("a.zip", zip(entries));
        return zipError(folder.file("a.zip"));
    };
    EXPECT_EQ(zipError(folder.file("missing.zip")), ConvertError::zip("cannot be read"));
    EXPECT_EQ(errorOf({ { "a.shp", twoZonesShp }, { "b.shp", twoZonesShp }, { "a.dbf", twoZonesDbf } }),
        ConvertError::zip("2 shapefiles in it (one expected)"));
    EXPECT_EQ(errorOf({ { "a.dbf", twoZonesDbf } }), ConvertError::zip("0 shapefiles in it (one expected)"));
    // One shapefile and one .dbf are not enough: their base names must match too.
    EXPECT_EQ(errorOf({ { "a.shp", twoZonesShp }, { "b.dbf", twoZonesDbf } }),
        ConvertError::zip("no .dbf beside the .shp"));
    // A copy under __MACOSX and a name with ".." are not candidates.
    EXPECT_FALSE(errorOf({ { "__MACOSX/._a.shp", "junk" }, { "../x.shp", "junk" }, { "a.shp", twoZonesShp },
        { "a.dbf", twoZonesDbf } }));
    // Errors of the zip reader and the shapefile reader pass unchanged.
    folder.write("b.zip", "not a zip at all, just some bytes");
    EXPECT_EQ(zipError(folder.file("b.zip")), ConvertError::zip("not a zip file"));
    EXPECT_EQ(errorOf({ { "a.shp", twoZonesShp }, { "a.dbf", twoZonesDbf, 0, 0, 99999 } }),
        ConvertError::zip("a.dbf: wrong size"));
    EXPECT_EQ(errorOf({ { "a.shp", "short" }, { "a.dbf", twoZonesDbf } }),
        ConvertError::shapefile("not a shapefile"));
}

TEST(TimeZoneMapBuilderTest, ShapesAndNamesMustPair)
{
    EXPECT_EQ(convertError(twoZonesShp, tzidDbf({ "Europe/Paris", "America/Lima", "Asia/Tokyo" })),
        ConvertError::shapefile("3 names for 2 shapes"));
    // Two real shapes with one name end in this message, while a shape and a null record with one
    // name end in the count message below.
    EXPECT_EQ(convertError(twoZonesShp, tzidDbf({ "Europe/Paris" })),
        ConvertError::shapefile("more shapes than names"));
    // A null record still needs its name.
    EXPECT_EQ(convertError(shp({ { rectangle(1, 1, 2, 2) }, {} }), tzidDbf({ "UTC" })),
        ConvertError::shapefile("1 names for 2 shapes"));
    EXPECT_EQ(convertError(twoZonesShp, tzidDbf({ "Europe/Paris", "bad name" })),
        ConvertError::shapefile(QStringLiteral("a zone name is not one: \u201Cbad name\u201D")));
}

TEST(TimeZoneMapBuilderTest, BuildErrors)
{
    // At 21 bits a degree of latitude is about 11650.8 units, so 0.00001 degrees is about 0.1
    // units and becomes 0; the longitude does too. The second point therefore lands on 0,0,
    // although its degrees are not zero.
    const auto zero = convertError(
        shp({ { { { 1, 1 }, { 0.00001, 0.00001 }, { 1, 2 }, { 1, 1 } } } }), tzidDbf({ "UTC" }));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->description(),
        QStringLiteral("the map: a point at exactly 0,0 cannot be stored (ZoneDetect\u2019s rule)"));

    ZoneDetectBuilder builder(21, "n", { "TimezoneIdPrefix", "TimezoneId" });
    // The record is accepted here and refused only by build, which is why that call alone stands
    // in the try block. 255 characters still fit, as the second builder shows.
    builder.setRecords({ { QString(256, 'a'), "b" } });
    builder.addRing(0, rectangle(1, 1, 2, 2));
    try {
        builder.build();
        ADD_FAILURE() << "a 256-byte string was stored";
    } catch (const ZoneDetectBuilder::BuildError& e) {
        EXPECT_EQ(e,
            ZoneDetectBuilder::BuildError(
                ZoneDetectBuilder::BuildError::Kind::stringTooLong, QString(256, 'a')));
        EXPECT_EQ(
            e.description(), QStringLiteral("the name \u201C%1\u201D is too long").arg(QString(256, 'a')));
    }
    ZoneDetectBuilder fits(21, "n", { "TimezoneIdPrefix", "TimezoneId" });
    fits.setRecords({ { QString(255, 'a'), "b" } });
    fits.addRing(0, rectangle(1, 1, 2, 2));
    EXPECT_NO_THROW(fits.build());

    EXPECT_EQ(ZoneDetectBuilder::BuildError(ZoneDetectBuilder::BuildError::Kind::overflow).description(),
        "a coordinate is out of range");
    EXPECT_EQ(ConvertError::build("x").description(), "the map: x");
    EXPECT_EQ(ConvertError::zip("x").description(), "the zip: x");
    EXPECT_EQ(ConvertError::shapefile("x").description(), "the shapes: x");
}

TEST(TimeZoneMapBuilderTest, PointKeys)
{
    using Kind = ZoneDetectBuilder::BuildError::Kind;
    // Each number becomes twice its magnitude, plus one when negative: 3 gives 6 (binary 110) and
    // -2 gives 5 (101). Latitude bits go to the even places and longitude bits to the odd ones: 4
    // + 16 and 2 + 32 make 54.
    EXPECT_EQ(ZoneDetectBuilder::pointTo64(3, -2), 54u);
    EXPECT_EQ(ZoneDetectBuilder::pointTo64(0, 1), 8u);
    EXPECT_EQ(ZoneDetectBuilder::pointTo64(1, 0), 4u);
    EXPECT_EQ(ZoneDetectBuilder::pointTo64(-1, 0), 5u);
    // The key of 0,0 would be 0, and a 0 in the polygon data is a marker, not a step.
    EXPECT_THROW(ZoneDetectBuilder::pointTo64(0, 0), ZoneDetectBuilder::BuildError);
    try {
        ZoneDetectBuilder::pointTo64(std::int64_t(1) << 31, 1);
        ADD_FAILURE();
    } catch (const ZoneDetectBuilder::BuildError& e) {
        EXPECT_EQ(e.kind(), Kind::overflow);
    }
    // 2^31 - 1 is the largest magnitude in either direction: doubled, with the sign in the lowest
    // bit, it still fits 32 bits.
    EXPECT_NO_THROW(
        ZoneDetectBuilder::pointTo64((std::int64_t(1) << 31) - 1, -((std::int64_t(1) << 31) - 1)));

    std::string out;
    ZoneDetectBuilder::varint(out, 54);
    EXPECT_EQ(out, "\x36");
    out.clear();
    // 300 is 2 * 128 + 44: the low seven bits come first, as 44 with the top bit set (0xac) to say
    // that more follows, then 2.
    ZoneDetectBuilder::varint(out, 300);
    EXPECT_EQ(out, "\xac\x02");

    // The fraction is cut off toward zero: 13.405 / 180 * 2^20 is about 78089.8 and gives 78089,
    // and the negative value gives -78089, not -78090.
    EXPECT_EQ(vt::ZoneDetectCoding::toFixed(52.52, 90, 21), 611902);
    EXPECT_EQ(vt::ZoneDetectCoding::toFixed(13.405, 180, 21), 78089);
    EXPECT_EQ(vt::ZoneDetectCoding::toFixed(-13.405, 180, 21), -78089);
}

TEST(TimeZoneMapBuilderTest, ShortRingsAndRepeatedPoints)
{
    ZoneDetectBuilder builder(21, "n", { "TimezoneIdPrefix", "TimezoneId" });
    builder.setZones({ "Europe/Berlin", "UTC" });
    // A ring of one or two points is kept as its first point stored twice, so it has a box and a
    // name but no area.
    builder.addRing(0, { { 10, 10 } });
    builder.addRing(0, { { 11, 11 }, { 11, 12 } });
    // Repeats vanish, also those that only meet in fixed point.
    builder.addRing(
        1, { { 12, 12 }, { 12, 12 }, { 13, 12 }, { 13, 12.0000001 }, { 13, 13 }, { 12, 13 }, { 12, 12 } });
    // An empty ring is dropped, so four calls leave three polygons.
    builder.addRing(1, {});
    EXPECT_EQ(builder.polygonCount(), 3u);
    const std::string bytes = builder.build();
    const auto map = TimeZoneMap::fromData(QByteArray(bytes.data(), qsizetype(bytes.size())));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->boxes().size(), 3u);
    using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;
    auto fixed = [](double lat, double lon) {
        return std::pair { std::int32_t(vt::ZoneDetectCoding::toFixed(lat, 90, 21)),
            std::int32_t(vt::ZoneDetectCoding::toFixed(lon, 180, 21)) };
    };
    EXPECT_EQ(map->points(map->boxes()[0]), (Points { fixed(10, 10), fixed(10, 10) }));
    EXPECT_EQ(map->points(map->boxes()[1]), (Points { fixed(11, 11), fixed(11, 11) }));
    EXPECT_EQ(map->points(map->boxes()[2]),
        (Points { fixed(12, 12), fixed(13, 12), fixed(13, 13), fixed(12, 13), fixed(12, 12) }));
    EXPECT_EQ(map->zone(12.5, 12.5), "UTC");
    EXPECT_EQ(map->name(map->boxes()[0].meta), "Europe/Berlin");
}
