#pragma once

#include "timezones/TimeZoneChecks.h"

namespace vt::TimeZoneAlerts {

// The application's hooks of the daily time-zone checks: each alert due is
// shown modally with its "Do not show this message again" box.
TimeZoneChecks::Hooks hooks();

} // namespace vt::TimeZoneAlerts
