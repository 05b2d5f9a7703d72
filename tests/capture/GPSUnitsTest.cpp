/*
 * Checks which units speeds, altitudes and distances are shown in, and the texts made from them.
 * UnitsPrefs takes a stored choice from the defaults and falls back to the region of the default
 * locale. GPSUnits and DistanceText then convert recorded values, round them and add the unit. The
 * default locale is shared by the whole process, so tests that depend on the region hold a
 * ScopedLocale while they ask.
 */
#include "capture/GPSUnits.h"
#include "capture/DistanceText.h"
#include "capture/UnitsPrefs.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Sets the region for one test and puts the old one back.
class ScopedLocale {
public:
    // The old locale is copied in the initializer list, before the body replaces the default. Only
    // the territory varies. The language stays English, so number formats and texts do not shift
    // with the language of the machine.
    explicit ScopedLocale(QLocale::Territory territory)
        : m_old(QLocale())
    {
        QLocale::setDefault(QLocale(QLocale::English, territory));
    }
    // Runs on every way out of the scope, so a test that stops at a fatal assertion does not leave
    // its region to the next one.
    ~ScopedLocale() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

class UnitsPrefsTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("Defaults.json")) };
};

TEST_F(UnitsPrefsTest, WithoutAChoiceTheRegionDecides)
{
    struct Case {
        QLocale::Territory territory;
        GPSSpeedDisplayUnit speed;
        GPSAltitudeDisplayUnit altitude;
        DistanceDisplayUnit distance;
    };
    // The United Kingdom row shows why the three units are decided one by one: miles for speed and
    // distance, but metres for altitude.
    const Case cases[] = {
        { QLocale::UnitedStates, GPSSpeedDisplayUnit::mph, GPSAltitudeDisplayUnit::feet,
            DistanceDisplayUnit::imperial },
        { QLocale::UnitedKingdom, GPSSpeedDisplayUnit::mph, GPSAltitudeDisplayUnit::metres,
            DistanceDisplayUnit::imperial },
        { QLocale::Germany, GPSSpeedDisplayUnit::kmh, GPSAltitudeDisplayUnit::metres,
            DistanceDisplayUnit::metric },
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each region is undone before the next is set.
        ScopedLocale locale(c.territory);
        EXPECT_EQ(UnitsPrefs::speed(defaults), c.speed) << c.territory;
        EXPECT_EQ(UnitsPrefs::altitude(defaults), c.altitude) << c.territory;
        EXPECT_EQ(UnitsPrefs::distance(defaults), c.distance) << c.territory;
    }
    // An unknown measurement system and "Metric" both give the default values of RegionUnits.
    EXPECT_EQ(RegionUnits::forMeasurementSystem(std::nullopt), RegionUnits {});
    EXPECT_EQ(RegionUnits::forMeasurementSystem(QStringLiteral("Metric")), RegionUnits {});
}

TEST_F(UnitsPrefsTest, StoredChoiceWinsAndAnUnknownTextStaysAsStored)
{
    // In this region the fallback is mph, feet and imperial, so none of the choices stored below
    // could come from the region by accident.
    ScopedLocale locale(QLocale::UnitedStates);
    int posts = 0;
    // The callback refers to the local counter, so the observer must be removed before the test
    // returns.
    const auto token = NotificationCenter::shared().observe(
        UnitsPrefs::kChanged, nullptr, [&](const Notification&) { ++posts; });

    UnitsPrefs::setSpeed(GPSSpeedDisplayUnit::knots, defaults);
    EXPECT_EQ(defaults.string(UnitsPrefs::kSpeedKey), QStringLiteral("kn"));
    EXPECT_EQ(UnitsPrefs::speed(defaults), GPSSpeedDisplayUnit::knots);
    UnitsPrefs::setAltitude(GPSAltitudeDisplayUnit::metres, defaults);
    UnitsPrefs::setDistance(DistanceDisplayUnit::nautical, defaults);
    EXPECT_EQ(defaults.string(UnitsPrefs::kAltitudeKey), QStringLiteral("m"));
    EXPECT_EQ(defaults.string(UnitsPrefs::kDistanceKey), QStringLiteral("nmi"));
    EXPECT_EQ(UnitsPrefs::altitude(defaults), GPSAltitudeDisplayUnit::metres);
    EXPECT_EQ(UnitsPrefs::distance(defaults), DistanceDisplayUnit::nautical);
    // One post for each of the three setters.
    EXPECT_EQ(posts, 3);

    // Written past the setter, as a foreign value would be. KMH matches no unit because case
    // counts, so the region decides and gives mph, while reading must leave the stored text as it
    // is.
    defaults.set(UnitsPrefs::kSpeedKey, PlistValue(QStringLiteral("KMH")));
    EXPECT_EQ(UnitsPrefs::speed(defaults), GPSSpeedDisplayUnit::mph);
    EXPECT_EQ(defaults.string(UnitsPrefs::kSpeedKey), QStringLiteral("KMH"));
    NotificationCenter::shared().removeObserver(token);
}

