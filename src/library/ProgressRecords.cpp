/*
 * Leaves the wording of a finished count to StatusWords.
 */
#include "library/ProgressRecords.h"

#include "library/StatusWords.h"

namespace vt {

QString FinishedCount::text() const
{
    return StatusWords::finishedCount(done, total, rebuilt);
}

} // namespace vt
