#pragma once

#include <QDateTime>

#include <optional>

namespace vt {

class UserDefaults;

// The per-catalog "do not show again" box of the unread-details alert: it
// holds from when it was ticked until the next Reset Warnings.
namespace UnreadDetailsOff {

inline constexpr const char* resetAtKey = "UnreadDetailsAlertResetAt";

// When Reset Warnings last ran; none when never.
std::optional<QDateTime> resetAt(const UserDefaults& defaults);

// Whether the box still holds: ticked, and later than any reset.
bool isSuppressed(const std::optional<QDateTime>& offAt, const std::optional<QDateTime>& resetAt);

} // namespace UnreadDetailsOff
} // namespace vt
