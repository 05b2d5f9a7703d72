/*
 * Checks two readings taken from small text files: a thermal state from 0 to 3 out of a folder of
 * zones, and whether a power saving mode is on, out of a profile file and a state file. The tests
 * write such files into temporary folders and pass their paths, so the results do not depend on
 * the machine.
 */
#include "platform/ThermalReadings.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Lays out a zone as Linux does under sysfs: "temp" and numbered pairs of trip point type and
// temperature, each value on a line of its own. Temperatures are in thousandths of a degree
// Celsius, so 85000 is 85 degrees.
void writeZone(
    const test::TempFolder& root, const QString& zone, int temp, const QList<QPair<QString, int>>& trips)
{
    QDir().mkpath(root.file(zone));
    root.write(zone + QStringLiteral("/temp"), QByteArray::number(temp) + '\n');
    for (int i = 0; i < trips.size(); ++i) {
        root.write(zone + QStringLiteral("/trip_point_%1_type").arg(i), trips[i].first.toLatin1() + '\n');
        root.write(
            zone + QStringLiteral("/trip_point_%1_temp").arg(i), QByteArray::number(trips[i].second) + '\n');
    }
}

TEST(ThermalReadingsTest, HighestTripPointReachedInAnyZone)
{
    const QList<QPair<QString, int>> trips { { "active", 50000 }, { "passive", 85000 }, { "hot", 95000 },
        { "critical", 105000 } };
    const struct {
        int temp;
        int state;
    } cases[] = { { 40000, 0 }, { 50000, 1 }, { 84999, 1 }, { 85000, 2 }, { 95000, 3 }, { 110000, 3 } };
    // A trip point counts from its exact value on: 84999 is still state 1, 85000 is state 2.
    // Beyond "critical" the state stays at 3, the same as for "hot".
    for (const auto& c : cases) {
        test::TempFolder root;
        writeZone(root, QStringLiteral("thermal_zone0"), c.temp, trips);
        // A second zone that reaches no trip point: its 0 must not replace the state of the warmer
        // one.
        writeZone(root, QStringLiteral("thermal_zone1"), 30000, trips);
        EXPECT_EQ(ThermalReadings::thermalState(root.path()), c.state) << c.temp;
    }

    test::TempFolder none;
    EXPECT_EQ(ThermalReadings::thermalState(none.path()), 0);
    test::TempFolder unset; // zero trip temperatures are unset, not reached
    // At 20000 the zone is above 0, so a bare comparison would report the critical point as
    // reached.
    writeZone(unset, QStringLiteral("thermal_zone0"), 20000, { { "critical", 0 } });
    EXPECT_EQ(ThermalReadings::thermalState(unset.path()), 0);
    EXPECT_EQ(ThermalReadings::thermalState(QStringLiteral("/nonexistent/thermal")), 0);
}

TEST(ThermalReadingsTest, PowerSaverFromTheDaemonOrThePlatformProfile)
{
    test::TempFolder root;
    const QString profile = root.file(QStringLiteral("platform_profile"));
    const QString state = root.file(QStringLiteral("state.ini"));
    // Neither file exists yet, which reads as not saving power.
    EXPECT_FALSE(ThermalReadings::lowPowerMode(profile, state));
    root.write(QStringLiteral("platform_profile"), "balanced\n");
    EXPECT_FALSE(ThermalReadings::lowPowerMode(profile, state));
    root.write(QStringLiteral("platform_profile"), "low-power\n");
    EXPECT_TRUE(ThermalReadings::lowPowerMode(profile, state));
    root.write(QStringLiteral("platform_profile"), "balanced\n");
    // One source is enough: the profile says "balanced" and the state file alone turns the mode
    // on.
    root.write(QStringLiteral("state.ini"), "[State]\nDriver=placeholder\nProfile=power-saver\n");
    EXPECT_TRUE(ThermalReadings::lowPowerMode(profile, state));
    // The same paths give false again, so an earlier answer must not be held over.
    root.write(QStringLiteral("state.ini"), "[State]\nProfile=performance\n");
    EXPECT_FALSE(ThermalReadings::lowPowerMode(profile, state));
}

} // namespace
} // namespace vt
