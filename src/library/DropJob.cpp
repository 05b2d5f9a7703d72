#include "library/DropJob.h"

namespace vt {

namespace {

constexpr double kRecentActivitySeconds = 5.0;

} // namespace

std::optional<ClashAnswer> clashAnswerFromText(const QString& text)
{
    if (text == QLatin1String("keepBoth"))
        return ClashAnswer::keepBoth;
    if (text == QLatin1String("stop"))
        return ClashAnswer::stop;
    if (text == QLatin1String("replace"))
        return ClashAnswer::replace;
    return std::nullopt;
}

const char* clashAnswerText(ClashAnswer answer)
{
    switch (answer) {
    case ClashAnswer::keepBoth:
        return "keepBoth";
    case ClashAnswer::stop:
        return "stop";
    case ClashAnswer::replace:
        return "replace";
    }
    return "";
}

DropJob::DropJob(int number, int total, int atOnce)
    : number(number)
    , atOnce(atOnce)
    , total(total)
    , m_queue(std::make_unique<QThreadPool>())
{
    m_queue->setMaxThreadCount(std::max(1, atOnce));
    m_queue->setObjectName(QStringLiteral("Vantorelle drop %1").arg(number));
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

bool DropJob::finishedLocked(double uptimeNow, double idle) const
{
    if (!started)
        return false;
    if (done + untouched >= total)
        return true;
    if (inFlight > 0 || queuedOperations > 0)
        return false;
    if (stop)
        return true;
    return uptimeNow - lastActivity >= idle;
}

bool DropJob::isFinished(double uptimeNow, double idle) const
{
    std::lock_guard guard(lock);
    return finishedLocked(uptimeNow, idle);
}

bool DropJob::moving() const
{
    std::lock_guard guard(lock);
    if (!kindSeen.isEmpty())
        return kindSeen.contains(DropRule::Operation::move);
    if (firstOp)
        return *firstOp == DropRule::Operation::move;
    return !option;
}

} // namespace vt
