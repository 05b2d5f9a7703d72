#include "platform/ReleaseElsewhere.h"

#include "platform/SerialQueue.h"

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

} // namespace

void run(std::function<void()> release)
{
    queue().async(std::move(release));
}

void waitForDone()
{
    queue().sync([] { });
}

} // namespace vt::ReleaseElsewhere
