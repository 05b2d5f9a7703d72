#pragma once

namespace vt {

// Seconds on a clock that never goes back, counted from the first time it is
// asked in this process: for intervals, never for dates.
namespace SteadySeconds {

double now();

} // namespace SteadySeconds
} // namespace vt
