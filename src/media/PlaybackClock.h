#pragma once

#include <QString>

namespace vt {

// Times of a player's control bar.
namespace PlaybackClock {

// "m:ss" below an hour, else "h:mm:ss", of the whole seconds not above the
// value; the placeholder for a negative, infinite or unknown time (also for
// one too large to count).
QString text(double seconds);
// "<position> / <duration>".
QString pair(double position, double duration);

} // namespace PlaybackClock
} // namespace vt
