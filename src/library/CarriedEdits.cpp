#include "library/CarriedEdits.h"

namespace vt {

bool CarriedEdits::isEmpty() const
{
    return !labelChangePending && !rating && !caption && !places && !orientation && text.isEmpty()
        && lists.isEmpty() && pending.isEmpty();
}

} // namespace vt
