/*
 * Checks how one capture moment is decided from a clock, a recorded offset, maker notes, a GPS
 * time and the zone at the position. A test fills Moment::Inputs, calls resolve() and compares the
 * case letter, the sources and the times. In case a the clock has its own offset, in b GPS time
 * meets a zone, in c the clock meets a zone, in d the clock is already UTC, and e covers what is
 * left. The fixture tests share one rules folder that they only read; the helper tests at the end
 * need none.
 */
#include "capture/CaptureMoment.h"

#include "CaptureFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Moment = CaptureMoment;
using OS = CaptureMoment::OffsetSource;
using TS = CaptureMoment::TimeSource;
using test::utcSeconds;

// One of the zones compiled by the fixture: +01:00 in winter and +02:00 in summer, hence the 3600
// and 7200 expected below.
const QString kParis = QStringLiteral("Europe/Paris");

// Holds one compiled rules folder for the whole suite, so the zones are not compiled again for
// each test. rules() may be called only between the suite's set-up and tear-down.
class CaptureMomentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture = new test::CaptureRules; }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }
    const std::shared_ptr<RulesFolder>& rules() const { return fixture->rules(); }

    // A clock at noon on 1 July 2023, EXIF, no GPS.
    static Moment::Inputs clockInputs(const char* clock = "2023:07:01 12:00:00")
    {
        // The source matters: an offset counts only from certain fields, and this is one of them.
        // Tests that add just an offset therefore reach case a.
        Moment::Inputs in;
        in.clock = QString::fromLatin1(clock);
        in.source = Moment::kExifOriginal;
        return in;
    }
    // Marks the position as valid and as holding a time of day. Both are needed for the GPS time
    // to count, so tests of a position without a time set the fields themselves.
    static void addGPS(Moment::Inputs& in, const char* utc, std::optional<QString> zone = std::nullopt)
    {
        in.gpsValid = true;
        in.gpsTimeIncluded = true;
        in.gpsUTC = double(utcSeconds(utc));
        in.zone = zone;
    }

    static test::CaptureRules* fixture;
};

test::CaptureRules* CaptureMomentTest::fixture = nullptr;

TEST_F(CaptureMomentTest, FixtureRulesOpen)
{
    // If the folder did not open, the zone tests would fail in confusing ways; this one points at
    // the cause.
    ASSERT_TRUE(rules());
    ASSERT_TRUE(rules()->zone(kParis));
}

TEST_F(CaptureMomentTest, RecordedOffsetFromAnEditingAppIsSetAside)
{
    Moment::Inputs in = clockInputs();
    in.offset = QStringLiteral("+02:00");
    // Written in lower case to show that the application is recognised whatever the case of its
    // letters.
    in.software = QStringLiteral("adobe lightroom Classic 12.1");
    auto m = Moment::resolve(in, rules());
    ASSERT_TRUE(m);
    EXPECT_EQ(
        m->ignoredOffset, QStringLiteral("+02:00: written by an editing app (adobe lightroom Classic 12.1)"));
    EXPECT_EQ(m->rule, Moment::Case::e);
    EXPECT_EQ(m->offsetSource, OS::unknown);
    // A local time is stored as the seconds its clock would have in UTC. Noon is therefore known
    // here even though the real instant is not.
    EXPECT_EQ(m->local, utcSeconds("2023-07-01T12:00:00"));
    EXPECT_EQ(m->utc, std::nullopt);

    // The maker notes then give the offset.
    in.makerOffset = QStringLiteral("+0100");
    m = Moment::resolve(in, rules());
    EXPECT_EQ(m->rule, Moment::Case::a);
    EXPECT_EQ(m->offsetSource, OS::makerNotes);
    EXPECT_EQ(m->offset, 3600);
    // Noon minus 3600 s is 11:00 UTC.
    EXPECT_EQ(m->utc, utcSeconds("2023-07-01T11:00:00"));
    // The note about the set-aside tag stays, although another offset took its place.
    EXPECT_TRUE(m->ignoredOffset);

    // Software that is no editing application: the tag is used.
    in.software = QStringLiteral("Ver.1.00");
    m = Moment::resolve(in, rules());
    EXPECT_EQ(m->rule, Moment::Case::a);
    // Both offsets are present now, and the tag comes before the maker notes: 7200, not 3600.
    EXPECT_EQ(m->offsetSource, OS::tag);
    EXPECT_EQ(m->offset, 7200);
    EXPECT_EQ(m->utc, utcSeconds("2023-07-01T10:00:00"));
    EXPECT_EQ(m->ignoredOffset, std::nullopt);
}

