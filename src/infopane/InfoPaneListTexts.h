#pragma once

#include "infopane/InfoPaneColumns.h"
#include "list/MetaColumns.h"

namespace vt::InfoPaneColumns {

// The facts only the pane works out (pages, thumbnail and metadata sizes), as
// the list's column texts read them.
MetaColumns::TextServices paneFacts();

// The list's column texts and raw keys, with the pane's facts: what the pane
// shows in its column rows.
const Source& listTexts();

} // namespace vt::InfoPaneColumns
