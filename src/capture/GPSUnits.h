#pragma once

#include "capture/UnitsPrefs.h"

#include <QString>

#include <optional>

namespace vt {

class UserDefaults;

// Texts of GPS speeds, altitudes and directions in the chosen units.
namespace GPSUnits {

// A recorded speed in km/h: "M" miles per hour, "N" knots; anything else as is.
double kmh(double speed, const std::optional<QString>& speedRef);

// The label of a speed unit ("km/h", "mph", "kts", "m/s", "ft/min").
QString label(GPSSpeedDisplayUnit unit);

// `assumed`: the file did not state the value's reference.
QString speedText(double kmh, bool assumed, GPSSpeedDisplayUnit unit);
QString speedText(double kmh, bool assumed, const UserDefaults& defaults);
QString speedText(double kmh, bool assumed); // the shared defaults
QString altitudeText(double metres, bool assumed, GPSAltitudeDisplayUnit unit);
QString altitudeText(double metres, bool assumed, const UserDefaults& defaults);
QString altitudeText(double metres, bool assumed);
QString directionText(double degrees, const std::optional<QString>& ref);

} // namespace GPSUnits
} // namespace vt
