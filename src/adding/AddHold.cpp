#include "adding/AddHold.h"

#include <utility>

namespace vt {

void AddHold::waitWhilePaused(std::function<void()> resume)
{
    if (!m_paused) {
        resume();
        return;
    }
    m_waiters.append(std::move(resume));
}

void AddHold::hold(bool held)
{
    if (held) {
        m_paused = true;
        return;
    }
    if (!m_paused)
        return;
    m_paused = false;
    const QList<std::function<void()>> waiters = std::exchange(m_waiters, {});
    for (const std::function<void()>& resume : waiters) {
        // A waiter may hold the add again: the rest wait on.
        if (m_paused) {
            m_waiters.append(resume);
            continue;
        }
        resume();
    }
}

} // namespace vt