TEST_F(CaptureMomentTest, WhichSourcesMayCarryAnOffset)
{
    struct Case {
        std::optional<QString> source;
        std::optional<QString> note; // none: the offset is used
    };
    // Field names must match exactly, letter case included, so "exif DateTimeOriginal" is refused.
    // A missing source is refused too and is called "unknown field" in the note.
    const Case cases[] = {
        { QStringLiteral("iPhone creationdate"), std::nullopt },
        { QStringLiteral("PDF CreationDate"), std::nullopt },
        { QStringLiteral("EXIF DateTimeOriginal"), std::nullopt },
        { QStringLiteral("UserData date"),
            QStringLiteral("+02:00: written by the app that exported it (UserData date)") },
        { std::nullopt, QStringLiteral("+02:00: written by the app that exported it (unknown field)") },
        { QStringLiteral("exif DateTimeOriginal"),
            QStringLiteral("+02:00: written by the app that exported it (exif DateTimeOriginal)") },
    };
    for (const Case& c : cases) {
        Moment::Inputs in = clockInputs();
        in.offset = QStringLiteral("+02:00");
        in.source = c.source;
        const auto m = Moment::resolve(in, rules());
        ASSERT_TRUE(m);
        EXPECT_EQ(m->ignoredOffset, c.note) << c.source.value_or("-").toStdString();
        EXPECT_EQ(m->offsetSource, c.note ? OS::unknown : OS::tag) << c.source.value_or("-").toStdString();
    }
}

TEST_F(CaptureMomentTest, RecordedOffsetTexts)
{
    Moment::Inputs in = clockInputs();
    in.offset = QStringLiteral("+0530");
    auto m = Moment::resolve(in, rules());
    // 5 × 3600 + 30 × 60 = 19800.
    EXPECT_EQ(m->offset, 19800);
    EXPECT_EQ(m->offsetSource, OS::tag);

    // The note quotes the offset as recorded.
    in.source = QStringLiteral("XMP CreateDate");
    m = Moment::resolve(in, rules());
    EXPECT_EQ(
        m->ignoredOffset, QStringLiteral("+0530: written by the app that exported it (XMP CreateDate)"));

    // An offset the normaliser refuses counts as none, without a note.
    for (const char* refused : { "+5", "+15:00", "UTC", "+05:60" }) {
        in.offset = QString::fromLatin1(refused);
        // The source is still the refused XMP field. No note appears, so an unreadable offset is
        // gone before its source is judged.
        m = Moment::resolve(in, rules());
        EXPECT_EQ(m->rule, Moment::Case::e) << refused;
        EXPECT_EQ(m->ignoredOffset, std::nullopt) << refused;
    }
}

