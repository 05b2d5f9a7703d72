/*
 * Checks how a time zone map is read from bytes and how it answers which zone holds a coordinate.
 * Maps come from three places: the builder, for well-formed zones; hand-assembled sections, for
 * layouts and damage the builder does not write; and the map in the source tree. zone answers
 * through a grid whose cells are made as lookups ask for them, and zoneByWalking, which walks the
 * polygons, serves as the reference. Tests that count made cells or decoded polygons read a fresh
 * map, because that state builds up with lookups and is shared by all holders of one map.
 */
#include "timezones/TimeZoneMap.h"

#include "BoundaryFixtures.h"
#include "support/TestSupport.h"
#include "timezones/TimeZoneMapBuilder.h"
#include "timezones/ZoneDetectCoding.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

using vt::TimeZoneMap;
namespace Coding = vt::ZoneDetectCoding;
using namespace vt::test;

namespace {

using Zones = std::vector<std::pair<QString, std::vector<Ring>>>;

// Each zone becomes one shape record with its name at the same position, then goes through the
// real builder, so these maps have the builder's polygon order and references. Several rings of
// one zone stay in one record; a reversed ring is a hole.
QByteArray mapBytes(const Zones& zones)
{
    std::vector<ShapeRecord> records;
    QStringList names;
    for (const auto& [name, rings] : zones) {
        names.append(name);
        records.push_back(rings);
    }
    return vt::TimeZoneMapBuilder::convert(shp(records), tzidDbf(names));
}

std::shared_ptr<const TimeZoneMap> makeMap(const Zones& zones)
{
    auto map = TimeZoneMap::fromData(mapBytes(zones));
    EXPECT_TRUE(map);
    return map;
}

// Turns a missing zone into "none", so that expectations compare plain strings.
QString zoneAt(const TimeZoneMap& map, double lat, double lon)
{
    return map.zone(lat, lon).value_or(QStringLiteral("none"));
}

// With 21 bits 90 degrees is 2^20 units, so a degree of latitude is about 11650.8 units. Longitude
// spreads 180 degrees over the same 2^20 and has about 5825.4 units to a degree.
std::int32_t fixedLat(double lat)
{
    return std::int32_t(Coding::toFixed(lat, 90, 21));
}

std::int32_t fixedLon(double lon)
{
    return std::int32_t(Coding::toFixed(lon, 180, 21));
}

// A map file assembled from its sections, for layouts the builder never writes.
struct Sections {
    std::string boxes;
    std::string metadata;
    std::string data;
    int precision = 21;
    int version = 1;
    char type = 'T';
    std::vector<std::string> fields = { "TimezoneIdPrefix", "TimezoneId" };
    std::uint64_t headerStringLength = 0; // when set, the first field's length varint
    std::int64_t boxesSizeShift = 0; // added to the stated box table size
    std::int64_t metadataSizeShift = 0;
    std::int64_t dataSizeShift = 0;
};

// A string is its length in bytes as a varint, then each byte with its top bit flipped: E (0x45)
// is stored as 0xc5.
void appendString(std::string& out, const std::string& s)
{
    Coding::appendVarint(out, s.size());
    for (const char c : s)
        out.push_back(char(static_cast<unsigned char>(c) ^ 0x80));
}

// Writes the layout byte by byte: the magic at 0, the type at 3, the version at 4, the precision
// at 5 and the field count at 6, which are the offsets the tests patch. Then come the field names,
// the notice, the three sizes as varints and the three sections in the same order as their sizes.
QByteArray assemble(const Sections& s)
{
    std::string out = "PLB";
    out.push_back(s.type);
    out.push_back(char(s.version));
    out.push_back(char(s.precision));
    out.push_back(char(s.fields.size()));
    for (std::size_t i = 0; i < s.fields.size(); ++i) {
        if (i == 0 && s.headerStringLength) {
            Coding::appendVarint(out, s.headerStringLength);
            continue;
        }
        appendString(out, s.fields[i]);
    }
    appendString(out, "notice");
    // The sum is made in signed numbers so that a shift of -1 takes one off the size; the varint
    // then takes it as unsigned.
    Coding::appendVarint(out, std::uint64_t(std::int64_t(s.boxes.size()) + s.boxesSizeShift));
    Coding::appendVarint(out, std::uint64_t(std::int64_t(s.metadata.size()) + s.metadataSizeShift));
    Coding::appendVarint(out, std::uint64_t(std::int64_t(s.data.size()) + s.dataSizeShift));
    out += s.boxes + s.metadata + s.data;
    return QByteArray(out.data(), qsizetype(out.size()));
}

// Appends one step of a polygon, measured from the point before it; the first step counts from
// 0,0. A step of 0,0 must not be passed in: its key is a single 0 byte, which the reader takes for
// a marker.
void appendKey(std::string& out, std::int64_t dLat, std::int64_t dLon)
{
    Coding::appendVarint(out,
        Coding::interleave(
            std::uint32_t(Coding::signMagnitude(dLat)), std::uint32_t(Coding::signMagnitude(dLon))));
}

// The corners and metaDelta can be negative and are stored as sign and magnitude, while dataDelta
// is a plain unsigned number. With a single box the two deltas are simply offsets from the start
// of the metadata and the data.
void appendBox(std::string& out, std::int64_t minLat, std::int64_t minLon, std::int64_t maxLat,
    std::int64_t maxLon, std::int64_t metaDelta, std::uint64_t dataDelta)
{
    for (const std::int64_t v : { minLat, minLon, maxLat, maxLon, metaDelta })
        Coding::appendVarint(out, Coding::signMagnitude(v));
    Coding::appendVarint(out, dataDelta);
}

// One clockwise square from fixed (100, 100) to (200, 200), zone Europe/Paris.
Sections squareMap()
{
    Sections s;
    appendBox(s.boxes, 100, 100, 200, 200, 0, 0);
    appendString(s.metadata, "Europe/");
    appendString(s.metadata, "Paris");
    // The walk goes 100,100 to 200,100 to 200,200 to 100,200. The ring's closing point is not
    // stored: the reader returns to the start by itself at the end marker.
    appendKey(s.data, 100, 100);
    appendKey(s.data, 100, 0);
    appendKey(s.data, 0, 100);
    appendKey(s.data, -100, 0);
    // A 0 opens a marker and the next number says which: 0 ends the polygon, 1 starts a reference
    // to other bytes of the data.
    Coding::appendVarint(s.data, 0);
    Coding::appendVarint(s.data, 0);
    return s;
}

} // namespace

