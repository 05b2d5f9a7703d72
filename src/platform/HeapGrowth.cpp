#include "platform/HeapGrowth.h"

#include "platform/ReleaseElsewhere.h"

#include <malloc.h>

#include <mutex>

namespace vt::HeapGrowth {

namespace {

// The allocator's settings are the process's: one count for all.
std::mutex& countLock()
{
    static std::mutex lock;
    return lock;
}

int& holders()
{
    static int count = 0;
    return count;
}

} // namespace

LargeSteps::LargeSteps()
{
    const std::lock_guard lock(countLock());
    // Without effect where another allocator stands in (the sanitizers).
    if (holders()++ == 0)
        mallopt(M_TOP_PAD, kStepBytes);
}

LargeSteps::~LargeSteps()
{
    const std::lock_guard lock(countLock());
    if (--holders() > 0)
        return;
    mallopt(M_TOP_PAD, kSmallStepBytes);
    // After the large lists handed over for freeing, so that their memory goes too.
    ReleaseElsewhere::run([] { giveBack(); });
}

void giveBack()
{
    malloc_trim(0);
}

} // namespace vt::HeapGrowth
