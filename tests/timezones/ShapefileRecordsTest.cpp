/*
 * Checks the two readers of a shapefile: forEachRing() for the shapes in the .shp and tzids() for
 * the zone names in the .dbf. Most tests build a file in memory with helpers such as shp() and
 * dbf(), often overwrite a few bytes, and compare the result or the message of the ConvertError.
 * The byte positions they patch are those of the file formats, so a change to the layout that the
 * helpers write would move the damage elsewhere.
 */
#include "timezones/ShapefileRecords.h"

#include "BoundaryFixtures.h"
#include "timezones/ConvertError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ShapefileRecords = vt::ShapefileRecords;
using vt::TimeZoneMapBuilder::ConvertError;
using namespace vt::test;

namespace {

// The ring is a copy, so it does not depend on how long the callback's reference lives.
struct Delivered {
    std::int64_t record;
    ShapefileRecords::Ring ring;
};

// count receives what forEachRing() returns, the number of records. It can differ from the number
// of rings, as a null record counts but has none. When the reader throws, count stays as it was.
std::vector<Delivered> rings(const QByteArray& bytes, std::int64_t* count = nullptr)
{
    std::vector<Delivered> out;
    const std::int64_t n
        = ShapefileRecords::forEachRing(bytes, [&](std::int64_t r, const ShapefileRecords::Ring& ring) {
              out.push_back({ r, ring });
          });
    if (count)
        *count = n;
    return out;
}

// "(read)" stands for a file without an error, so one comparison covers both outcomes. Exceptions
// of another type pass through and fail the test.
QString shpError(const QByteArray& bytes)
{
    try {
        rings(bytes);
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.kind(), ConvertError::Kind::shapefile);
        return e.message();
    }
    return QStringLiteral("(read)");
}

QString dbfError(const QByteArray& bytes)
{
    try {
        ShapefileRecords::tzids(bytes);
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.kind(), ConvertError::Kind::shapefile);
        return e.message();
    }
    return QStringLiteral("(read)");
}

} // namespace

TEST(ShapefileRecordsTest, HandsEveryRingWithItsRecordNumber)
{
    const Ring outer = rectangle(10, 20, 11, 21);
    const Ring hole = reversed(rectangle(10.2, 20.2, 10.4, 20.4));
    const Ring island = rectangle(12, 20, 12.5, 20.5);
    std::int64_t count = 0;
    // Three records with one, no and three rings.
    const auto got = rings(shp({ { outer }, {}, { outer, hole, island } }), &count);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].record, 0);
    // The null record takes number 1, so the multipolygon is record 2.
    EXPECT_EQ(got[1].record, 2);
    EXPECT_EQ(got[2].record, 2);
    EXPECT_EQ(got[3].record, 2);
    EXPECT_EQ(got[0].ring, outer); // (lat, lon), closing point included
    EXPECT_EQ(got[2].ring, hole);
    EXPECT_EQ(got[3].ring, island);
}

TEST(ShapefileRecordsTest, TrailingBytesShorterThanARecordHeaderAreIgnored)
{
    // A record header takes 8 bytes, so 7 are the most that cannot begin another record.
    for (int extra = 1; extra <= 7; ++extra) {
        std::int64_t count = 0;
        EXPECT_EQ(rings(shp({ { rectangle(1, 1, 2, 2) } }) + QByteArray(extra, '\x7f'), &count).size(), 1u);
        EXPECT_EQ(count, 1);
    }
}