TEST(TimeZoneMapTest, LoadsAHandMadeMap)
{
    const auto map = TimeZoneMap::fromData(assemble(squareMap()));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->precision(), 21);
    EXPECT_EQ(map->fieldNames(), (QStringList { "TimezoneIdPrefix", "TimezoneId" }));
    EXPECT_EQ(map->notice(), "notice");
    ASSERT_EQ(map->boxes().size(), 1u);
    EXPECT_EQ(zoneAt(*map, latOf(150), lonOf(150)), "Europe/Paris");
    EXPECT_EQ(zoneAt(*map, latOf(250), lonOf(150)), "none");
    EXPECT_EQ(map->zoneNames(), QSet<QString> { "Europe/Paris" });
}

TEST(TimeZoneMapTest, LayoutViolationsGiveNoMap)
{
    const QByteArray good = assemble(squareMap());
    ASSERT_TRUE(TimeZoneMap::fromData(good));
    auto patched = [&](int at, char value) {
        QByteArray b = good;
        b[at] = value;
        return b;
    };
    // The last two cases show that the stated sizes must account for the file to its last byte.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        { "15 bytes", good.left(15) },
        { "over 64 MiB", good + QByteArray(TimeZoneMap::maxFileSize + 1 - good.size(), '\0') },
        { "magic", patched(0, 'Q') },
        { "table type", patched(3, 'C') },
        { "version 0", patched(4, 0) },
        { "version 2", patched(4, 2) },
        { "precision 7", patched(5, 7) },
        { "precision 31", patched(5, 31) },
        { "field count 0", patched(6, 0) },
        { "field count 17", patched(6, 17) },
        { "one byte more", good + '\0' },
        { "one byte less", good.chopped(1) },
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_FALSE(TimeZoneMap::fromData(bytes)) << what;

    auto broken = [](auto change) {
        Sections s = squareMap();
        change(s);
        return TimeZoneMap::fromData(assemble(s));
    };
    EXPECT_FALSE(broken([](Sections& s) { s.headerStringLength = 256; }));
    EXPECT_FALSE(broken([](Sections& s) { s.dataSizeShift = 1; }));
    EXPECT_FALSE(broken([](Sections& s) { s.dataSizeShift = -1; }));
    // The two shifts cancel out, so the file's total still adds up and only the end of the box
    // table is wrong: one box takes 10 bytes, but 9 are stated here, and 11 in the next case.
    EXPECT_FALSE(broken([](Sections& s) {
        s.boxesSizeShift = -1; // the table ends one byte after metadataOffset
        s.metadataSizeShift = 1;
    }));
    EXPECT_FALSE(broken([](Sections& s) {
        s.boxesSizeShift = 1; // ... or one byte before it
        s.metadataSizeShift = -1;
    }));
    EXPECT_FALSE(broken([](Sections& s) { s.boxes.clear(); }));
    EXPECT_FALSE(broken([](Sections& s) {
        s.boxes.clear();
        // The metadata is 14 bytes long (1 + 7 and 1 + 5), so offset 14 is the first one past its
        // end.
        appendBox(s.boxes, 100, 100, 200, 200, std::int64_t(s.metadata.size()), 0);
    }));
    EXPECT_FALSE(broken([](Sections& s) {
        s.boxes.clear();
        // 2^31 is one more than a signed 32-bit coordinate can hold.
        appendBox(s.boxes, std::int64_t(1) << 31, 100, 200, 200, 0, 0);
    }));
    // The precision limits themselves are accepted.
    EXPECT_TRUE(broken([](Sections&) {}));
    EXPECT_TRUE(broken([](Sections& s) { s.precision = 8; }));
    EXPECT_TRUE(broken([](Sections& s) { s.precision = 30; }));
}

TEST(TimeZoneMapTest, DamagedPolygonsGiveNoZone)
{
    // A damaged polygon does not stop the map from loading: the damage is met only during the
    // walk.
    auto lookup = [](std::string data) {
        Sections s = squareMap();
        s.data = std::move(data);
        const auto map = TimeZoneMap::fromData(assemble(s));
        EXPECT_TRUE(map);
        return map ? zoneAt(*map, latOf(150), lonOf(150)) : QString();
    };
    std::string head;
    appendKey(head, 100, 100);
    appendKey(head, 100, 0);
    // The literal begins with a zero byte, so its length of 2 is given. After the marker's 0, a 2
    // is neither an end nor a reference.
    std::string badMarker = head + std::string("\0\x02", 2);
    EXPECT_EQ(lookup(badMarker), "none");
    std::string zeroInReference = head;
    Coding::appendVarint(zeroInReference, 0);
    Coding::appendVarint(zeroInReference, 1);
    // The first two steps take 3 bytes each and the reference's 0 and 1 two more, so the size is 8
    // here. The offset and the length add a byte each, which puts the closing zeros at 10: the
    // reference replays 2 zero bytes where it needs steps.
    Coding::appendVarint(zeroInReference, zeroInReference.size() + 2); // points at the marker bytes
    Coding::appendVarint(zeroInReference, Coding::signMagnitude(2));
    Coding::appendVarint(zeroInReference, 0);
    Coding::appendVarint(zeroInReference, 0);
    EXPECT_EQ(lookup(zeroInReference), "none");
    std::string referenceOutside = head;
    Coding::appendVarint(referenceOutside, 0);
    Coding::appendVarint(referenceOutside, 1);
    Coding::appendVarint(referenceOutside, 1000000);
    Coding::appendVarint(referenceOutside, Coding::signMagnitude(2));
    EXPECT_EQ(lookup(referenceOutside), "none");
    // Each step fits by itself. The first gives 100 + 2147483000 = 2147483100, still within 32
    // bits; the second would pass 2147483647.
    std::string overflow;
    appendKey(overflow, 100, 100);
    for (int i = 0; i < 3; ++i)
        appendKey(overflow, 2147483000, 0);
    EXPECT_EQ(lookup(overflow), "none");
}