TEST(GPSUnitsTest, RawValuesMatchExactly)
{
    EXPECT_EQ(speedUnit(QStringLiteral("ftmin")), GPSSpeedDisplayUnit::ftmin);
    // The stored text for knots is "kn", so the name of the unit is not accepted in its place.
    EXPECT_EQ(speedUnit(QStringLiteral("knots")), std::nullopt);
    EXPECT_EQ(altitudeUnit(QStringLiteral("ft")), GPSAltitudeDisplayUnit::feet);
    EXPECT_EQ(distanceUnit(QStringLiteral("mi")), DistanceDisplayUnit::imperial);
    EXPECT_EQ(distanceUnit(QStringLiteral("Mi")), std::nullopt);
}

TEST(GPSUnitsTest, RecordedSpeedsInKmh)
{
    // The letters are the EXIF speed references: N for knots, M for miles per hour, K for km/h.
    // Ten knots are 10 x 1.852 = 18.52 km/h. A missing reference or an unknown one, such as the
    // small m, leaves the number unchanged as km/h.
    EXPECT_DOUBLE_EQ(GPSUnits::kmh(10, QStringLiteral("N")), 18.52);
    EXPECT_DOUBLE_EQ(GPSUnits::kmh(10, QStringLiteral("M")), 16.09344);
    EXPECT_DOUBLE_EQ(GPSUnits::kmh(10, QStringLiteral("K")), 10);
    EXPECT_DOUBLE_EQ(GPSUnits::kmh(10, std::nullopt), 10);
    EXPECT_DOUBLE_EQ(GPSUnits::kmh(10, QStringLiteral("m")), 10);
}

TEST(GPSUnitsTest, Texts)
{
    using U = GPSSpeedDisplayUnit;
    // Speeds come in as km/h and are rounded to two decimals, with zeros at the end dropped: 100 /
    // 1.609344 = 62.137 becomes 62.14, and 0.004 becomes a plain 0.
    EXPECT_EQ(GPSUnits::speedText(100, false, U::mph), QStringLiteral("62.14 mph"));
    EXPECT_EQ(GPSUnits::speedText(0.004, false, U::kmh), QStringLiteral("0 km/h"));
    EXPECT_EQ(GPSUnits::speedText(18.52, true, U::knots), QStringLiteral("10 kts (assumed)"));
    EXPECT_EQ(GPSUnits::speedText(36, false, U::ms), QStringLiteral("10 m/s"));
    // 1 km/h is 1000 / 0.3048 / 60 = 54.68 feet per minute.
    EXPECT_EQ(GPSUnits::speedText(1, false, U::ftmin), QStringLiteral("54.68 ft/min"));
    // Feet are rounded to whole numbers, 1000 / 0.3048 = 3280.8 giving 3281. Metres keep one
    // decimal even when it is zero, as in 12.0.
    EXPECT_EQ(GPSUnits::altitudeText(1000, false, GPSAltitudeDisplayUnit::feet), QStringLiteral("3281 ft"));
    EXPECT_EQ(
        GPSUnits::altitudeText(12.345, false, GPSAltitudeDisplayUnit::metres), QStringLiteral("12.3 m"));
    EXPECT_EQ(
        GPSUnits::altitudeText(12, true, GPSAltitudeDisplayUnit::metres), QStringLiteral("12.0 m (assumed)"));
    EXPECT_EQ(GPSUnits::directionText(90, QStringLiteral("M")), QStringLiteral("90.0\u00B0 M"));
    // Without a reference the direction is taken as true north, and the text says that this was
    // assumed.
    EXPECT_EQ(GPSUnits::directionText(90, std::nullopt), QStringLiteral("90.0\u00B0 T (assumed)"));
}

