#include "filecheck/OutsideNotice.h"

namespace vt::OutsideNotice {

qint64 alertCount(const FileStateMerge::Outside& o)
{
    return o.renamed + o.moved + o.trashed + o.replaced + o.deleted + o.changedByApp;
}

Presentation of(const FileStateMerge::Outside& outside)
{
    if (alertCount(outside) > 0)
        return Presentation::alert;
    return outside.isEmpty() ? Presentation::nothing : Presentation::statusLine;
}

} // namespace vt::OutsideNotice