TEST(TimeZoneMapTest, AWalkStopsAfterTwoMillionSteps)
{
    // 10,000 one-byte steps back and forth, replayed again and again by references.
    auto lookup = [](int references) {
        Sections s = squareMap();
        s.data.clear();
        appendKey(s.data, 100, 100);
        appendKey(s.data, 100, 0);
        appendKey(s.data, 0, 100);
        appendKey(s.data, -100, 0);
        // The offset of the first back-and-forth step in the data. Each pair goes one unit from
        // the corner 100,200 along the edge just walked and returns, so the outline stays the same
        // square.
        const std::size_t wiggles = s.data.size();
        for (int i = 0; i < 5000; ++i) {
            appendKey(s.data, 1, 0);
            appendKey(s.data, -1, 0);
        }
        const auto length = std::int64_t(s.data.size() - wiggles);
        for (int i = 0; i < references; ++i) {
            Coding::appendVarint(s.data, 0);
            Coding::appendVarint(s.data, 1);
            Coding::appendVarint(s.data, wiggles);
            // The length counts bytes, not steps; the two agree because each of these keys, 4 or
            // 5, fits in one byte.
            Coding::appendVarint(s.data, Coding::signMagnitude(length));
        }
        Coding::appendVarint(s.data, 0);
        Coding::appendVarint(s.data, 0);
        const auto map = TimeZoneMap::fromData(assemble(s));
        EXPECT_TRUE(map);
        return map ? zoneAt(*map, latOf(150), lonOf(150)) : QString();
    };
    // 150 references make 1,500,000 steps on top of the first 10,004, which is under the limit;
    // 210 make 2,100,000 and pass it, so the walk gives up and the polygon counts for nothing.
    EXPECT_EQ(lookup(150), "Europe/Paris");
    EXPECT_EQ(lookup(210), "none");
}

TEST(TimeZoneMapTest, AReferenceWithDiffZeroReplaysNothing)
{
    Sections s = squareMap();
    s.data.clear();
    appendKey(s.data, 100, 100);
    appendKey(s.data, 100, 0);
    // A reference to offset 0 with length 0. Its two zeros are operands and must not be read as an
    // end marker, or the ring would stop after two points.
    Coding::appendVarint(s.data, 0);
    Coding::appendVarint(s.data, 1);
    Coding::appendVarint(s.data, 0);
    Coding::appendVarint(s.data, 0);
    appendKey(s.data, 0, 100);
    appendKey(s.data, -100, 0);
    Coding::appendVarint(s.data, 0);
    Coding::appendVarint(s.data, 0);
    const auto map = TimeZoneMap::fromData(assemble(s));
    ASSERT_TRUE(map);
    const auto points = map->points(map->boxes()[0]);
    ASSERT_TRUE(points);
    EXPECT_EQ(*points,
        (std::vector<std::pair<std::int32_t, std::int32_t>> {
            { 100, 100 }, { 200, 100 }, { 200, 200 }, { 100, 200 }, { 100, 100 } }));
    EXPECT_EQ(zoneAt(*map, latOf(150), lonOf(150)), "Europe/Paris");
}

TEST(TimeZoneMapTest, CoordinatesAtTheLimitsAreLookedUp)
{
    // The rectangle's edges lie on the limits, so the targets at the poles and the antimeridian
    // are on its border and get the only zone that touches them.
    const auto map = makeMap({ { "Etc/UTC", { rectangle(-90, -180, 90, 180) } } });
    ASSERT_TRUE(map);
    EXPECT_EQ(zoneAt(*map, 90, 0), "Etc/UTC");
    EXPECT_EQ(zoneAt(*map, -90, 0), "Etc/UTC");
    EXPECT_EQ(zoneAt(*map, 0.5, 180), "Etc/UTC");
    EXPECT_EQ(zoneAt(*map, 0.5, -180), "Etc/UTC");
    EXPECT_EQ(zoneAt(*map, 45, 45), "Etc/UTC");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In fixed point 90.0000001 is cut to the same 2^20 as 90, so the range has to be checked on
    // the degrees before they are converted.
    EXPECT_FALSE(map->zone(90.0000001, 0));
    EXPECT_FALSE(map->zone(-90.0000001, 0));
    EXPECT_FALSE(map->zone(0, 180.0000001));
    EXPECT_FALSE(map->zone(nan, 0));
    EXPECT_FALSE(map->zone(0, INFINITY));
}

TEST(TimeZoneMapTest, PolygonTestAnswers)
{
    const auto map
        = makeMap({ { "Asia/Tokyo", { rectangle(10, 10, 20, 20), reversed(rectangle(12, 12, 14, 14)) } } });
    ASSERT_TRUE(map);
    ASSERT_EQ(map->boxes().size(), 2u);
    const TimeZoneMap::Box& outer = map->boxes()[0];
    const TimeZoneMap::Box& hole = map->boxes()[1];
    using Hit = TimeZoneMap::Hit;
    EXPECT_EQ(map->pointInPolygon(outer, fixedLat(15), fixedLon(15)), Hit::inZone);
    EXPECT_EQ(map->pointInPolygon(outer, fixedLat(25), fixedLon(15)), Hit::notInZone);
    EXPECT_EQ(map->pointInPolygon(outer, fixedLat(10), fixedLon(10)), Hit::onVertex);
    EXPECT_EQ(map->pointInPolygon(outer, fixedLat(15), fixedLon(10)), Hit::onSegment);
    EXPECT_EQ(map->pointInPolygon(outer, fixedLat(20), fixedLon(13)), Hit::onSegment);
    // A target inside a reversed ring gets an answer of its own, which takes one off the zone's
    // count instead of adding to it.
    EXPECT_EQ(map->pointInPolygon(hole, fixedLat(13), fixedLon(13)), Hit::inExcluded);
    EXPECT_EQ(zoneAt(*map, 13, 13), "none"); // inside the hole: 1 - 1 = 0
    EXPECT_EQ(zoneAt(*map, 11, 11), "Asia/Tokyo");
    EXPECT_EQ(zoneAt(*map, 10, 10), "Asia/Tokyo"); // on its border, and nothing else there

    EXPECT_EQ(TimeZoneMap::hit(3), Hit::onVertex);
    EXPECT_EQ(TimeZoneMap::hit(0), Hit::notInZone);
    EXPECT_FALSE(TimeZoneMap::hit(5));
    EXPECT_FALSE(TimeZoneMap::hit(-1));
}

