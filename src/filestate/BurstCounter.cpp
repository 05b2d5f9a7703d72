/*
 * Keeps recent batches in a list, dropping those three or more seconds old before summing the
 * remaining counts.
 */
#include "filestate/BurstCounter.h"

namespace vt {

bool BurstCounter::add(qint64 count, double now)
{
    recent.removeIf([now](const Count& entry) { return now - entry.at >= kWindowSeconds; });
    recent.append(Count { now, count });
    qint64 sum = 0;
    for (const Count& entry : std::as_const(recent))
        sum += entry.count;
    return sum > kLimit;
}

} // namespace vt
