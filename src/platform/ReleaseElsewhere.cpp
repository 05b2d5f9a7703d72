#include "platform/ReleaseElsewhere.h"

#include "platform/SerialQueue.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace vt::ReleaseElsewhere {

namespace {

SerialQueue& queue()
{
    // One thread for every release: freeing is mostly waiting on memory, and
    // several threads freeing at once would wait on the allocator's locks.
    // Never destroyed: a list may be let go of while the process ends.
    static SerialQueue* const queue = new SerialQueue(QStringLiteral("vt.release"));
    return *queue;
}

struct Kept {
    std::mutex lock;
    std::vector<std::shared_ptr<void>> held;
};

Kept& kept()
{
    // Never destroyed, and reachable to the end.
    static Kept* const shared = new Kept;
    return *shared;
}

std::atomic<bool> ending = false;

} // namespace

void run(std::function<void()> release)
{
    queue().async(std::move(release));
}

void waitForDone()
{
    queue().sync([] {});
}

void endOfProcess()
{
    ending = true;
}

bool processEnds()
{
    return ending.load(std::memory_order_relaxed);
}

void keepToTheEnd(std::shared_ptr<void> held)
{
    Kept& k = kept();
    std::lock_guard guard(k.lock);
    k.held.push_back(std::move(held));
}

} // namespace vt::ReleaseElsewhere
