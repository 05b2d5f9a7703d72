/*
 * Runs one folder walk on a detached thread and passes its batches through a buffer that the
 * consumer empties. The walk's thread and the stream object share one state, so either may end
 * first. The walk appends a batch and posts a call on the main thread; cancellation travels the
 * other way, as a flag the walk asks for.
 */
#include "adding/ScanStream.h"

#include "adding/SkipCollector.h"
#include "library/FoundCounter.h"
#include "platform/MainDelivery.h"

#include <QPointer>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vt {

struct ScanStream::State {
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    QList<Batch> waiting;
    bool finished = false;
    bool cancelled = false;
    bool readyPosted = false;
    QPointer<QObject> context;
    std::function<void()> ready;

    // Lock held by the caller.
    void tellLocked(const std::shared_ptr<State>& self)
    {
        // One condition serves waitFinished() and the walk's pause, so all waiters are woken and
        // each tests its own predicate again.
        changed.notify_all();
        if (readyPosted || !ready)
            return;
        // At most one call is on its way: three batches delivered before it runs post it once, and
        // one take() then returns all three.
        readyPosted = true;
        MainDelivery::post(context.data(), [self] {
            {
                // Cleared before ready runs, so that a batch arriving meanwhile posts a new call.
                // The lock is released first because ready may call take(), which locks the same
                // mutex.
                std::lock_guard guard(self->lock);
                self->readyPosted = false;
            }
            if (self->ready)
                self->ready();
        });
    }
};

ScanStream::ScanStream(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

ScanStream::~ScanStream()
{
    cancel();
}

std::shared_ptr<ScanStream> ScanStream::start(const QString& root, const MediaFormats::Extensions& allowed,
    std::shared_ptr<SkipCollector> skips, std::shared_ptr<FoundCounter> found, QObject* context,
    std::function<void()> ready, Listing listing)
{
    auto state = std::make_shared<State>();
    state->context = context;
    state->ready = std::move(ready);
    // Found here, on the caller's thread, so the shared tier is never first
    // touched from the walk's thread.
    const WorkTier* tier = &WorkTier::shared();
    std::thread([state, tier, root, allowed, skips = std::move(skips), found = std::move(found),
                    listing = std::move(listing)] {
        FolderScan::Control control;
        control.listingStarted = listing.started;
        control.listingEnded = listing.ended;
        control.cancelled = [&] {
            std::lock_guard guard(state->lock);
            return state->cancelled;
        };
        control.deliver = [&](Batch batch) {
            std::lock_guard guard(state->lock);
            state->waiting.append(std::move(batch));
            state->tellLocked(state);
        };
        control.now = [] { return FolderScan::Clock::now(); };
        control.tier = [tier] { return tier->snapshot(); };
        // Cut short by cancel() alone; a notification for a batch leaves the predicate false and
        // the wait goes on.
        control.pause = [&](std::chrono::milliseconds length) {
            std::unique_lock guard(state->lock);
            state->changed.wait_for(guard, length, [&] { return state->cancelled; });
        };
        FolderScan::walk(root, allowed, skips.get(), found.get(), control);
        // Set after the last batch is in the buffer: a consumer that sees isFinished() and then
        // calls take() misses nothing, while the opposite order can leave a batch behind.
        std::lock_guard guard(state->lock);
        state->finished = true;
        state->tellLocked(state);
    }).detach();
    return std::shared_ptr<ScanStream>(new ScanStream(state));
}

QList<ScanStream::Batch> ScanStream::take()
{
    std::lock_guard guard(m_state->lock);
    return std::exchange(m_state->waiting, {});
}

bool ScanStream::isFinished() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->finished;
}

void ScanStream::cancel()
{
    std::lock_guard guard(m_state->lock);
    m_state->cancelled = true;
    m_state->changed.notify_all();
}

bool ScanStream::waitFinished(std::chrono::milliseconds limit) const
{
    std::unique_lock guard(m_state->lock);
    return m_state->changed.wait_for(guard, limit, [&] { return m_state->finished; });
}

} // namespace vt