TEST(TimeZoneMapTest, SlantedEdgesCountTheirCrossings)
{
    // A clockwise diamond: its edges jump across the target's quadrants.
    const Ring diamond = { { 10, 15 }, { 15, 10 }, { 20, 15 }, { 15, 20 }, { 10, 15 } };
    const auto map = makeMap({ { "Asia/Dubai", { diamond } } });
    ASSERT_TRUE(map);
    EXPECT_EQ(zoneAt(*map, 15, 15), "Asia/Dubai");
    // Inside, the distances from the centre 15,15 add up to less than 5: here 3 + 1 = 4. For 12,
    // 12.5 they are 3 + 2.5 = 5.5, which is outside although the diamond's box holds it.
    EXPECT_EQ(zoneAt(*map, 12, 14), "Asia/Dubai");
    EXPECT_EQ(zoneAt(*map, 18, 17), "Asia/Dubai");
    EXPECT_EQ(zoneAt(*map, 12, 12.5), "none"); // just outside a slanted edge
    EXPECT_EQ(zoneAt(*map, 11, 11), "none");
    EXPECT_EQ(zoneAt(*map, 19, 19), "none");
}

TEST(TimeZoneMapTest, WhichZoneWins)
{
    // Inside a hole of A that B fills: B.
    auto filled
        = makeMap({ { "Europe/Rome", { rectangle(10, 10, 20, 20), reversed(rectangle(12, 12, 14, 14)) } },
            { "Europe/Vatican", { rectangle(12, 12, 14, 14) } } });
    // Rome's outer ring counts one and its hole takes it away, which leaves 0; Vatican's own ring
    // counts one.
    EXPECT_EQ(zoneAt(*filled, 13, 13), "Europe/Vatican");
    EXPECT_EQ(zoneAt(*filled, 11, 11), "Europe/Rome");

    // Inside two overlapping zones: the one whose polygon comes first (lower minLat).
    auto overlapping = makeMap({ { "Asia/Kolkata", { rectangle(15, 15, 25, 25) } },
        { "Asia/Dhaka", { rectangle(10, 10, 20, 20) } } });
    // Dhaka wins although it is given second: its polygon starts at latitude 10, Kolkata's at 15.
    // The next map turns this round, with 10 for Kolkata and 12 for Dhaka, and Kolkata wins.
    EXPECT_EQ(zoneAt(*overlapping, 17, 17), "Asia/Dhaka");
    auto overlapping2 = makeMap({ { "Asia/Kolkata", { rectangle(10, 15, 25, 25) } },
        { "Asia/Dhaka", { rectangle(12, 10, 20, 20) } } });
    EXPECT_EQ(zoneAt(*overlapping2, 17, 17), "Asia/Kolkata");

    // On A's border but strictly inside B: B, although A's polygon comes first.
    auto border = makeMap({ { "America/Chicago", { rectangle(10, 10, 20, 20) } },
        { "America/Denver", { rectangle(12, 5, 25, 25) } } });
    // Longitude 10 is Chicago's west edge, while Denver spans 5 to 25. Touching a border counts
    // for less than lying inside.
    EXPECT_EQ(zoneAt(*border, 15, 10), "America/Denver");

    // A target in A's box but not in A, inside B: only B counts.
    const Ring lShape
        = { { 10, 10 }, { 20, 10 }, { 20, 15 }, { 15, 15 }, { 15, 20 }, { 10, 20 }, { 10, 10 } };
    auto notch
        = makeMap({ { "Africa/Cairo", { lShape } }, { "Africa/Khartoum", { rectangle(15, 15, 20, 20) } } });
    EXPECT_EQ(zoneAt(*notch, 17, 17), "Africa/Khartoum");
    EXPECT_EQ(zoneAt(*notch, 12, 17), "Africa/Cairo");
    // On the shared border only: the first zone that touches it.
    EXPECT_EQ(zoneAt(*notch, 17, 15), "Africa/Cairo");
}

