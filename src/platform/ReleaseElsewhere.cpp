#include "platform/ReleaseElsewhere.h"

#include "platform/SerialQueue.h"

namespace vt::ReleaseElsewhere {

void run(std::function<void()> release)
{
    // One thread for every release: freeing is mostly waiting on memory, and
    // several threads freeing at once would wait on the allocator's locks.
    // Never destroyed: a list may be let go of while the process ends.
    static SerialQueue* const queue = new SerialQueue(QStringLiteral("vt.release"));
    queue->async(std::move(release));
}

} // namespace vt::ReleaseElsewhere