TEST_F(CaptureMomentTest, RecordedOffsetAgainstTheGPSTime)
{
    struct Case {
        const char* gps;
        bool disagrees;
    };
    // Noon at +02:00 is 10:00:00 UTC. The limit is 450 s in either direction and counts as a
    // disagreement itself: 10:07:29 is 449 s away and passes, 10:07:30 does not.
    for (const Case& c : { Case { "2023-07-01T10:07:29", false }, Case { "2023-07-01T10:07:30", true },
             Case { "2023-07-01T09:52:30", true }, Case { "2023-07-01T09:52:31", false } }) {
        Moment::Inputs in = clockInputs();
        in.offset = QStringLiteral("+02:00");
        addGPS(in, c.gps, kParis);
        const auto m = Moment::resolve(in, rules());
        EXPECT_EQ(m->rule, Moment::Case::a) << c.gps;
        EXPECT_EQ(m->tagDisagreesWithGPS, c.disagrees) << c.gps;
        // A used recorded offset names no zone, even with one at the position.
        EXPECT_EQ(m->zone, std::nullopt);
        EXPECT_EQ(m->localNote, ZoneRules::LocalNote::normal);
        // The instant comes from clock and offset in all four rows. A disagreement is flagged but
        // does not move the time.
        EXPECT_EQ(m->utc, utcSeconds("2023-07-01T10:00:00"));
    }
    Moment::Inputs in = clockInputs();
    in.offset = QStringLiteral("+02:00");
    // With no GPS time there is nothing to disagree with.
    EXPECT_FALSE(Moment::resolve(in, rules())->tagDisagreesWithGPS);

    // Maker-note offsets are held to the same limit.
    in = clockInputs();
    in.makerOffset = QStringLiteral("+02:00");
    addGPS(in, "2023-07-01T10:07:30");
    const auto maker = Moment::resolve(in, rules());
    EXPECT_EQ(maker->offsetSource, OS::makerNotes);
    EXPECT_TRUE(maker->tagDisagreesWithGPS);
}

TEST_F(CaptureMomentTest, ClockFarFromTheGPSTime)
{
    struct Case {
        const char* gps;
        bool clockIsUTC;
        bool far;
    };
    // The clock is compared with the GPS time as if it were UTC, and up to 14 hours either way is
    // allowed because a zone could explain it. Exactly 50400 s is still near; one second more is
    // far. A clock that is UTC already is not flagged.
    const Case cases[] = {
        { "2023-06-30T22:00:00", false, false }, // 50400 s before the clock
        { "2023-06-30T21:59:59", false, true },
        { "2023-07-02T02:00:00", false, false },
        { "2023-07-02T02:00:01", false, true },
        { "2023-06-30T21:59:59", true, false },
    };
    for (const Case& c : cases) {
        Moment::Inputs in = clockInputs();
        in.clockIsUTC = c.clockIsUTC;
        addGPS(in, c.gps);
        const auto m = Moment::resolve(in, rules());
        EXPECT_EQ(m->clockFarFromGPS, c.far) << c.gps;
    }
    // No GPS time: the position is not valid, or it held no time of day.
    Moment::Inputs in = clockInputs();
    // This is 24 hours from the clock and would be flagged if it were used.
    addGPS(in, "2023-06-30T12:00:00");
    in.gpsValid = false;
    EXPECT_FALSE(Moment::resolve(in, rules())->clockFarFromGPS);
    in.gpsValid = true;
    in.gpsTimeIncluded = false;
    EXPECT_FALSE(Moment::resolve(in, rules())->clockFarFromGPS);
}

TEST_F(CaptureMomentTest, GPSTimeWithZoneBeatsTheClock)
{
    // The clock says 09:00, while the GPS time is 12:00 in Paris, so the result shows which of
    // them was used.
    Moment::Inputs in = clockInputs("2023:07:01 09:00:00");
    addGPS(in, "2023-07-01T10:00:00", kParis);
    // The fraction leaves the whole seconds in utc untouched and comes back as the subseconds
    // "25".
    in.gpsUTC = *in.gpsUTC + 0.25;
    const auto m = Moment::resolve(in, rules());
    EXPECT_EQ(m->rule, Moment::Case::b);
    EXPECT_EQ(m->timeSource, TS::gpsClock);
    EXPECT_EQ(m->offsetSource, OS::gps);
    EXPECT_EQ(m->utc, utcSeconds("2023-07-01T10:00:00"));
    EXPECT_EQ(m->offset, 7200);
    EXPECT_EQ(m->local, utcSeconds("2023-07-01T12:00:00"));
    EXPECT_EQ(m->zone, kParis);
    EXPECT_EQ(m->subseconds, QStringLiteral("25"));

    // A set-aside offset still becomes the note of the GPS moment.
    in.offset = QStringLiteral("-05:00");
    in.source = QStringLiteral("UserData date");
    // The GPS values are still set, so the refused offset adds its note without changing the case.
    const auto noted = Moment::resolve(in, rules());
    EXPECT_EQ(noted->rule, Moment::Case::b);
    EXPECT_EQ(
        noted->ignoredOffset, QStringLiteral("-05:00: written by the app that exported it (UserData date)"));
}