TEST(TimeZoneMapTest, SharedBordersReplayedBackwardGiveTheSameAnswers)
{
    // A's east border is B's west border; B walks it the other way.
    Ring border;
    for (int i = 0; i <= 100; ++i)
        border.push_back({ 10 + 0.1 * i, 15 + 0.3 * std::sin(i * 0.7) });
    Ring a = { { 10, 10 }, { 20, 10 } };
    a.insert(a.end(), border.rbegin(), border.rend());
    a.push_back({ 10, 10 });
    Ring b = border;
    b.insert(b.end(), { { 20, 25 }, { 10, 25 }, border.front() });
    const QByteArray bytes = mapBytes({ { "Europe/Madrid", { a } }, { "Europe/Lisbon", { b } } });
    const auto map = TimeZoneMap::fromData(bytes);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->boxes().size(), 2u);

    // The polygon encoded second holds a reference (a 0 is never part of a point delta).
    const QByteArray second = bytes.mid(qsizetype(map->dataOffset() + map->boxes()[1].data));
    EXPECT_GE(second.indexOf(QByteArray("\0\x01", 2)), 0);
    EXPECT_LT(second.indexOf(QByteArray("\0\x01", 2)), second.indexOf(QByteArray("\0\0", 2)));
    // The 101 border points are not stored twice.
    EXPECT_LT(bytes.size() - (map->dataOffset() + map->boxes()[1].data), 40);

    // The walk gives back every point of the ring as given.
    const auto walked = map->points(map->boxes()[1]);
    ASSERT_TRUE(walked);
    std::vector<std::pair<std::int32_t, std::int32_t>> expected;
    for (const auto& [lat, lon] : b)
        expected.emplace_back(fixedLat(lat), fixedLon(lon));
    EXPECT_EQ(*walked, expected);

    // Finds the border's longitude at a latitude by straight interpolation: 10.05 gives t = 0.5,
    // halfway between points 0 and 1. The cap of 99 keeps i + 1 within the 101 points.
    auto borderLon = [&](double lat) {
        const double t = (lat - 10) / 0.1;
        const int i = std::min(99, int(t));
        return border[i].second + (border[i + 1].second - border[i].second) * (t - i);
    };
    int checked = 0;
    for (double lat = 10.05; lat < 20; lat += 0.17) {
        for (double lon = 10.05; lon < 25; lon += 0.13) {
            // Targets within 0.01 degrees of the border are left out, because the cut to fixed
            // point can put them on its other side.
            if (std::fabs(lon - borderLon(lat)) < 0.01)
                continue;
            EXPECT_EQ(zoneAt(*map, lat, lon), lon < borderLon(lat) ? "Europe/Madrid" : "Europe/Lisbon")
                << lat << ", " << lon;
            ++checked;
        }
    }
    // The loops visit about 6,800 targets; this fails if the skip above ever swallowed too many of
    // them.
    EXPECT_GT(checked, 5000);
}

TEST(TimeZoneMapTest, NoSliverWithoutAZoneAlongASharedBorder)
{
    // A slight corner on the border between two zones: a merge of steps that
    // depended on the walking direction dropped it on one side only.
    const std::vector<std::pair<std::int64_t, std::int64_t>> path
        = { { 900, 1000 }, { 1000, 1000 }, { 1001, 1000 }, { 1101, 1099 }, { 1200, 1099 } };
    auto at = [](std::int64_t lat, std::int64_t lon) { return LatLon { latOf(lat), lonOf(lon) }; };
    Ring west = { at(900, 700), at(1200, 700) };
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        west.push_back(at(it->first, it->second));
    west.push_back(at(900, 700));
    Ring east;
    for (const auto& p : path)
        east.push_back(at(p.first, p.second));
    east.insert(east.end(), { at(1200, 1300), at(900, 1300), at(900, 1000) });

    for (const bool westFirst : { true, false }) {
        const Zones zones = westFirst
            ? Zones { { "Europe/Oslo", { west } }, { "Europe/Stockholm", { east } } }
            : Zones { { "Europe/Stockholm", { east } }, { "Europe/Oslo", { west } } };
        const auto map = makeMap(zones);
        ASSERT_TRUE(map);
        int missing = 0;
        // Every unit of 299 rows and 200 columns around the path is asked; a strip one unit wide
        // without a zone would be counted here.
        for (std::int64_t lat = 901; lat < 1200; ++lat) {
            for (std::int64_t lon = 950; lon < 1150; ++lon) {
                if (!map->zone(latOf(lat), lonOf(lon)))
                    ++missing;
            }
        }
        EXPECT_EQ(missing, 0) << (westFirst ? "west first" : "east first");
        // At latitude 1030 the path has gone 29 of the 100 units between 1001 and 1101, so the
        // border is near 1000 + 0.29 * 99 = 1028.7. 1040 lies east of it and 995 west.
        EXPECT_EQ(zoneAt(*map, latOf(1030), lonOf(1040)), "Europe/Stockholm");
        EXPECT_EQ(zoneAt(*map, latOf(1030), lonOf(995)), "Europe/Oslo");
    }
}

TEST(TimeZoneMapTest, ZoneNamesAndSharedRecordStrings)
{
    const auto map = makeMap(
        { { "Europe/Berlin", { rectangle(50, 10, 52, 12) } }, { "Europe/Paris", { rectangle(46, 1, 48, 3) } },
            { "America/Argentina/Buenos_Aires", { rectangle(-36, -60, -34, -58) } },
            { "UTC", { rectangle(1, 1, 2, 2) } } });
    ASSERT_TRUE(map);
    EXPECT_EQ(map->zoneNames(),
        (QSet<QString> { "Europe/Berlin", "Europe/Paris", "America/Argentina/Buenos_Aires", "UTC" }));
    EXPECT_EQ(zoneAt(*map, 51, 11), "Europe/Berlin");
    EXPECT_EQ(zoneAt(*map, 47, 2), "Europe/Paris"); // its "Europe/" is a reference to Berlin's
    EXPECT_EQ(zoneAt(*map, -35, -59), "America/Argentina/Buenos_Aires");
    EXPECT_EQ(zoneAt(*map, 1.5, 1.5), "UTC");
}