TEST(ShapefileRecordsTest, ShpErrors)
{
    const QByteArray good = shp({ { rectangle(1, 1, 2, 2) } });
    // The header of a .shp takes 100 bytes.
    EXPECT_EQ(shpError(good.left(99)), "not a shapefile");
    QByteArray wrongCode = good;
    // The file code is the big-endian number 9994, 0x270A, in the first four bytes, so byte 3 is
    // its lowest.
    wrongCode[3] = 0x0B;
    EXPECT_EQ(shpError(wrongCode), "not a shapefile");

    QByteArray shortContent = good;
    // The first record starts at byte 100 and has its length in bytes 4 to 7, big-endian and in
    // words of 16 bits. One word is 2 bytes, less than the 4 that the shape type needs.
    shortContent[100 + 7] = 1; // content length of one word
    shortContent[100 + 6] = 0;
    EXPECT_EQ(shpError(shortContent), "record 0 is damaged");
    EXPECT_EQ(shpError(shp({ { rectangle(1, 1, 2, 2) }, { rectangle(1, 1, 2, 2) } }).chopped(1)),
        "record 1 is damaged");

    QByteArray type3;
    putLE32(type3, 3);
    type3.append(QByteArray(40, '\0'));
    EXPECT_EQ(shpError(shpFromContents({ type3 })), "shape type 3");

    // Type 15 is read like type 5.
    EXPECT_EQ(shpError(shpFromContents({ polygonContent({ rectangle(1, 1, 2, 2) }, 15) })), "(read)");

    QByteArray tooShort;
    // Type 5 is a polygon. 4 + 38 = 42 bytes are two short of the 44 that type, bounding box and
    // the two counts take.
    putLE32(tooShort, 5);
    tooShort.append(QByteArray(38, '\0'));
    EXPECT_EQ(shpError(shpFromContents({ tooShort })), "shape 0 is damaged");

    // Overwrites one little-endian number in the record's content: the part count is at 36, the
    // point count at 40 and the start of the first part at 44.
    auto patched = [](const Ring& ring, int at, std::uint32_t value) {
        QByteArray c = polygonContent({ ring });
        for (int i = 0; i < 4; ++i)
            c[at + i] = char((value >> (8 * i)) & 0xFF);
        return shpFromContents({ c });
    };
    // Has five points with the closing one, so 6 is the smallest count that is too high.
    const Ring square = rectangle(1, 1, 2, 2);
    EXPECT_EQ(shpError(patched(square, 36, 0)), "shape 0 is damaged"); // no parts
    EXPECT_EQ(shpError(patched(square, 40, 0)), "shape 0 is damaged"); // no points
    EXPECT_EQ(shpError(patched(square, 40, 6)), "shape 0 is damaged"); // points past the record
    EXPECT_EQ(shpError(patched(square, 44, 0xFFFFFFFF)), "shape 0 is damaged"); // part starts below 0
    QByteArray twoParts = polygonContent({ square, square });
    // Two squares have 10 points together, and the start of the second part is at byte 48.
    twoParts[48] = 11; // the second part starts past the point count
    EXPECT_EQ(shpError(shpFromContents({ twoParts })), "shape 0 is damaged");
    QByteArray partsAbovePoints = polygonContent({ square });
    partsAbovePoints[36] = 6;
    EXPECT_EQ(shpError(shpFromContents({ partsAbovePoints })), "shape 0 is damaged");
}

TEST(ShapefileRecordsTest, PointsOffTheGlobeAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each pair is (lat, lon). Comparisons such as nan > 90 are false, so a check that only looks
    // for values beyond the limits would let NaN through.
    const std::vector<LatLon> bad
        = { { 1, 180.0000001 }, { nan, 1 }, { 90.5, 1 }, { 1, -181 }, { 1, INFINITY } };
    for (const LatLon& p : bad) {
        const Ring ring = { { 1, 1 }, p, { 2, 2 }, { 1, 1 } };
        EXPECT_EQ(
            shpError(shp({ { rectangle(1, 1, 2, 2) }, { ring } })), "shape 1 has a point off the globe");
    }
    // The limits themselves, 90 and 180 with either sign, are still on the globe.
    EXPECT_EQ(shpError(shp({ { { { 90, 180 }, { -90, -180 }, { 0, 180 }, { 90, 180 } } } })), "(read)");
}

