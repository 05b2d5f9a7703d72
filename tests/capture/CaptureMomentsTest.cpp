/*
 * Checks the path from an item's metadata record to its capture moment. The record, the time-zone
 * data and the GPS trust store are turned into inputs, and the moment is worked out from those,
 * either through a cache or directly. Other tests cover what is built on top: shown dates, time
 * source texts, file dates and the functions handed to the library. The fixture's data is shared
 * by its tests and the cache outlives each test, so cache checks compare counts before and after,
 * or first bring the cache to a known state.
 */
#include "capture/CaptureMoments.h"

#include "capture/GPSDevices.h"
#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "library/ExtendedMetadata.h"
#include "library/LibraryServices.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "timezones/TimeZoneData.h"
#include "timezones/TimeZoneDataFixtures.h"
#include "timezones/TimeZoneMap.h"

#include "CaptureFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using OS = CaptureMoment::OffsetSource;
using test::utcSeconds;

const QString kParis = QStringLiteral("Europe/Paris");
const QString kKolkata = QStringLiteral("Asia/Kolkata");

// Turns Unix seconds into the record's scale by taking off 978307200. momentInputs has to add the
// same amount back, as InputsFromTheItemsRecord expects gpsUTC in Unix seconds.
PlistDate plistDate(const char* utc)
{
    return PlistDate { double(utcSeconds(utc)) - 978307200 };
}

// Built-in data whose map has Paris around (48.85, 2.35) and Kolkata around
// (22.5, 88.3); the fixture's zones have fixed offsets (Paris +01:00).
class CaptureMomentsTest : public ::testing::Test {
protected:
    // Runs once for the suite, so the built-in data is made and loaded a single time. What a test
    // changes in it stays changed for the tests that run later.
    static void SetUpTestSuite()
    {
        shared = new Shared;
        ASSERT_TRUE(test::makeBuiltIn(shared->folder.file(QStringLiteral("builtIn")), QStringLiteral("2024a"),
            QStringLiteral("2024a"), { { kParis, 48.85, 2.35 }, { kKolkata, 22.5, 88.3 } }));
        shared->data = std::make_unique<TimeZoneData>(shared->folder.file(QStringLiteral("builtIn")),
            shared->folder.file(QStringLiteral("no-system-rules")),
            shared->folder.file(QStringLiteral("maps")), shared->defaults);
        shared->data->loadIfNeeded();
    }
    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }

    TimeZoneData& data() { return *shared->data; }
    const GPSTrust& trust() { return shared->trust; }

    // A record with a device and a clock but no position, offset or GPS time. Tests add just the
    // parts they are about, so a difference in the result can be traced to those.
    static ExtendedMetadata picture(const char* clock = "2023:07:01 12:00:00")
    {
        ExtendedMetadata m;
        m.setMake(QStringLiteral("Canon"));
        m.setModel(QStringLiteral("EOS R5"));
        m.setCaptureClock(QString::fromLatin1(clock));
        m.setCaptureSource(CaptureMoment::kExifOriginal);
        m.setGpsVerdictRule(1);
        return m;
    }
    // The GPS time of 10:00 UTC is 11:00 local under the fixture's fixed +01:00, not the 12:00
    // that summer time would give. Expected local times in the tests below rest on this.
    static void placeInParis(ExtendedMetadata& m)
    {
        m.setLatitude(48.85);
        m.setLongitude(2.35);
        m.setGpsTimestamp(plistDate("2023-07-01T10:00:00"));
        m.setGpsTimeIncluded(true);
    }

    // The order of the members matters: defaults needs the folder's path and trust needs defaults,
    // so they are built in that order. Destruction runs in reverse, so the data goes before the
    // defaults it was given and the folder goes last.
    struct Shared {
        test::TempFolder folder;
        UserDefaults defaults { folder.file(QStringLiteral("Defaults.json")) };
        GPSTrust trust { defaults };
        std::unique_ptr<TimeZoneData> data;
    };
    static Shared* shared;
};

CaptureMomentsTest::Shared* CaptureMomentsTest::shared = nullptr;

