#pragma once

#include <QString>

namespace vt {

// What the system says about heat and power saving, read from sysfs and the
// power-profile daemon's state. Nothing here waits: every read is a small file.
namespace ThermalReadings {

// The thermal state on the scale nominal 0, fair 1, serious 2, critical 3: the
// highest trip point reached by any thermal zone. An active trip (fans) is fair,
// a passive one (the processor slows down) serious, a hot or critical one
// critical. No zones, or none with trip points, is nominal.
int thermalState(const QString& root = QStringLiteral("/sys/class/thermal"));

// Whether power saving is chosen: the power-profile daemon's profile
// "power-saver", or the firmware's platform profile "low-power".
bool lowPowerMode(const QString& platformProfile = QStringLiteral("/sys/firmware/acpi/platform_profile"),
    const QString& profileDaemonState = QStringLiteral("/var/lib/power-profiles-daemon/state.ini"));

} // namespace ThermalReadings
} // namespace vt
