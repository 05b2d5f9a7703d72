#include "platform/HeapGrowth.h"

#include <malloc.h>

namespace vt::HeapGrowth {

void growInLargeSteps()
{
    // Without effect where another allocator stands in (the sanitizers).
    mallopt(M_TOP_PAD, kStepBytes);
}

} // namespace vt::HeapGrowth