TEST(ShapefileRecordsTest, ReadsTheTzidColumn)
{
    // The column is found whatever the case of its name, and white space around a value is
    // dropped. It stands between two others, so the width of NAME must be counted to reach it.
    const QByteArray table = dbf({ { "NAME", 10 }, { "TZID", 40 }, { "x", 3 } },
        { { "a", "  Europe/Paris\t ", "1" }, { "b", "Etc/GMT+1", "2" }, { "c", "UTC", "3" } });
    EXPECT_EQ(ShapefileRecords::tzids(table), (QStringList { "Europe/Paris", "Etc/GMT+1", "UTC" }));
    EXPECT_TRUE(ShapefileRecords::tzids(tzidDbf({})).isEmpty());

    // With two tzid columns the last one wins.
    const QByteArray two = dbf({ { "tzid", 10 }, { "TzId", 20 } }, { { "Europe/Rome", "Asia/Tokyo" } });
    EXPECT_EQ(ShapefileRecords::tzids(two), QStringList { "Asia/Tokyo" });
}

TEST(ShapefileRecordsTest, DbfErrors)
{
    EXPECT_EQ(dbfError(QByteArray(31, '\0')), "the .dbf is damaged");
    QByteArray noRecordLength = tzidDbf({ "UTC" });
    // Bytes 10 and 11 hold the record length. With a length of 0, any number of records would seem
    // to fit into the file.
    noRecordLength[10] = 0;
    noRecordLength[11] = 0;
    EXPECT_EQ(dbfError(noRecordLength), "the .dbf is damaged");
    // Header, field, end mark and first record are whole, but only 10 of the second record's 65
    // bytes are left.
    EXPECT_EQ(dbfError(tzidDbf({ "UTC", "UTC" }).left(32 + 32 + 1 + 65 + 10)), "the .dbf is damaged");
    QByteArray headerPastEnd = tzidDbf({});
    // Bytes 8 and 9 hold the header length, which now reaches past the end of this short file.
    headerPastEnd[8] = char(0xFF);
    EXPECT_EQ(dbfError(headerPastEnd), "the .dbf is damaged");

    // 100,000 records are too many, even when all of them are there.
    QByteArray many = dbf({ { "tzid", 1 } }, {});
    many.chop(1);
    // The record count starts at byte 4, lowest byte first: 100000 is 0x0186A0, so A0, 86, 01.
    // Each record takes 2 bytes, the deletion flag and the one-byte field.
    many[4] = char(100000 & 0xFF);
    many[5] = char((100000 >> 8) & 0xFF);
    many[6] = char(100000 >> 16);
    many.append(QByteArray(100000 * 2, 'A'));
    EXPECT_EQ(dbfError(many), "the .dbf is damaged");

    EXPECT_EQ(dbfError(dbf({ { "zone", 20 } }, { { "UTC" } })), "the .dbf has no tzid field");
    QByteArray pastRecord = tzidDbf({ "UTC" }, 10);
    // Byte 16 of a field's description is its width. The record holds 1 + 10 bytes, so a field of
    // 40 does not fit and is treated as if it were not there.
    pastRecord[32 + 16] = 40; // the field claims more than the record holds
    EXPECT_EQ(dbfError(pastRecord), "the .dbf has no tzid field");
}

TEST(ShapefileRecordsTest, ZoneNamesMustBeSafe)
{
    const QStringList refused = { "Europe/../etc", "/Europe/Paris", "Europe/Z\u00fcrich", "", "Etc/GMT 1",
        "Europe.Paris", QString(65, 'a') };
    // The width of 80 keeps the name of 65 letters whole. The good "UTC" before it shows that a
    // single bad name further down refuses the whole table.
    for (const QString& name : refused)
        EXPECT_EQ(dbfError(tzidDbf({ "UTC", name }, 80)),
            QStringLiteral("a zone name is not one: \u201C%1\u201D").arg(name))
            << name.toStdString();
    EXPECT_EQ(ShapefileRecords::tzids(tzidDbf({ QString(64, 'a') }, 80)), QStringList { QString(64, 'a') });
}