TEST_F(CaptureMomentsTest, InputsFromTheItemsRecord)
{
    ExtendedMetadata m = picture();
    placeInParis(m);
    // The offset has no colon and must come out in the same form: the inputs carry the recorded
    // text, and reading it is left to a later step.
    m.setCaptureOffset(QStringLiteral("+0200"));
    m.setCaptureSubseconds(QStringLiteral("08"));
    m.setCaptureMakerOffset(QStringLiteral("+01:00"));
    m.setSoftware(QStringLiteral("Ver.1"));
    m.setCaptureClockIsUTC(false);
    const CaptureMoment::Inputs in = CaptureMoments::momentInputs(m, data(), trust());
    EXPECT_EQ(in.clock, QStringLiteral("2023:07:01 12:00:00"));
    EXPECT_EQ(in.offset, QStringLiteral("+0200"));
    EXPECT_EQ(in.source, CaptureMoment::kExifOriginal);
    EXPECT_FALSE(in.clockIsUTC);
    EXPECT_EQ(in.gpsUTC, double(utcSeconds("2023-07-01T10:00:00")));
    EXPECT_TRUE(in.gpsTimeIncluded);
    EXPECT_TRUE(in.gpsValid);
    EXPECT_EQ(in.zone, kParis);
    EXPECT_FALSE(in.gpsRejected);
    EXPECT_FALSE(in.gpsInvalid);
    EXPECT_EQ(in.software, QStringLiteral("Ver.1"));
    EXPECT_EQ(in.makerOffset, QStringLiteral("+01:00"));
    EXPECT_EQ(in.subseconds, QStringLiteral("08"));
}

TEST_F(CaptureMomentsTest, RejectedPositionsGiveNoZoneAndSayWhy)
{
    // A store of its own keeps the refused device out of the shared one, where the same make and
    // model must stay accepted for the other tests.
    test::TempFolder folder;
    UserDefaults defaults(folder.file(QStringLiteral("Defaults.json")));
    GPSTrust store(defaults);
    store.set(GPSDevices::key(QStringLiteral("Canon"), QStringLiteral("EOS R5")), false);

    ExtendedMetadata m = picture();
    placeInParis(m);
    auto in = CaptureMoments::momentInputs(m, data(), store);
    EXPECT_FALSE(in.gpsValid);
    EXPECT_TRUE(in.gpsRejected);
    EXPECT_FALSE(in.gpsInvalid);
    EXPECT_EQ(in.zone, std::nullopt);
    EXPECT_EQ(CaptureMoments::of(&m, data(), store)->offsetSource, OS::notTrusted);

    // A position at zero latitude and longitude is both rejected and invalid, though the device is
    // trusted. The refused device above is rejected but not invalid, and that flag is what
    // separates the two offset sources.
    ExtendedMetadata zero = picture();
    zero.setLatitude(0.0);
    zero.setLongitude(0.0);
    in = CaptureMoments::momentInputs(zero, data(), trust());
    EXPECT_TRUE(in.gpsRejected);
    EXPECT_TRUE(in.gpsInvalid);
    EXPECT_EQ(CaptureMoments::of(&zero, data(), trust())->offsetSource, OS::invalid);

    // No position at all is not a rejection, so the missing offset is reported as unknown.
    ExtendedMetadata none = picture();
    EXPECT_FALSE(CaptureMoments::momentInputs(none, data(), trust()).gpsRejected);
    EXPECT_EQ(CaptureMoments::of(&none, data(), trust())->offsetSource, OS::unknown);
}

