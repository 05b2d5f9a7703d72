#include "library/DropJob.h"

namespace vt {

namespace {

constexpr double kRecentActivitySeconds = 5.0;

} // namespace

DropJob::DropJob(int number, int total, int atOnce)
    : number(number)
    , atOnce(atOnce)
    , total(total)
{
}

void DropJob::requestStop()
{
    std::lock_guard guard(lock);
    stop = true;
}

bool DropJob::isBusy(double uptimeNow) const
{
    std::lock_guard guard(lock);
    if (!started || done + untouched >= total)
        return false;
    return inFlight > 0 || queuedOperations > 0
        || (!stop && uptimeNow - lastActivity < kRecentActivitySeconds);
}

} // namespace vt
