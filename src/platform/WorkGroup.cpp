#include "platform/WorkGroup.h"

#include "platform/Log.h"
#include "platform/MainDelivery.h"

namespace vt {

void WorkGroup::enter()
{
    std::lock_guard lock(m_mutex);
    ++m_count;
}

void WorkGroup::leave()
{
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(m_mutex);
        if (m_count == 0) {
            // Unbalanced; keep the count sane instead of going negative.
            Log::line(QStringLiteral("VT-ERROR"), QStringLiteral("WorkGroup: leave() without enter()"));
            return;
        }
        if (--m_count > 0)
            return;
        ready.swap(m_waiting);
        // Under the lock: a waiter may destroy the group as soon as it sees zero.
        m_emptied.notify_all();
    }
    for (auto& work : ready)
        MainDelivery::post(std::move(work));
}

void WorkGroup::wait()
{
    std::unique_lock lock(m_mutex);
    m_emptied.wait(lock, [this] { return m_count == 0; });
}

bool WorkGroup::wait(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_emptied.wait_for(lock, limit, [this] { return m_count == 0; });
}

void WorkGroup::notify(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_count > 0) {
            m_waiting.push_back(std::move(work));
            return;
        }
    }
    MainDelivery::post(std::move(work));
}

} // namespace vt
