#pragma once

#include "platform/WorkPool.h"
#include "support/TestSupport.h"

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace vt::test {

// Holds every thread of the application's work pool until released or gone,
// so that work handed to the pool meanwhile cannot run yet. The gate is shared
// with its tasks: on a busy machine a thread may reach it after the test ended.
class PoolGate {
public:
    PoolGate()
        : m_threads(WorkPool::shared()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i)
            WorkPool::shared()->start([gate = m_gate, holding = m_holding] {
                ++*holding;
                gate->acquire();
            });
    }
    ~PoolGate() { release(); }
    PoolGate(const PoolGate&) = delete;
    PoolGate& operator=(const PoolGate&) = delete;

    // Waits until every thread is held.
    bool allHeld() const
    {
        return waitUntil([this] { return m_holding->load() == m_threads; });
    }

    void release()
    {
        if (!std::exchange(m_released, true))
            m_gate->release(m_threads);
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic<int>> m_holding = std::make_shared<std::atomic<int>>(0);
    int m_threads;
    bool m_released = false;
};

} // namespace vt::test