TEST(TimeZoneMapTest, ReadsFiles)
{
    TempFolder folder;
    const QByteArray bytes = mapBytes({ { "Asia/Tokyo", { rectangle(30, 130, 40, 140) } } });
    ASSERT_TRUE(folder.write("map.bin", bytes));
    const auto map = TimeZoneMap::fromFile(folder.file("map.bin"));
    ASSERT_TRUE(map);
    EXPECT_EQ(zoneAt(*map, 35, 135), "Asia/Tokyo");
    EXPECT_FALSE(TimeZoneMap::fromFile(folder.file("missing.bin")));
    EXPECT_FALSE(TimeZoneMap::fromFile(folder.path()));
    QFile big(folder.file("big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(bytes);
    ASSERT_TRUE(big.resize(TimeZoneMap::maxFileSize + 1)); // sparse
    big.close();
    EXPECT_FALSE(TimeZoneMap::fromFile(folder.file("big.bin")));
}

TEST(TimeZoneMapTest, BuiltInMap)
{
    const QString folder = QStringLiteral(VT_SOURCE_DIR "/resources/TimeZoneData");
    const auto map = TimeZoneMap::fromFile(folder + QStringLiteral("/timezone-map.bin"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->precision(), 21);
    // The stored map must carry the notice the builder writes now: a changed notice needs a
    // rebuilt map.
    EXPECT_EQ(map->notice(), vt::TimeZoneMapBuilder::notice());
    EXPECT_EQ(zoneAt(*map, 48.8566, 2.3522), "Europe/Paris");
    EXPECT_EQ(zoneAt(*map, 40.7128, -74.006), "America/New_York");
    EXPECT_EQ(zoneAt(*map, 35.6762, 139.6503), "Asia/Tokyo");
    EXPECT_EQ(zoneAt(*map, -31.5553, 159.0821), "Australia/Lord_Howe");
    EXPECT_EQ(zoneAt(*map, -18.1416, 178.4419), "Pacific/Fiji");
    EXPECT_EQ(zoneAt(*map, -43.9535, -176.5597), "Pacific/Chatham");
    EXPECT_EQ(zoneAt(*map, 27.7172, 85.324), "Asia/Kathmandu");
    // The boundary data has no zones at sea.
    EXPECT_EQ(zoneAt(*map, 30, -150), "none");
    EXPECT_EQ(zoneAt(*map, -40, -30), "none");

    const auto names = map->zoneNames();
    ASSERT_TRUE(names);
    EXPECT_GT(names->size(), 400);

    // Every sample place of the built-in data lies in its zone.
    QFile places(folder + QStringLiteral("/map-check-places.json"));
    ASSERT_TRUE(places.open(QIODevice::ReadOnly));
    const QJsonArray list = QJsonDocument::fromJson(places.readAll()).array();
    // JSON that cannot be parsed gives an empty array, which would make the loop below check
    // nothing; the count guards against that.
    EXPECT_GT(list.size(), 300);
    for (const QJsonValue& value : list) {
        const QJsonObject place = value.toObject();
        EXPECT_EQ(zoneAt(*map, place["lat"].toDouble(), place["lon"].toDouble()), place["zone"].toString());
    }
}

namespace {

// Compares the grid's answer with the walk over every target handed in; a few
// differences are reported in full.
struct WalkComparison {
    const TimeZoneMap& map;
    int compared = 0;
    int differing = 0;

    void at(double lat, double lon)
    {
        const auto fast = map.zone(lat, lon);
        const auto walked = map.zoneByWalking(lat, lon);
        ++compared;
        // The counter goes up only when the answers differ, because && stops before it otherwise.
        // From the eleventh difference on they are counted but not printed, and the caller checks
        // the total.
        if (fast != walked && ++differing <= 10)
            ADD_FAILURE() << "at " << lat << ", " << lon << ": " << qPrintable(fast.value_or("none"))
                          << " vs " << qPrintable(walked.value_or("none"));
    }
    void atFixed(std::int64_t lat, std::int64_t lon) { at(latOf(lat), lonOf(lon)); }
};

// The built-in map read anew: its grid and lookups are made as it is asked.
std::shared_ptr<const TimeZoneMap> freshMap()
{
    return TimeZoneMap::fromFile(QStringLiteral(VT_SOURCE_DIR "/resources/TimeZoneData/timezone-map.bin"));
}

// Read once and then shared by the tests that use it, together with the cells earlier lookups have
// made. A test that counts cells or decoded polygons needs freshMap instead.
std::shared_ptr<const TimeZoneMap> builtInMap()
{
    static const auto map = freshMap();
    return map;
}

// Positions over the inhabited latitudes, with the zones the walk gives them.
struct WalkedTargets {
    std::vector<std::pair<double, double>> positions;
    std::vector<std::optional<QString>> zones;
};

// Empty when the built-in map cannot be read.
WalkedTargets walkedTargets(unsigned seed)
{
    const auto reference = builtInMap();
    if (!reference)
        return {};
    std::vector<std::pair<double, double>> targets;
    // The seed fixes the generator's sequence, but the distributions may differ between standard
    // libraries. That does no harm to the comparison: the expected zones are worked out in the
    // same run.
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> lat(-60, 70);
    std::uniform_real_distribution<double> lon(-180, 180);
    for (int i = 0; i < 1500; ++i)
        targets.emplace_back(lat(random), lon(random));
    std::vector<std::optional<QString>> expected;
    for (const auto& [a, b] : targets)
        expected.push_back(reference->zoneByWalking(a, b));
    return { targets, expected };
}

} // namespace

TEST(TimeZoneMapTest, GridAnswersAsTheWalkOverTheBuiltInMap)
{
    const auto map = builtInMap();
    ASSERT_TRUE(map);
    WalkComparison compare { *map };
    // A dense grid over the globe, poles and the antimeridian included.
    for (int i = 0; i <= 300; ++i) {
        for (int j = 0; j <= 600; ++j)
            compare.at(-90 + 180.0 * i / 300, -180 + 360.0 * j / 600);
    }
    // Random targets, over land and sea, with a fixed seed.
    std::mt19937_64 random(16);
    std::uniform_real_distribution<double> lat(-90, 90);
    std::uniform_real_distribution<double> lon(-180, 180);
    for (int i = 0; i < 50000; ++i)
        compare.at(lat(random), lon(random));
    std::uniform_real_distribution<double> europeLat(35, 60);
    std::uniform_real_distribution<double> europeLon(-10, 30);
    for (int i = 0; i < 50000; ++i)
        compare.at(europeLat(random), europeLon(random));
    // On the vertices of some polygons, next to them, and on and beside their edges.
    const auto& boxes = map->boxes();
    // Every 211th polygon and every third of its points are taken, which keeps the run short while
    // reaching polygons all along the table.
    for (std::size_t b = 0; b < boxes.size(); b += 211) {
        const auto points = map->points(boxes[b]);
        ASSERT_TRUE(points);
        for (std::size_t k = 0; k < points->size(); k += 3) {
            const auto [pLat, pLon] = (*points)[k];
            for (int dLat = -1; dLat <= 1; ++dLat) {
                for (int dLon = -1; dLon <= 1; ++dLon)
                    compare.atFixed(pLat + dLat, pLon + dLon);
            }
            if (k + 1 < points->size()) {
                const auto [qLat, qLon] = (*points)[k + 1];
                // Adding in 64 bits keeps the sum from overflowing, and the halving cuts off
                // fractions, so the middle can lie just beside the edge. The next target is one
                // unit further east.
                compare.atFixed((std::int64_t(pLat) + qLat) / 2, (std::int64_t(pLon) + qLon) / 2);
                compare.atFixed((std::int64_t(pLat) + qLat) / 2, (std::int64_t(pLon) + qLon) / 2 + 1);
            }
        }
    }
    // Along the lines between cells and their parts, where a target changes cell.
    for (std::int64_t line = -(1 << 20); line <= (1 << 20); line += 2048) {
        // The same three values serve as longitude and as latitude while the other coordinate runs
        // over the lines; 47 * 11650 is about 47 degrees as a latitude and 94 as a longitude.
        for (const std::int64_t other :
            { std::int64_t(47 * 11650), std::int64_t(-33 * 11650), std::int64_t(5 * 5825) }) {
            // At the outermost lines one of the three steps leaves the range, and both lookups
            // must agree there too.
            for (const int d : { -1, 0, 1 }) {
                compare.atFixed(line + d, other);
                compare.atFixed(other, line + d);
            }
        }
    }
    EXPECT_EQ(compare.differing, 0) << "of " << compare.compared;
    EXPECT_GT(compare.compared, 250000);
}

TEST(TimeZoneMapTest, GridAnswersAsTheWalkAtEveryPointOfSmallMaps)
{
    const Ring lShape
        = { { 10, 10 }, { 20, 10 }, { 20, 15 }, { 15, 15 }, { 15, 20 }, { 10, 20 }, { 10, 10 } };
    const Ring diamond = { { 10, 15 }, { 15, 10 }, { 20, 15 }, { 15, 20 }, { 10, 15 } };
    const std::vector<Zones> maps = {
        { { "Africa/Cairo", { lShape } }, { "Africa/Khartoum", { rectangle(15, 15, 20, 20) } } },
        { { "Europe/Rome", { rectangle(10, 10, 20, 20), reversed(rectangle(12, 12, 14, 14)) } },
            { "Europe/Vatican", { rectangle(12, 12, 14, 14) } } },
        { { "Asia/Kolkata", { rectangle(15, 15, 25, 25) } },
            { "Asia/Dhaka", { rectangle(10, 10, 20, 20) } } },
        { { "Asia/Dubai", { diamond } } },
        { { "Etc/UTC", { rectangle(-90, -180, 90, 180) } } },
    };
    for (const Zones& zones : maps) {
        const auto map = makeMap(zones);
        ASSERT_TRUE(map);
        WalkComparison compare { *map };
        // Every fixed point in windows around corners and along edges.
        for (const auto& [lat, lon] : std::vector<std::pair<double, double>> { { 10, 10 }, { 15, 15 },
                 { 20, 20 }, { 12, 14 }, { 12.5, 12.5 }, { 90, 180 }, { -90, -180 }, { 0, 0 } }) {
            const std::int64_t cLat = fixedLat(lat);
            const std::int64_t cLon = fixedLon(lon);
            for (std::int64_t dLat = -40; dLat <= 40; ++dLat) {
                for (std::int64_t dLon = -40; dLon <= 40; ++dLon) {
                    // The windows around 90,180 and -90,-180 would run past 2^20, the end of the
                    // range; those targets are left out here.
                    if (std::abs(cLat + dLat) <= (1 << 20) && std::abs(cLon + dLon) <= (1 << 20))
                        compare.atFixed(cLat + dLat, cLon + dLon);
                }
            }
        }
        for (double lat = 5; lat <= 30; lat += 0.0373) {
            for (double lon = 5; lon <= 30; lon += 0.0419)
                compare.at(lat, lon);
        }
        EXPECT_EQ(compare.differing, 0) << "of " << compare.compared;
    }
}

TEST(TimeZoneMapTest, GridAnswersAsTheWalkOnDamagedPolygons)
{
    // A polygon damaged after its first points: a target on those points is
    // on its border before the walk meets the damage.
    std::string data;
    appendKey(data, 100, 100);
    appendKey(data, 100, 0);
    appendKey(data, 0, 100);
    // The walk breaks off at 200,200, since 2 after a 0 is neither an end nor a reference, so the
    // last two edges are not walked.
    data += std::string("\0\x02", 2);
    Sections s = squareMap();
    s.data = data;
    const auto map = TimeZoneMap::fromData(assemble(s));
    ASSERT_TRUE(map);
    EXPECT_EQ(zoneAt(*map, latOf(100), lonOf(100)), "Europe/Paris");
    // On the first edge, from 100,100 to 200,100, which the walk reaches before the damage.
    EXPECT_EQ(zoneAt(*map, latOf(150), lonOf(100)), "Europe/Paris");
    // Inside the square, but no edge settles the answer before the damage, so the polygon does not
    // count.
    EXPECT_EQ(zoneAt(*map, latOf(150), lonOf(150)), "none");
    WalkComparison compare { *map };
    for (std::int64_t lat = 90; lat <= 210; ++lat) {
        for (std::int64_t lon = 90; lon <= 210; ++lon)
            compare.atFixed(lat, lon);
    }
    EXPECT_EQ(compare.differing, 0) << "of " << compare.compared;
}

TEST(TimeZoneMapTest, LookupsFromSeveralThreadsWhileTheGridIsMade)
{
    const WalkedTargets walked = walkedTargets(7);
    ASSERT_FALSE(walked.positions.empty());
    const auto& targets = walked.positions;
    const auto& expected = walked.zones;

    // A new map: its grid is made by the threads as they go.
    const auto map = freshMap();
    ASSERT_TRUE(map);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < targets.size(); ++i) {
                // 7 shares no factor with 1500, so each thread visits every target once. The
                // starting points are 0, 1000, 500 and 0 again: threads 0 and 3 go in the same
                // order and tend to ask for the same cells at the same time, while the others
                // start elsewhere.
                const std::size_t k = (i * 7 + std::size_t(t) * 1000) % targets.size();
                if (map->zone(targets[k].first, targets[k].second) != expected[k])
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Places spread over the world ask most cells a few times: a cell is made
// once it was asked for targetsBeforeCell places, with the same answers.
TEST(TimeZoneMapTest, ACellIsMadeOnceItWasAskedForSeveralPlaces)
{
    const auto map = freshMap();
    ASSERT_TRUE(map);
    // Each answer is checked against the walk as well as the expected name. The walk must leave
    // the cells alone, or the counts below would be off.
    const auto ask = [&](double lat, double lon) {
        const auto zone = map->zone(lat, lon);
        EXPECT_EQ(zone, map->zoneByWalking(lat, lon)) << lat << ", " << lon;
        return zone;
    };
    // The steps of 0.001 degrees keep the targets within one cell only while targetsBeforeCell is
    // small.
    for (int i = 0; i < TimeZoneMap::targetsBeforeCell; ++i) {
        EXPECT_EQ(ask(48.85 + 0.001 * i, 2.35), QStringLiteral("Europe/Paris")); // one cell
        EXPECT_EQ(ask(40.71, -74.0 + 0.001 * i), QStringLiteral("America/New_York")); // another
    }
    EXPECT_EQ(map->madeCells(), 0u);
    // One place beyond targetsBeforeCell makes the cell; the next place in it finds it made, so
    // the count stays at 1.
    EXPECT_EQ(ask(48.86, 2.34), QStringLiteral("Europe/Paris"));
    EXPECT_EQ(map->madeCells(), 1u);
    EXPECT_EQ(ask(48.87, 2.33), QStringLiteral("Europe/Paris"));
    EXPECT_EQ(map->madeCells(), 1u);
    EXPECT_EQ(ask(40.72, -73.99), QStringLiteral("America/New_York"));
    EXPECT_EQ(map->madeCells(), 2u);
}

TEST(TimeZoneMapTest, AReaderAnswersAsZoneFromTheGridItTookOnce)
{
    const WalkedTargets walked = walkedTargets(13);
    ASSERT_FALSE(walked.positions.empty());
    const auto& targets = walked.positions;
    const auto map = freshMap();
    ASSERT_TRUE(map);
    const std::uint64_t asked = map->zonesAsked();
    {
        // The braces end the reader's life before the count is checked: a reader adds its lookups
        // to the map when it is destroyed.
        const TimeZoneMap::Reader reader(*map);
        // The map's grid is replaced after the reader took it: the reader's
        // lookups go on in the grid it took, so the grid now in use makes nothing.
        map->letGoOfLookups();
        int wrong = 0;
        for (std::size_t k = 0; k < targets.size(); ++k)
            wrong += reader.zone(targets[k].first, targets[k].second) != walked.zones[k];
        EXPECT_EQ(wrong, 0);
        // Refused coordinates count as asked too, which is the + 2 below.
        EXPECT_FALSE(reader.zone(91, 0));
        EXPECT_FALSE(reader.zone(std::nan(""), 0));
        EXPECT_EQ(map->decodedPolygons(), 0u);
        EXPECT_EQ(map->madeCells(), 0u);
    }
    EXPECT_EQ(map->zonesAsked() - asked, targets.size() + 2) << "counted once the reader ends";
    // A reader taken now reads the grid in use.
    const TimeZoneMap::Reader later(*map);
    for (std::size_t k = 0; k < targets.size(); ++k)
        EXPECT_EQ(later.zone(targets[k].first, targets[k].second), walked.zones[k]);
    EXPECT_GT(map->decodedPolygons(), 0u);
}

TEST(TimeZoneMapTest, LettingGoOfTheLookupsKeepsTheAnswers)
{
    const WalkedTargets walked = walkedTargets(11);
    ASSERT_FALSE(walked.positions.empty());
    const auto& targets = walked.positions;
    const auto& expected = walked.zones;

    const auto map = freshMap();
    ASSERT_TRUE(map);
    const auto lookAll = [&] {
        int wrong = 0;
        for (std::size_t k = 0; k < targets.size(); ++k)
            wrong += map->zone(targets[k].first, targets[k].second) != expected[k];
        return wrong;
    };
    EXPECT_EQ(lookAll(), 0);
    // Each cell's first target decodes only the polygons whose box holds it.
    const std::size_t decoded = map->decodedPolygons();
    EXPECT_GT(decoded, 250u);
    map->letGoOfLookups();
    EXPECT_EQ(map->decodedPolygons(), 0u);
    // Made again as they are needed, the same polygons, the same answers.
    EXPECT_EQ(lookAll(), 0);
    EXPECT_EQ(map->decodedPolygons(), decoded);

    // Let go of while other threads look up: each lookup ends on what it began with.
    std::atomic<int> wrong = 0;
    std::atomic<bool> done = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < targets.size(); ++i) {
                const std::size_t k = (i * 7 + std::size_t(t) * 500) % targets.size();
                if (map->zone(targets[k].first, targets[k].second) != expected[k])
                    ++wrong;
            }
        });
    }
    std::thread lettingGo([&] {
        while (!done.load())
            map->letGoOfLookups();
    });
    for (std::thread& thread : threads)
        thread.join();
    // The flag goes up only after the readers are joined, so the replacing lasts as long as they
    // read. It must come before the join below, which would otherwise wait forever.
    done = true;
    lettingGo.join();
    EXPECT_EQ(wrong.load(), 0);
}
