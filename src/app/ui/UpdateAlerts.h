#pragma once

namespace vt::UpdateAlerts {

// Starts the update checker with the application's presenter: each of its
// alerts shows over the front window.
void start();

} // namespace vt::UpdateAlerts
