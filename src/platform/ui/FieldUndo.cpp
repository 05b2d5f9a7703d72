#include "platform/ui/FieldUndo.h"

namespace vt {

FieldUndo::~FieldUndo() = default;

} // namespace vt
