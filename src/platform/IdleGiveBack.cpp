/*
 * Waits on a timer for the background work to end, then gives memory back once and stops looking
 * until arm() is called again.
 */
#include "platform/IdleGiveBack.h"

#include "platform/HeapGrowth.h"
#include "platform/ReleaseElsewhere.h"
#include "platform/WorkPool.h"

#include <QThreadPool>

namespace vt {

IdleGiveBack::IdleGiveBack(Seams seams)
    : m_seams(std::move(seams))
{
    if (!m_seams.idle)
        m_seams.idle = [] { return WorkPool::shared()->activeThreadCount() == 0; };
    if (!m_seams.giveBack)
        m_seams.giveBack = [] { ReleaseElsewhere::run([] { HeapGrowth::giveBack(); }); };
    m_timer.setInterval(kLookEveryMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
}

void IdleGiveBack::arm()
{
    if (m_armed)
        return;
    m_armed = true;
    m_timer.start();
}

bool IdleGiveBack::look()
{
    if (!m_armed || !m_seams.idle())
        return false;
    // Disarmed before the give-back, so an arm() made from within it starts a new watch.
    m_armed = false;
    m_timer.stop();
    m_seams.giveBack();
    return true;
}

} // namespace vt
