/*
 * Compares the time a box was ticked with the time of the last reset.
 */
#include "library/UnreadDetailsOff.h"

#include "platform/UserDefaults.h"

namespace vt::UnreadDetailsOff {

std::optional<QDateTime> resetAt(const UserDefaults& defaults)
{
    const auto date = defaults.date(QString::fromLatin1(resetAtKey));
    if (!date)
        return std::nullopt;
    return date->toDateTime();
}

bool isSuppressed(const std::optional<QDateTime>& offAt, const std::optional<QDateTime>& reset)
{
    // The comparison is strict: a tick at the very moment of the reset no longer holds.
    return offAt && (!reset || *offAt > *reset);
}

} // namespace vt::UnreadDetailsOff
