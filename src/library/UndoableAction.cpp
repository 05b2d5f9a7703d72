/*
 * Recognizes annotation edits by variant index, so the order of Payload matters.
 */
#include "library/UndoableAction.h"

namespace vt {

bool UndoableAction::isEdit() const
{
    const auto i = payload.index();
    return i >= Payload(EditRating {}).index() && i <= Payload(EditLocationShown {}).index();
}

} // namespace vt