TEST_F(CaptureMomentTest, ClockWithTheZoneAtThePosition)
{
    struct Case {
        const char* clock;
        int offset;
        ZoneRules::LocalNote note;
    };
    // On 26 March Paris jumps from 02:00 to 03:00, so 02:30 does not exist; it takes the offset
    // before the change, 3600, and becomes 01:30 UTC. On 29 October 02:30 happens twice; the first
    // one is taken, with 7200, which is 00:30 UTC.
    const Case cases[] = {
        { "2023:07:01 12:00:00", 7200, ZoneRules::LocalNote::normal },
        { "2023:01:15 12:00:00", 3600, ZoneRules::LocalNote::normal },
        { "2023:03:26 02:30:00", 3600, ZoneRules::LocalNote::skipped },
        { "2023:10:29 02:30:00", 7200, ZoneRules::LocalNote::repeated },
    };
    for (const Case& c : cases) {
        Moment::Inputs in = clockInputs(c.clock);
        // Only the position is valid; no time of day is given. With a GPS time the moment would
        // fall under case b instead.
        in.gpsValid = true;
        in.zone = kParis;
        in.subseconds = QStringLiteral("08");
        const auto m = Moment::resolve(in, rules());
        EXPECT_EQ(m->rule, Moment::Case::c) << c.clock;
        EXPECT_EQ(m->offset, c.offset) << c.clock;
        EXPECT_EQ(m->localNote, c.note) << c.clock;
        // This relation holds for the skipped and the repeated hour as well.
        EXPECT_EQ(*m->utc, *m->local - c.offset);
        EXPECT_EQ(m->zone, kParis);
        // The recorded digits pass through as text, so the leading zero survives.
        EXPECT_EQ(m->subseconds, QStringLiteral("08"));
        EXPECT_EQ(m->timeSource, TS::deviceClock);
    }
}

TEST_F(CaptureMomentTest, RejectedPositionsSayWhyThereIsNoOffset)
{
    struct Case {
        bool rejected;
        bool invalid;
        OS expected;
    };
    // When a position is both rejected and invalid, invalid is the reason reported.
    for (const Case& c : { Case { true, false, OS::notTrusted }, Case { true, true, OS::invalid },
             Case { false, false, OS::unknown } }) {
        Moment::Inputs in = clockInputs();
        // What a rejected position had is never used.
        in.gpsUTC = double(utcSeconds("2023-07-01T10:00:00"));
        in.gpsTimeIncluded = true;
        in.zone = kParis;
        in.gpsRejected = c.rejected;
        in.gpsInvalid = c.invalid;
        const auto m = Moment::resolve(in, rules());
        // The GPS time and the zone would give case b, but gpsValid is not set, so only the clock
        // is left.
        EXPECT_EQ(m->rule, Moment::Case::e);
        EXPECT_EQ(m->offsetSource, c.expected);
        EXPECT_EQ(m->zone, std::nullopt);
        EXPECT_EQ(m->utc, std::nullopt);
    }
}