TEST(GPSUnitsTest, TextsFollowTheStoredUnits)
{
    test::TempFolder folder;
    UserDefaults defaults(folder.file(QStringLiteral("Defaults.json")));
    // Both units are stored, so the region of the machine cannot change the texts.
    UnitsPrefs::setSpeed(GPSSpeedDisplayUnit::mph, defaults);
    UnitsPrefs::setAltitude(GPSAltitudeDisplayUnit::feet, defaults);
    EXPECT_EQ(GPSUnits::speedText(100, false, defaults), QStringLiteral("62.14 mph"));
    EXPECT_EQ(GPSUnits::altitudeText(1000, false, defaults), QStringLiteral("3281 ft"));
}

TEST(DistanceTextTest, NiceFloor)
{
    // Rounds down to a round step times a power of ten: 9.99 falls to 7.5 and 4999 to 3 x 1000. A
    // value that is already a step, such as 0.15 or 0.3, must come back as itself and not as the
    // step below. Zero, negative, infinite and undefined input gives 0.
    const std::pair<double, double> cases[] = {
        { 0.3, 0.3 },
        { 9.99, 7.5 },
        { 1, 1 },
        { 0, 0 },
        { -4, 0 },
        { 1.49, 1 },
        { 2.9, 2 },
        { 4999, 3000 },
        { 0.15, 0.15 },
        { std::numeric_limits<double>::infinity(), 0 },
        { std::nan(""), 0 },
    };
    for (const auto& [x, expected] : cases)
        EXPECT_DOUBLE_EQ(DistanceText::niceFloor(x), expected) << x;
}

TEST(DistanceTextTest, NiceSegments)
{
    // The region also fixes the thousands separator that the label "3,000 ft" expects.
    ScopedLocale locale(QLocale::UnitedStates);
    using D = DistanceDisplayUnit;
    EXPECT_EQ(
        DistanceText::niceSegment(950, D::metric), (DistanceText::Segment { 750, QStringLiteral("750 m") }));
    EXPECT_EQ(
        DistanceText::niceSegment(3500, D::metric), (DistanceText::Segment { 3000, QStringLiteral("3 km") }));
    // 2000 m are 1.24 miles, rounded down to 1 mile. The segment carries the exact length of its
    // label, 1609.344 m, so a bar drawn from it agrees with the text.
    EXPECT_EQ(DistanceText::niceSegment(2000, D::imperial),
        (DistanceText::Segment { 1609.344, QStringLiteral("1 mi") }));
    // 1000 m are about 0.54 nautical miles, less than one, so the label changes to feet: 3280.8 ft
    // rounds down to 3000, and 3000 x 0.3048 = 914.4 m.
    const auto nautical = DistanceText::niceSegment(1000, D::nautical);
    EXPECT_DOUBLE_EQ(nautical.metres, 914.4);
    EXPECT_EQ(nautical.label, QStringLiteral("3,000 ft"));
    // Without a usable length the segment is 0 with an empty label.
    EXPECT_EQ(DistanceText::niceSegment(0, D::metric), (DistanceText::Segment { 0, QString() }));
    EXPECT_EQ(DistanceText::niceSegment(std::nan(""), D::metric), (DistanceText::Segment { 0, QString() }));
}

} // namespace
} // namespace vt
