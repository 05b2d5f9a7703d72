#include "platform/ui/FieldPaste.h"

namespace vt {

FieldPaste::~FieldPaste() = default;

} // namespace vt
