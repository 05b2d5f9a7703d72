#pragma once

namespace vt::InfoPaneColumns {

// Installs the list's column texts and raw keys as the pane's column source,
// and the pane's page, thumbnail and metadata sizes as the list's.
void installListTexts();

} // namespace vt::InfoPaneColumns
