#pragma once

#include "platform/Published.h"

namespace vt {

// The observable progress of a catalog's picture making that the status bar
// shows. For now it carries whether the catalog is being saved: set by the
// save progress indicator when a save lasts over a second, cleared when the
// save ends.
struct ThumbnailProgress {
    ObjectWillChange objectWillChange;
    Published<bool> saving { &objectWillChange, false };
};

} // namespace vt