TEST_F(CaptureMomentTest, UTCClocksOfMovies)
{
    Moment::Inputs in = clockInputs("2023:07:01 10:00:00");
    in.clockIsUTC = true;
    in.source = Moment::kQuickTimeUTC;
    in.offset = QStringLiteral("+09:00"); // not looked at
    auto m = Moment::resolve(in, rules());
    EXPECT_EQ(m->rule, Moment::Case::d);
    EXPECT_EQ(m->timeSource, TS::movieDateMaybeConverted);
    EXPECT_EQ(m->utc, utcSeconds("2023-07-01T10:00:00"));
    // Without a zone the instant is known but the wall time is not, the reverse of a plain clock
    // with no offset.
    EXPECT_EQ(m->local, std::nullopt);
    EXPECT_EQ(m->offset, std::nullopt);
    EXPECT_EQ(m->offsetSource, OS::unknown);
    EXPECT_EQ(m->ignoredOffset, std::nullopt);

    in.source = QStringLiteral("QuickTime CreateDate (UTC)");
    in.gpsValid = true;
    in.zone = kParis;
    m = Moment::resolve(in, rules());
    EXPECT_EQ(m->timeSource, TS::deviceClock);
    EXPECT_EQ(m->offset, 7200);
    // The zone turns 10:00 UTC into 12:00 by adding 7200 s; the clock is not read as local time.
    EXPECT_EQ(m->local, utcSeconds("2023-07-01T12:00:00"));
    EXPECT_EQ(m->offsetSource, OS::gps);
    EXPECT_EQ(m->zone, kParis);
}

TEST_F(CaptureMomentTest, GPSTimeAloneAndNothingAtAll)
{
    // With neither a clock nor a GPS time there is no moment at all.
    EXPECT_EQ(Moment::resolve(Moment::Inputs {}, rules()), std::nullopt);
    Moment::Inputs unparsable;
    // 30 February does not exist, so this clock counts as absent.
    unparsable.clock = QStringLiteral("2023:02:30 10:00:00");
    EXPECT_EQ(Moment::resolve(unparsable, rules()), std::nullopt);

    Moment::Inputs in;
    addGPS(in, "2023-07-01T10:00:00");
    auto m = Moment::resolve(in, rules());
    EXPECT_EQ(m->rule, Moment::Case::e);
    EXPECT_EQ(m->timeSource, TS::gpsClock);
    EXPECT_EQ(m->utc, utcSeconds("2023-07-01T10:00:00"));
    // GPS gives the instant; with no zone no local time can be derived from it.
    EXPECT_EQ(m->local, std::nullopt);
    EXPECT_EQ(m->subseconds, std::nullopt);

    // A zone the folder lacks counts as none; so does having no folder.
    in.zone = QStringLiteral("Mars/Olympus");
    m = Moment::resolve(in, rules());
    EXPECT_EQ(m->rule, Moment::Case::e);
    EXPECT_EQ(m->zone, std::nullopt);
    in.zone = kParis;
    // Without rules the zone name cannot be looked up, so even a valid name gives no offset.
    EXPECT_EQ(Moment::resolve(in, nullptr)->rule, Moment::Case::e);
}

