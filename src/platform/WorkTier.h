#pragma once

#include "platform/Published.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace vt {

// How hard background work may drive the machine now. The application's
// thermal throttle decides the tier and publishes it here; picture passes,
// folder scans and other background work read it, so they need not know where
// it comes from.
class WorkTier {
public:
    enum class Tier { normal = 0, reduced = 1, minimal = 2 };

    // The application's one tier, which its thermal throttle sets.
    static WorkTier& shared();
    WorkTier() = default;
    WorkTier(const WorkTier&) = delete;
    WorkTier& operator=(const WorkTier&) = delete;

    // The tier in force; subscribers get the current value and every change.
    // Main thread.
    Published<Tier> tier { nullptr, Tier::normal };

    // A copy of the tier for any thread.
    Tier snapshot() const;

    // Puts a new tier in force: published when it differs from the current
    // one, or always. Main thread.
    void publish(Tier value, bool always);

    // One waiter parked while the tier is minimal. Its resume runs exactly once:
    // when the tier becomes lighter, or when cancel() is called (from any thread).
    class Park {
    public:
        void cancel() { fire(); }
        bool hasFired() const;

    private:
        friend class WorkTier;
        void fire();
        mutable std::mutex m_lock;
        bool m_fired = false;
        std::function<void()> m_resume;
        Subscription m_subscription;
    };
    // Main thread. Resumes at once (and gives none) unless the tier is minimal.
    std::shared_ptr<Park> waitWhileMinimal(std::function<void()> resume);

    // Background threads: blocks while the snapshot is minimal, until it
    // changes or a stop is requested.
    void blockWhileMinimal(std::stop_token stop) const;
    // Background threads blocked in blockWhileMinimal() right now.
    int blockedCount() const;

private:
    mutable std::mutex m_snapshotLock;
    mutable std::condition_variable_any m_snapshotChanged;
    Tier m_snapshot = Tier::normal;
    mutable int m_blocked = 0;
};

} // namespace vt
