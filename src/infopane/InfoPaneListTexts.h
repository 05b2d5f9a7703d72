#pragma once

#include "list/MetaColumns.h"

namespace vt::InfoPaneColumns {

// The facts only the pane works out (pages, thumbnail and metadata sizes), as
// the list's column texts read them.
MetaColumns::TextServices paneFacts();

// Installs the list's column texts and raw keys, with the pane's facts, as the
// pane's column source.
void installListTexts();

} // namespace vt::InfoPaneColumns