TEST(CaptureMomentHelpersTest, Seconds)
{
    // The strict form with a colon is needed, so "+0530" must be normalised first. The sign covers
    // the minutes too: "-00:30" is -1800 although its hour is zero.
    const std::pair<std::optional<QString>, std::optional<int>> cases[] = {
        { QStringLiteral("+05:30"), 19800 },
        { QStringLiteral("-08:00"), -28800 },
        { QStringLiteral("-00:30"), -1800 },
        { QStringLiteral("x01:00"), 3600 }, // only a minus sign turns it west
        { QStringLiteral("+0530"), std::nullopt },
        { QStringLiteral("+05:3a"), std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Moment::seconds(text), expected) << text.value_or("-").toStdString();
}

TEST(CaptureMomentHelpersTest, FractionDigits)
{
    // The fraction is taken to milliseconds and trailing zeros are dropped, so 10.5 gives "5".
    // Leading zeros stay, since "7" instead of "007" would mean 0.7 s. 10.0004 has no millisecond
    // left and gives nothing.
    const std::pair<double, std::optional<QString>> cases[] = {
        { 10.25, QStringLiteral("25") },
        { 10.007, QStringLiteral("007") },
        { 10.5, QStringLiteral("5") },
        { 10.0, std::nullopt },
        { 10.0004, std::nullopt },
        { 10.999, QStringLiteral("999") },
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(Moment::fractionDigits(x), expected) << x;
}

TEST(CaptureMomentHelpersTest, EditingApps)
{
    // The exact size makes a change to the list show up here.
    EXPECT_EQ(Moment::editingApps().size(), 30);
    // An entry need not be the whole text; a version number may follow the name.
    EXPECT_TRUE(Moment::isEditingApp(QStringLiteral("GIMP 2.10")));
    EXPECT_TRUE(Moment::isEditingApp(QStringLiteral("on1 Photo RAW")));
    EXPECT_FALSE(Moment::isEditingApp(QStringLiteral("ON1"))); // the entry has a trailing space
    EXPECT_FALSE(Moment::isEditingApp(QString()));
    EXPECT_FALSE(Moment::isEditingApp(std::nullopt));
    EXPECT_FALSE(Moment::isEditingApp(QStringLiteral("Firmware 1.2")));
}

TEST(CaptureMomentHelpersTest, RawValuesMatchExactly)
{
    // The text holds a curly apostrophe, U+2019. The straight one in the next check is a different
    // character and is not recognised.
    EXPECT_EQ(Moment::rawValue(OS::makerNotes), QStringLiteral("Camera maker\u2019s notes"));
    EXPECT_EQ(Moment::offsetSourceFrom(QStringLiteral("Camera maker's notes")), std::nullopt);
    EXPECT_EQ(Moment::offsetSourceFrom(QStringLiteral("Not recorded")), OS::unknown);
    EXPECT_EQ(Moment::timeSourceFrom(QStringLiteral("GPS Clock")), TS::gpsClock);
    // Letter case counts as well, so a text has to be given back exactly as rawValue() wrote it.
    EXPECT_EQ(Moment::timeSourceFrom(QStringLiteral("gps clock")), std::nullopt);
    EXPECT_EQ(Moment::caseFrom(QStringLiteral("c")), Moment::Case::c);
    EXPECT_EQ(Moment::caseFrom(QStringLiteral("f")), std::nullopt);
}

TEST(CaptureMomentHelpersTest, Positions)
{
    // A zero latitude on its own is a real place on the equator; only zero for both is refused.
    EXPECT_TRUE(Moment::gpsValid(0.0, 0.1, false));
    EXPECT_FALSE(Moment::gpsValid(0.0, 0.0, false));
    // The flag in the third argument refuses a position even when its numbers are in range.
    EXPECT_FALSE(Moment::gpsValid(10.0, 10.0, true));
    EXPECT_FALSE(Moment::gpsValid(std::nullopt, 10.0, false));
    // The limits themselves, -90 and -180, still belong to the valid range.
    EXPECT_TRUE(Moment::gpsValid(-90.0, -180.0, false));
    EXPECT_FALSE(Moment::gpsValid(-90.5, 0.0, false));
}

TEST(CaptureMomentHelpersTest, InputsHashAndCompareAllFields)
{
    Moment::Inputs a;
    // NaN is not equal to itself, so comparing the numbers with == would make these inputs differ
    // from their own copy. Equality and hash must both treat it as the same value, or an entry
    // keyed by such inputs could not be found again.
    a.gpsUTC = std::nan("");
    Moment::Inputs b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.subseconds = QStringLiteral("1");
    EXPECT_NE(a, b);
    // Starting again from a leaves gpsInvalid as the only difference in the last check.
    b = a;
    b.gpsInvalid = true;
    EXPECT_NE(a, b);
}

} // namespace
} // namespace vt
