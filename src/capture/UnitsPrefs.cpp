/*
 * Converts the three display-unit settings to and from their stored text, and supplies the units
 * of the current locale where no usable text is stored. The getters go through the read template,
 * which parses the stored string and otherwise asks RegionUnits. The setters go through write,
 * which stores the text and then announces the change. Nothing is cached here, so a getter
 * reflects the defaults and the locale as they are at the call.
 */
#include "capture/UnitsPrefs.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QLocale>

namespace vt {

// These texts are what is kept in the defaults, so changing one makes choices already stored under
// it unreadable, and they fall back to the region. They need not match the enumerator: knots is
// stored as "kn".
QString rawValue(GPSSpeedDisplayUnit unit)
{
    switch (unit) {
    case GPSSpeedDisplayUnit::kmh:
        return QStringLiteral("kmh");
    case GPSSpeedDisplayUnit::mph:
        return QStringLiteral("mph");
    case GPSSpeedDisplayUnit::knots:
        return QStringLiteral("kn");
    case GPSSpeedDisplayUnit::ms:
        return QStringLiteral("ms");
    case GPSSpeedDisplayUnit::ftmin:
        return QStringLiteral("ftmin");
    }
    return {};
}

QString rawValue(GPSAltitudeDisplayUnit unit)
{
    return unit == GPSAltitudeDisplayUnit::feet ? QStringLiteral("ft") : QStringLiteral("m");
}

QString rawValue(DistanceDisplayUnit unit)
{
    switch (unit) {
    case DistanceDisplayUnit::metric:
        return QStringLiteral("km");
    case DistanceDisplayUnit::imperial:
        return QStringLiteral("mi");
    case DistanceDisplayUnit::nautical:
        return QStringLiteral("nmi");
    }
    return {};
}

// Inverts rawValue by trying the listed units, so the texts are spelled in one place only. A new
// enumerator must join this list too, or its stored text would never be read back. The match is
// case-sensitive: "kn" gives knots, "KN" gives none.
std::optional<GPSSpeedDisplayUnit> speedUnit(const QString& raw)
{
    for (auto unit : { GPSSpeedDisplayUnit::kmh, GPSSpeedDisplayUnit::mph, GPSSpeedDisplayUnit::knots,
             GPSSpeedDisplayUnit::ms, GPSSpeedDisplayUnit::ftmin })
        if (rawValue(unit) == raw)
            return unit;
    return std::nullopt;
}

std::optional<GPSAltitudeDisplayUnit> altitudeUnit(const QString& raw)
{
    for (auto unit : { GPSAltitudeDisplayUnit::metres, GPSAltitudeDisplayUnit::feet })
        if (rawValue(unit) == raw)
            return unit;
    return std::nullopt;
}

std::optional<DistanceDisplayUnit> distanceUnit(const QString& raw)
{
    for (auto unit :
        { DistanceDisplayUnit::metric, DistanceDisplayUnit::imperial, DistanceDisplayUnit::nautical })
        if (rawValue(unit) == raw)
            return unit;
    return std::nullopt;
}

RegionUnits RegionUnits::forMeasurementSystem(const std::optional<QString>& system)
{
    // An absent system compares unequal to both names and so ends at the metric defaults.
    if (system == QStringLiteral("U.S."))
        return { DistanceDisplayUnit::imperial, GPSAltitudeDisplayUnit::feet, GPSSpeedDisplayUnit::mph };
    // Differs from the U.S. set only in altitude: miles and mph, but metres.
    if (system == QStringLiteral("U.K."))
        return { DistanceDisplayUnit::imperial, GPSAltitudeDisplayUnit::metres, GPSSpeedDisplayUnit::mph };
    return {};
}

QString RegionUnits::currentMeasurementSystem()
{
    switch (QLocale().measurementSystem()) {
    case QLocale::ImperialUSSystem:
        return QStringLiteral("U.S.");
    case QLocale::ImperialUKSystem:
        return QStringLiteral("U.K.");
    case QLocale::MetricSystem:
        break;
    }
    return QStringLiteral("Metric");
}

RegionUnits RegionUnits::current()
{
    return forMeasurementSystem(currentMeasurementSystem());
}

namespace UnitsPrefs {

namespace {

template <typename Unit>
Unit read(const UserDefaults& defaults, const QString& key, std::optional<Unit> (*parse)(const QString&),
    Unit RegionUnits::*regional)
{
    // A value that is not a string and a string that parse rejects both fall through to the
    // region; only the one member that `regional` points at is taken from it.
    if (const auto stored = defaults.object(key); stored.isString())
        if (const auto unit = parse(stored.toString()))
            return *unit;
    return RegionUnits::current().*regional;
}

void write(UserDefaults& defaults, const QString& key, const QString& raw)
{
    // Stored before posting, so an observer that reads the setting back gets the new unit. The
    // post happens even if the same unit is set again, and it does not say which of the three
    // changed.
    defaults.set(key, PlistValue(raw));
    NotificationCenter::shared().post(kChanged);
}

} // namespace

GPSSpeedDisplayUnit speed(const UserDefaults& defaults)
{
    return read(defaults, kSpeedKey, &speedUnit, &RegionUnits::speed);
}

GPSAltitudeDisplayUnit altitude(const UserDefaults& defaults)
{
    return read(defaults, kAltitudeKey, &altitudeUnit, &RegionUnits::altitude);
}

DistanceDisplayUnit distance(const UserDefaults& defaults)
{
    return read(defaults, kDistanceKey, &distanceUnit, &RegionUnits::distance);
}

GPSSpeedDisplayUnit speed()
{
    return speed(UserDefaults::shared());
}
GPSAltitudeDisplayUnit altitude()
{
    return altitude(UserDefaults::shared());
}
DistanceDisplayUnit distance()
{
    return distance(UserDefaults::shared());
}

void setSpeed(GPSSpeedDisplayUnit unit, UserDefaults& defaults)
{
    write(defaults, kSpeedKey, rawValue(unit));
}
void setAltitude(GPSAltitudeDisplayUnit unit, UserDefaults& defaults)
{
    write(defaults, kAltitudeKey, rawValue(unit));
}
void setDistance(DistanceDisplayUnit unit, UserDefaults& defaults)
{
    write(defaults, kDistanceKey, rawValue(unit));
}
void setSpeed(GPSSpeedDisplayUnit unit)
{
    setSpeed(unit, UserDefaults::shared());
}
void setAltitude(GPSAltitudeDisplayUnit unit)
{
    setAltitude(unit, UserDefaults::shared());
}
void setDistance(DistanceDisplayUnit unit)
{
    setDistance(unit, UserDefaults::shared());
}

} // namespace UnitsPrefs
} // namespace vt
