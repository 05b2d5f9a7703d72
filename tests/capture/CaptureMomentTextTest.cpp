/*
 * Checks the texts and judgements a CaptureMoment gives about itself: rows of times and offsets,
 * cautions, and whether its time is uncertain. The tests fill the fields by hand, so no metadata
 * is read and no position is looked up. The row builders take time-zone rules, which may be null,
 * and the computer's own zone as an argument, which keeps the results independent of the machine's
 * setting. A time that can't be given is replaced by a reason drawn from the offset source.
 */
#include "capture/CaptureMoment.h"

#include "CaptureFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Moment = CaptureMoment;
using OS = CaptureMoment::OffsetSource;
using TS = CaptureMoment::TimeSource;
using Rows = QList<QPair<QString, QString>>;
using test::utcSeconds;

// Nine hours ahead of UTC without daylight saving, so 10:00 UTC reads 19:00 in the computer's row.
const QTimeZone kTokyo("Asia/Tokyo");

// The utc and offset fields stay unset, so the rows have to explain the gap with the reason that
// belongs to the source.
Moment clockOnly(OS source = OS::unknown)
{
    Moment m;
    m.rule = Moment::Case::e;
    m.local = utcSeconds("2023-07-01T12:00:00");
    m.offsetSource = source;
    return m;
}

TEST(CaptureMomentTextTest, OffsetTexts)
{
    // Seconds are dropped, not rounded: 20745 is 5 h 45 min 45 s and reads +05:45. The sign comes
    // from the whole value, so -59 keeps its minus before 00:00. Negative texts use U+2212, not
    // the ASCII hyphen.
    const std::pair<int, QString> cases[] = {
        { 19800, QStringLiteral("UTC+05:30") },
        { -12600, QStringLiteral("UTC\u221203:30") },
        { 0, QStringLiteral("UTC+00:00") },
        { -59, QStringLiteral("UTC\u221200:00") },
        { 5 * 3600 + 45 * 60 + 45, QStringLiteral("UTC+05:45") },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Moment::offsetText(seconds), text) << seconds;
}

TEST(CaptureMomentTextTest, MissingOffsetTexts)
{
    EXPECT_EQ(clockOnly().lines(nullptr, kTokyo),
        (Rows { { "Location", "2023-07-01 12:00:00 (offset not recorded)" }, { "UTC", "Offset not recorded" },
            { "This Computer", "Offset not recorded" } }));
    EXPECT_EQ(clockOnly().offsetRows(nullptr, kTokyo),
        (Rows { { "Location Offset", "Not recorded" }, { "This Computer Offset", "Not recorded" } }));

    EXPECT_EQ(clockOnly(OS::notTrusted).lines(nullptr, kTokyo),
        (Rows { { "Location", "2023-07-01 12:00:00 (geotag not trusted)" }, { "UTC", "Geotag not trusted" },
            { "This Computer", "Geotag not trusted" } }));
    EXPECT_EQ(clockOnly(OS::notTrusted).offsetRows(nullptr, kTokyo),
        (Rows {
            { "Location Offset", "Geotag not trusted" }, { "This Computer Offset", "Geotag not trusted" } }));

    EXPECT_EQ(clockOnly(OS::invalid).lines(nullptr, kTokyo),
        (Rows { { "Location", "2023-07-01 12:00:00 (invalid geotag)" }, { "UTC", "Invalid geotag" },
            { "This Computer", "Invalid geotag" } }));
    EXPECT_EQ(clockOnly(OS::invalid).offsetRows(nullptr, kTokyo),
        (Rows { { "Location Offset", "Invalid geotag" }, { "This Computer Offset", "Invalid geotag" } }));
}

TEST(CaptureMomentTextTest, GPSOnlyMomentShowsUTCAndThisMac)
{
    // With local unset the Location row has no time to show, while the other two rows need nothing
    // but utc.
    Moment m;
    m.utc = utcSeconds("2023-07-01T10:00:00");
    m.timeSource = TS::gpsClock;
    m.subseconds = QStringLiteral("25");
    EXPECT_EQ(m.lines(nullptr, kTokyo),
        (Rows { { "Location", "Offset not recorded" }, { "UTC", "2023-07-01 10:00:00.25" },
            { "This Computer", "2023-07-01 19:00:00.25" } }));
    EXPECT_EQ(m.offsetRows(nullptr, kTokyo),
        (Rows { { "Location Offset", "Not recorded" }, { "This Computer Offset", "UTC+09:00" } }));
    // The reason in the Location row follows the offset source even though utc is known. At most
    // three subsecond digits are shown.
    m.offsetSource = OS::notTrusted;
    m.subseconds = QStringLiteral("123456");
    EXPECT_EQ(m.lines(nullptr, kTokyo)[0].second, QStringLiteral("Geotag not trusted"));
    EXPECT_EQ(m.lines(nullptr, kTokyo)[1].second, QStringLiteral("2023-07-01 10:00:00.123"));
}