// Every item's moment is worked out at opening from several threads: the
// trust store, under its lock, is read once per item, not once per question.
TEST_F(CaptureMomentsTest, InputsReadTheTrustStoreOncePerItem)
{
    test::TempFolder folder;
    UserDefaults defaults(folder.file(QStringLiteral("Defaults.json")));
    GPSTrust store(defaults);
    store.set(GPSDevices::key(QStringLiteral("Nikon"), QStringLiteral("Z 6")), false);

    ExtendedMetadata trusted = picture();
    placeInParis(trusted);
    ExtendedMetadata untrusted = trusted;
    untrusted.setMake(QStringLiteral("Nikon"));
    untrusted.setModel(QStringLiteral("Z 6"));
    ExtendedMetadata noFix = trusted;
    noFix.setGpsFixInvalid(true);
    ExtendedMetadata zero = picture();
    zero.setLatitude(0.0);
    zero.setLongitude(0.0);
    const ExtendedMetadata none = picture();

    // The rows hold references, so the records above must outlive the table. A zero or absent
    // position is settled without asking the store, hence no reads there.
    const struct {
        const char* name;
        const ExtendedMetadata& metadata;
        std::uint64_t reads;
    } cases[] = {
        { "trusted", trusted, 1 },
        { "untrusted device", untrusted, 1 },
        { "no-fix flag", noFix, 1 },
        { "zero position", zero, 0 },
        { "no position", none, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken afresh for each row, because the single questions at the end of the loop may read
        // the store too. For the same reason the count is compared before they are asked.
        const std::uint64_t before = store.reads();
        const CaptureMoment::Inputs in = CaptureMoments::momentInputs(c.metadata, data(), store);
        EXPECT_EQ(store.reads() - before, c.reads);
        // The same answers as the questions asked one by one.
        EXPECT_EQ(in.gpsValid, GPSFacts::gpsPositionValid(c.metadata, store));
        EXPECT_EQ(in.gpsInvalid, GPSFacts::gpsInvalid(c.metadata, store));
        EXPECT_EQ(in.zone, CaptureMoments::validZone(c.metadata, data(), store));
    }
    // Makes sure the loop compared a real zone at least once, and not just one missing value with
    // another.
    EXPECT_EQ(CaptureMoments::momentInputs(trusted, data(), store).zone, kParis);
}

TEST_F(CaptureMomentsTest, StoredZonesCountWhileTheirMapIsInUse)
{
    ExtendedMetadata m = picture();
    placeInParis(m);
    m.setLocationZoneMap(QStringLiteral("2024a"));
    m.setLocationZone(QString()); // the map had no zone there: not asked again
    EXPECT_EQ(CaptureMoments::validZone(m, data(), trust()), std::nullopt);
    // The stored zone is deliberately wrong for the position, so the answer shows whether it was
    // taken from the record or looked up. It counts while the stored map name equals the one in
    // use, 2024a; with another name or none, the position is looked up and gives Paris.
    m.setLocationZone(kKolkata);
    EXPECT_EQ(CaptureMoments::validZone(m, data(), trust()), kKolkata);
    m.setLocationZoneMap(QStringLiteral("2023d"));
    EXPECT_EQ(CaptureMoments::validZone(m, data(), trust()), kParis);
    m.setLocationZoneMap(std::nullopt);
    EXPECT_EQ(CaptureMoments::validZone(m, data(), trust()), kParis);

    ExtendedMetadata untrusted = m;
    // Refusing the position leaves no zone at all. The choice is matched without regard to case,
    // as FileDates writes the same word in mixed case.
    untrusted.setGpsTrustChoice(QStringLiteral("DONTTRUST"));
    EXPECT_EQ(CaptureMoments::validZone(untrusted, data(), trust()), std::nullopt);
}

TEST_F(CaptureMomentsTest, MomentsOfItems)
{
    // The clock is an hour behind the GPS time in UTC, so the source can be told from the result:
    // GPS gives 10:00 + 1 h = 11:00, where the clock would have left 09:00.
    ExtendedMetadata m = picture("2023:07:01 09:00:00");
    placeInParis(m);
    auto moment = CaptureMoments::of(&m, data(), trust());
    ASSERT_TRUE(moment);
    EXPECT_EQ(moment->rule, CaptureMoment::Case::b);
    EXPECT_EQ(moment->local, utcSeconds("2023-07-01T11:00:00"));
    EXPECT_EQ(moment->zone, kParis);

    EXPECT_EQ(CaptureMoments::of(nullptr, data(), trust()), std::nullopt);
    // A position without a clock or a GPS time is not enough for a moment.
    ExtendedMetadata undated;
    undated.setLatitude(48.85);
    undated.setLongitude(2.35);
    EXPECT_EQ(CaptureMoments::of(&undated, data(), trust()), std::nullopt);
}

TEST_F(CaptureMomentsTest, ShownDatesAndTimeSources)
{
    ExtendedMetadata m = picture();
    // The local time is wrapped in a QDateTime labelled UTC so that no zone shifts its digits. The
    // flag is false for local time; the GPS-only record below has no local time, so its UTC is
    // shown with the flag true.
    EXPECT_EQ(CaptureMoments::shownDate(&m, data(), trust()),
        (CaptureMoments::ShownDate {
            QDateTime::fromSecsSinceEpoch(utcSeconds("2023-07-01T12:00:00"), QTimeZone::utc()), false }));
    EXPECT_EQ(CaptureMoments::timeSourceText(&m, data(), trust()), QStringLiteral("Device Clock"));

    ExtendedMetadata gpsOnly;
    gpsOnly.setLatitude(1.0);
    gpsOnly.setLongitude(1.0);
    gpsOnly.setGpsTimestamp(plistDate("2023-07-01T10:00:00"));
    gpsOnly.setGpsTimeIncluded(true);
    EXPECT_EQ(CaptureMoments::shownDate(&gpsOnly, data(), trust()),
        (CaptureMoments::ShownDate {
            QDateTime::fromSecsSinceEpoch(utcSeconds("2023-07-01T10:00:00"), QTimeZone::utc()), true }));
    EXPECT_EQ(CaptureMoments::timeSourceText(&gpsOnly, data(), trust()), QStringLiteral("GPS Clock"));

    ExtendedMetadata converted;
    converted.setCaptureSource(CaptureMoments::kConvertedFileSource);
    EXPECT_EQ(CaptureMoments::timeSourceText(&converted, data(), trust()),
        QStringLiteral("Replaced by export time (converted file)"));
    EXPECT_EQ(CaptureMoments::timeSourceText(nullptr, data(), trust()), QString());
    const ExtendedMetadata undated;
    EXPECT_EQ(CaptureMoments::timeSourceText(&undated, data(), trust()), QString());
    // A clock wins over the converted-file note.
    converted.setCaptureClock(QStringLiteral("2023:07:01 12:00:00"));
    EXPECT_EQ(CaptureMoments::timeSourceText(&converted, data(), trust()), QStringLiteral("Device Clock"));
}

TEST_F(CaptureMomentsTest, FileDates)
{
    // The 900 ms must vanish: the moment holds whole seconds.
    const QDateTime modified
        = QDateTime::fromMSecsSinceEpoch(utcSeconds("2023-07-01T10:00:00") * 1000 + 900, QTimeZone::utc());
    EXPECT_EQ(CaptureMoments::fileDate(std::nullopt, nullptr, data(), trust()), std::nullopt);

    // The whole moment is compared, so fields not set here must keep their defaults. The plain
    // picture gives the same result although it has a clock of its own: a file date takes its time
    // from the modification date.
    CaptureMoment expected;
    expected.utc = utcSeconds("2023-07-01T10:00:00");
    expected.rule = CaptureMoment::Case::d;
    expected.offsetSource = OS::unknown;
    EXPECT_EQ(CaptureMoments::fileDate(modified, nullptr, data(), trust()), expected);
    const ExtendedMetadata plain = picture();
    EXPECT_EQ(CaptureMoments::fileDate(modified, &plain, data(), trust()), expected);

    // The position supplies the offset: 10:00 UTC + 3600 s = 11:00 local.
    ExtendedMetadata paris = picture();
    placeInParis(paris);
    const auto inParis = CaptureMoments::fileDate(modified, &paris, data(), trust());
    EXPECT_EQ(inParis->offset, 3600);
    EXPECT_EQ(inParis->local, utcSeconds("2023-07-01T11:00:00"));
    EXPECT_EQ(inParis->offsetSource, OS::gps);
    EXPECT_EQ(inParis->zone, kParis);

    ExtendedMetadata refused = paris;
    refused.setGpsTrustChoice(QStringLiteral("dontTrust"));
    EXPECT_EQ(CaptureMoments::fileDate(modified, &refused, data(), trust())->offsetSource, OS::notTrusted);
    ExtendedMetadata zero = paris;
    zero.setLatitude(0.0);
    zero.setLongitude(0.0);
    EXPECT_EQ(CaptureMoments::fileDate(modified, &zero, data(), trust())->offsetSource, OS::invalid);

    // Seconds are rounded down, not towards zero: -1500 ms is -1.5 s and becomes -2, where plain
    // integer division would give -1.
    const QDateTime before1970 = QDateTime::fromMSecsSinceEpoch(-1500, QTimeZone::utc());
    EXPECT_EQ(CaptureMoments::fileDate(before1970, nullptr, data(), trust())->utc, -2);
}

TEST_F(CaptureMomentsTest, CacheEmptiesWhenTheDataChangesGeneration)
{
    ExtendedMetadata m = picture("2022:01:01 00:00:00");
    placeInParis(m);
    // Without a usable GPS time the moment rests on the clock, and the position still supplies the
    // zone.
    m.setGpsTimeIncluded(false);
    const auto first = CaptureMoments::of(&m, data(), trust());
    // Taken after the first look-up, since earlier tests may have left entries. Asking again with
    // equal inputs adds none, and a change of subseconds alone adds one.
    const std::size_t count = CaptureMoments::cachedCount();
    EXPECT_EQ(CaptureMoments::of(&m, data(), trust()), first);
    EXPECT_EQ(CaptureMoments::cachedCount(), count);
    m.setCaptureSubseconds(QStringLiteral("1"));
    CaptureMoments::of(&m, data(), trust());
    EXPECT_EQ(CaptureMoments::cachedCount(), count + 1);

    // A new map in use: the next look-up starts afresh, and stored zones of the
    // old map are looked up again.
    const auto map = TimeZoneMap::fromData(test::mapBytes({ { kKolkata, 48.85, 2.35 } }));
    ASSERT_TRUE(map);
    const std::int64_t generation = data().generation();
    data().use(map,
        TimeZoneData::MapInfo { QStringLiteral("2024b"), QStringLiteral("2024-05-01"),
            QStringLiteral("2024-05-02"), TimeZoneData::MapSource::downloaded });
    EXPECT_EQ(data().generation(), generation + 1);
    // The record now holds the old map's answer under the old map's name. As 2024b is in use, that
    // answer is passed over and the position gives Kolkata, at 19800 s or +05:30.
    m.setLocationZone(kParis);
    m.setLocationZoneMap(QStringLiteral("2024a"));
    const auto moved = CaptureMoments::of(&m, data(), trust());
    // One entry means the older ones were dropped before the new moment was stored.
    EXPECT_EQ(CaptureMoments::cachedCount(), 1u);
    EXPECT_EQ(moved->zone, kKolkata);
    EXPECT_EQ(moved->offset, 19800);
}

TEST_F(CaptureMomentsTest, CacheStartsAfreshPastItsLimit)
{
    ExtendedMetadata m = picture();
    // Fill the cache up to its limit with distinct inputs.
    while (CaptureMoments::cachedCount() < CaptureMoments::kMaxCached + 1) {
        m.setCaptureSubseconds(QString::number(CaptureMoments::cachedCount()));
        CaptureMoments::of(&m, data(), trust());
    }
    EXPECT_EQ(CaptureMoments::cachedCount(), CaptureMoments::kMaxCached + 1);
    // Not a number, so it can't equal any input from the loop.
    m.setCaptureSubseconds(QStringLiteral("x"));
    CaptureMoments::of(&m, data(), trust());
    EXPECT_EQ(CaptureMoments::cachedCount(), 1u);
}

TEST_F(CaptureMomentsTest, ResolvedMomentsEqualCachedOnesAndStayOutOfTheCache)
{
    ExtendedMetadata placed = picture("2022:03:04 05:06:07");
    placeInParis(placed);
    ExtendedMetadata offset = picture("2021:12:31 23:59:59");
    offset.setCaptureOffset(QStringLiteral("+05:30"));
    offset.setCaptureSubseconds(QStringLiteral("25"));
    ExtendedMetadata noClock;
    // The three records cover a position, a recorded offset and no date at all; for the last, both
    // ways must give no moment.
    for (const ExtendedMetadata* m : { &placed, &offset, &noClock }) {
        EXPECT_EQ(CaptureMoments::resolved(m, data(), trust()), CaptureMoments::of(m, data(), trust()));
    }
    EXPECT_FALSE(CaptureMoments::resolved(&noClock, data(), trust()));
    // New inputs: resolving them leaves the cache as it was, and the cache then takes them.
    offset.setCaptureSubseconds(QStringLiteral("5"));
    // The final check for one more entry holds as long as the cache is below its limit, where a
    // new input doesn't empty it. The test above leaves a single entry.
    const std::size_t before = CaptureMoments::cachedCount();
    EXPECT_TRUE(CaptureMoments::resolved(&offset, data(), trust()));
    EXPECT_EQ(CaptureMoments::cachedCount(), before);
    CaptureMoments::of(&offset, data(), trust());
    EXPECT_EQ(CaptureMoments::cachedCount(), before + 1);
}

TEST(CaptureMomentsServicesTest, InstalledForTheLibrary)
{
    const LibraryServices services = CaptureMoments::libraryServices();
    ASSERT_TRUE(services.captureMoment);
    ASSERT_TRUE(services.captureMomentOnce);
    ASSERT_TRUE(services.captureMomentsVersion);
    ASSERT_TRUE(services.timeSourceText);
    // The version follows the GPS trust.
    const std::uint64_t version = services.captureMomentsVersion();
    // The made-up device carries the test's name because the shared store serves the whole
    // process, and no other test's device should be touched.
    const QString device = QStringLiteral("Maker|Model|CaptureMomentsServicesTest");
    GPSTrust::shared().set(device, false);
    EXPECT_NE(services.captureMomentsVersion(), version);
    // Trusts the device again, so that later tests in the process don't find it refused.
    GPSTrust::shared().set(device, true);
    // Records without dates answer at once, without the time-zone data.
    ExtendedMetadata converted;
    converted.setCaptureSource(CaptureMoments::kConvertedFileSource);
    EXPECT_EQ(services.captureMoment(&converted), std::nullopt);
    EXPECT_EQ(services.captureMoment(nullptr), std::nullopt);
    EXPECT_EQ(
        services.timeSourceText(&converted), QStringLiteral("Replaced by export time (converted file)"));
}

} // namespace
} // namespace vt
