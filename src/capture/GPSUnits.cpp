/*
 * Converts GPS speeds and altitudes to the display unit and formats them as text. Speeds pass
 * through km/h: kmh() brings a recorded value there, and speedText() converts from there to the
 * chosen unit. The overloads without a unit look it up in the preferences and hand over to the one
 * that takes it.
 */
#include "capture/GPSUnits.h"

#include "platform/UserDefaults.h"

#include <cmath>

namespace vt::GPSUnits {

namespace {

QString assumedText(bool assumed)
{
    return assumed ? QStringLiteral(" (assumed)") : QString();
}

} // namespace

double kmh(double speed, const std::optional<QString>& speedRef)
{
    // The match is exact, so a lower-case "m" or a missing reference leaves the number unchanged.
    // A speed of 10 with "N" gives 18.52.
    if (speedRef == QStringLiteral("M"))
        return speed * 1.609344;
    if (speedRef == QStringLiteral("N"))
        return speed * 1.852;
    return speed;
}

QString label(GPSSpeedDisplayUnit unit)
{
    switch (unit) {
    case GPSSpeedDisplayUnit::kmh:
        return QStringLiteral("km/h");
    case GPSSpeedDisplayUnit::mph:
        return QStringLiteral("mph");
    case GPSSpeedDisplayUnit::knots:
        return QStringLiteral("kts");
    case GPSSpeedDisplayUnit::ms:
        return QStringLiteral("m/s");
    case GPSSpeedDisplayUnit::ftmin:
        return QStringLiteral("ft/min");
    }
    return {};
}

QString speedText(double kmh, bool assumed, GPSSpeedDisplayUnit unit)
{
    double value = kmh;
    switch (unit) {
    case GPSSpeedDisplayUnit::kmh:
        break;
    case GPSSpeedDisplayUnit::mph:
        value = kmh / 1.609344;
        break;
    case GPSSpeedDisplayUnit::knots:
        value = kmh / 1.852;
        break;
    case GPSSpeedDisplayUnit::ms:
        value = kmh / 3.6;
        break;
    case GPSSpeedDisplayUnit::ftmin:
        // One km/h is 1000 m in 60 minutes, divided by 0.3048 m per foot. So 3.6 km/h, or 1 m/s,
        // gives about 196.85 ft/min.
        value = kmh * 54.680664916885384;
        break;
    }
    // Rounds to hundredths, and %g then drops trailing zeros: 100 km/h shows as "62.14 mph", 50
    // km/h as "50 km/h". As %g keeps six significant digits, 12345.67 shows as 12345.7.
    const double rounded = std::round(value * 100) / 100;
    return QString::asprintf("%g ", rounded) + label(unit) + assumedText(assumed);
}

QString speedText(double kmh, bool assumed, const UserDefaults& defaults)
{
    return speedText(kmh, assumed, UnitsPrefs::speed(defaults));
}

QString speedText(double kmh, bool assumed)
{
    return speedText(kmh, assumed, UnitsPrefs::speed());
}

QString altitudeText(double metres, bool assumed, GPSAltitudeDisplayUnit unit)
{
    // Feet are shown whole and metres with one decimal: 100 m reads "328 ft" or "100.0 m".
    if (unit == GPSAltitudeDisplayUnit::feet)
        return QString::asprintf("%.0f ft", metres * 3.280839895) + assumedText(assumed);
    return QString::asprintf("%.1f m", metres) + assumedText(assumed);
}

QString altitudeText(double metres, bool assumed, const UserDefaults& defaults)
{
    return altitudeText(metres, assumed, UnitsPrefs::altitude(defaults));
}

QString altitudeText(double metres, bool assumed)
{
    return altitudeText(metres, assumed, UnitsPrefs::altitude());
}

QString directionText(double degrees, const std::optional<QString>& ref)
{
    // A missing reference is shown as T and marked, so 12.34 without one reads "12.3° T
    // (assumed)".
    return QString::asprintf("%.1f", degrees) + QChar(0x00B0) + QLatin1Char(' ')
        + ref.value_or(QStringLiteral("T")) + assumedText(!ref);
}

} // namespace vt::GPSUnits