TEST(CaptureMomentTextTest, ThisMacFromTheRulesInUseElseTheSystem)
{
    test::CaptureRules fixture;
    Moment m;
    m.utc = utcSeconds("2023-07-01T10:00:00");
    m.local = utcSeconds("2023-07-01T12:00:00");
    m.offset = 7200;
    m.offsetSource = OS::gps;
    // The fixture's Sao Paulo is +01:00; the system's is -03:00.
    const QTimeZone saoPaulo("America/Sao_Paulo");
    // The two sources differ on purpose: 10:00 UTC becomes 11:00 with the fixture's rules and
    // 07:00 with the system's, so the result tells which one was used.
    EXPECT_EQ(m.lines(fixture.rules(), saoPaulo)[2].second, QStringLiteral("2023-07-01 11:00:00"));
    EXPECT_EQ(m.offsetRows(fixture.rules(), saoPaulo),
        (Rows { { "Location Offset", "UTC+02:00" }, { "This Computer Offset", "UTC+01:00" } }));
    EXPECT_EQ(m.lines(nullptr, saoPaulo)[2].second, QStringLiteral("2023-07-01 07:00:00"));
    EXPECT_EQ(m.offsetRows(nullptr, saoPaulo)[1].second, QStringLiteral("UTC\u221203:00"));
    // A zone the folder lacks.
    EXPECT_EQ(m.offsetRows(fixture.rules(), kTokyo)[1].second, QStringLiteral("UTC+09:00"));
    // This row shows the moment's own local time, so the rules passed in don't move it.
    EXPECT_EQ(m.lines(fixture.rules(), kTokyo)[0].second, QStringLiteral("2023-07-01 12:00:00"));
}

TEST(CaptureMomentTextTest, Cautions)
{
    const QString gpsTime = QStringLiteral(
        "Capture time and time zone offset are derived from the GPS data in the file. Verify the GPS "
        "coordinates and timestamp are correct.");
    const QString gpsOffset = QStringLiteral(
        "The time zone offset is derived from the GPS position in the file; the capture time comes from the "
        "device\u2019s clock. Verify both are correct.");
    struct Case {
        Moment::Case rule;
        TS time;
        OS offset;
        std::optional<QString> caution;
    };
    // A GPS clock gives the first text even when the offset is unknown. A device clock with a GPS
    // offset gives the second. Case d appears with and without a caution, so the rule letter alone
    // doesn't decide.
    const Case cases[] = {
        { Moment::Case::b, TS::gpsClock, OS::gps, gpsTime },
        { Moment::Case::e, TS::gpsClock, OS::unknown, gpsTime },
        { Moment::Case::c, TS::deviceClock, OS::gps, gpsOffset },
        { Moment::Case::d, TS::deviceClock, OS::gps, gpsOffset },
        { Moment::Case::a, TS::deviceClock, OS::tag, std::nullopt },
        { Moment::Case::d, TS::movieDateMaybeConverted, OS::unknown, std::nullopt },
        { Moment::Case::e, TS::deviceClock, OS::unknown, std::nullopt },
    };
    for (const Case& c : cases) {
        Moment m;
        m.rule = c.rule;
        m.timeSource = c.time;
        m.offsetSource = c.offset;
        EXPECT_EQ(m.captureCaution(), c.caution) << Moment::rawValue(c.rule).toStdString();
    }
}

TEST(CaptureMomentTextTest, UncertainTimes)
{
    Moment m;
    m.offsetSource = OS::gps;
    m.zone = QStringLiteral("Europe/Paris");
    EXPECT_FALSE(m.timeUncertain());
    m.tagDisagreesWithGPS = true;
    EXPECT_FALSE(m.timeUncertain());
    m.clockFarFromGPS = true;
    EXPECT_TRUE(m.timeUncertain());
    m.clockFarFromGPS = false;
    // A GPS offset from an Etc zone counts as uncertain. The zone stays set below, where a tag or
    // maker-note offset makes the moment certain again: the zone's name matters here for the GPS
    // source.
    m.zone = QStringLiteral("Etc/GMT+10");
    EXPECT_TRUE(m.timeUncertain());
    m.offsetSource = OS::tag;
    EXPECT_FALSE(m.timeUncertain());
    for (OS source : { OS::notTrusted, OS::invalid, OS::unknown }) {
        m.offsetSource = source;
        EXPECT_TRUE(m.timeUncertain());
    }
    m.offsetSource = OS::makerNotes;
    EXPECT_FALSE(m.timeUncertain());
}

TEST(CaptureMomentTextTest, SeaNotes)
{
    // Without an offset the sentence speaks of the time zone in general; 10800 seconds puts
    // UTC+03:00 in its place.
    EXPECT_EQ(Moment::seaNote(std::nullopt),
        QStringLiteral(
            "Estimated time zone: no official time zone is recorded for this position, so the time zone "
            "was estimated from the longitude. The device's clock may have been set to a different time "
            "zone."));
    EXPECT_EQ(Moment::seaNote(10800),
        QStringLiteral(
            "Estimated time zone: no official time zone is recorded for this position, so UTC+03:00 was "
            "estimated from the longitude. The device's clock may have been set to a different time "
            "zone."));
}

} // namespace
} // namespace vt
