#pragma once

#include "infopane/ui/BandView.h"

namespace vt::InfoPaneEditors {

// The pane's annotation editors: the rating, caption and text rows, the list
// editors and the Location Shown editor, each for the whole selection. An
// editor handed back while its identity stays is brought up to date and kept.
EditorFactory factory();

} // namespace vt::InfoPaneEditors
