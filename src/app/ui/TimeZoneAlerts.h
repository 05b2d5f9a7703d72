#pragma once

namespace vt::TimeZoneAlerts {

// Starts the daily time-zone checks with the application's alert presenter:
// each alert due is shown modally with its "Do not show this message again" box.
void start();

} // namespace vt::TimeZoneAlerts
