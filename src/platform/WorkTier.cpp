/*
 * Passes the work tier from the main thread to the work that must yield to it. publish() sets the
 * published value for subscribers, then a mutex-guarded copy that other threads read or block on.
 * Main-thread work waits through a Park, which gives up its resume function and subscription when
 * first fired.
 */
#include "platform/WorkTier.h"

#include "platform/MainDelivery.h"

namespace vt {

WorkTier& WorkTier::shared()
{
    static WorkTier* instance = new WorkTier;
    return *instance;
}

void WorkTier::publish(Tier value, bool always)
{
    if (!always && value == tier.get())
        return;
    tier.set(value);
    {
        // Written under the lock so that a waiter between testing its condition and going to sleep
        // cannot miss the notification.
        std::lock_guard lock(m_snapshotLock);
        m_snapshot = value;
    }
    m_snapshotChanged.notify_all();
}

WorkTier::Tier WorkTier::snapshot() const
{
    std::lock_guard lock(m_snapshotLock);
    return m_snapshot;
}

bool WorkTier::Park::hasFired() const
{
    std::lock_guard lock(m_lock);
    return m_fired;
}

void WorkTier::Park::fire()
{
    std::function<void()> resume;
    Subscription subscription;
    {
        std::lock_guard lock(m_lock);
        if (m_fired)
            return;
        m_fired = true;
        // Taken out under the lock but run after it is released, so resume may itself call
        // hasFired() or cancel() without deadlock.
        resume = std::exchange(m_resume, {});
        subscription = std::move(m_subscription);
    }
    // Subscriptions belong to the main thread; a cancel from elsewhere ends it there.
    if (!MainDelivery::isMainThread() && subscription.isActive())
        MainDelivery::post(
            [held = std::make_shared<Subscription>(std::move(subscription))] { held->cancel(); });
    if (resume)
        resume();
}

std::shared_ptr<WorkTier::Park> WorkTier::waitWhileMinimal(std::function<void()> resume)
{
    if (tier.get() != Tier::minimal) {
        if (resume)
            resume();
        return nullptr;
    }
    auto park = std::make_shared<Park>();
    park->m_resume = std::move(resume);
    std::weak_ptr<Park> weak = park;
    Subscription subscription = tier.subscribe([weak](const Tier& value) {
        if (value == Tier::minimal)
            return;
        if (auto p = weak.lock())
            p->fire();
    });
    {
        std::lock_guard lock(park->m_lock);
        // If the park has already fired, a subscription stored now would never be taken out, since
        // later fire() calls return early.
        if (!park->m_fired) {
            park->m_subscription = std::move(subscription);
            subscription = Subscription();
        }
    }
    return park;
}

void WorkTier::blockWhileMinimal(std::stop_token stop) const
{
    std::unique_lock lock(m_snapshotLock);
    ++m_blocked;
    // A stop request ends the wait even while the tier is still minimal, so a caller must check
    // its token afterwards.
    m_snapshotChanged.wait(lock, stop, [this] { return m_snapshot != Tier::minimal; });
    --m_blocked;
}

int WorkTier::blockedCount() const
{
    std::lock_guard lock(m_snapshotLock);
    return m_blocked;
}

} // namespace vt
