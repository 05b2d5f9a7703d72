#pragma once

#include <QString>

#include <optional>

namespace vt {

class UserDefaults;

enum class GPSSpeedDisplayUnit { kmh, mph, knots, ms, ftmin };
enum class GPSAltitudeDisplayUnit { metres, feet };
enum class DistanceDisplayUnit { metric, imperial, nautical };

// Stored raw values; exact match back, anything else gives none.
QString rawValue(GPSSpeedDisplayUnit unit);
QString rawValue(GPSAltitudeDisplayUnit unit);
QString rawValue(DistanceDisplayUnit unit);
std::optional<GPSSpeedDisplayUnit> speedUnit(const QString& rawValue);
std::optional<GPSAltitudeDisplayUnit> altitudeUnit(const QString& rawValue);
std::optional<DistanceDisplayUnit> distanceUnit(const QString& rawValue);

// The units a region's measurement system stands for.
struct RegionUnits {
    DistanceDisplayUnit distance = DistanceDisplayUnit::metric;
    GPSAltitudeDisplayUnit altitude = GPSAltitudeDisplayUnit::metres;
    GPSSpeedDisplayUnit speed = GPSSpeedDisplayUnit::kmh;
    bool operator==(const RegionUnits&) const = default;

    // "U.S.", "U.K." or anything else (metric).
    static RegionUnits forMeasurementSystem(const std::optional<QString>& system);
    // Follows the current locale, read anew on every call.
    static RegionUnits current();
    // The measurement-system name of the current locale.
    static QString currentMeasurementSystem();
};

// The chosen display units. Nothing is registered: an absent or unknown stored
// text follows the region, and is left as stored.
namespace UnitsPrefs {

inline const QString kSpeedKey = QStringLiteral("VT.units.speed");
inline const QString kAltitudeKey = QStringLiteral("VT.units.altitude");
inline const QString kDistanceKey = QStringLiteral("VT.units.distance");
inline const QString kChanged = QStringLiteral("VTUnitsPrefsChanged");

GPSSpeedDisplayUnit speed(const UserDefaults& defaults);
GPSAltitudeDisplayUnit altitude(const UserDefaults& defaults);
DistanceDisplayUnit distance(const UserDefaults& defaults);
GPSSpeedDisplayUnit speed(); // the shared defaults
GPSAltitudeDisplayUnit altitude();
DistanceDisplayUnit distance();

// Each writes the raw value and then posts kChanged.
void setSpeed(GPSSpeedDisplayUnit unit, UserDefaults& defaults);
void setAltitude(GPSAltitudeDisplayUnit unit, UserDefaults& defaults);
void setDistance(DistanceDisplayUnit unit, UserDefaults& defaults);
void setSpeed(GPSSpeedDisplayUnit unit);
void setAltitude(GPSAltitudeDisplayUnit unit);
void setDistance(DistanceDisplayUnit unit);

} // namespace UnitsPrefs
} // namespace vt
