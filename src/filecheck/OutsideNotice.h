#pragma once

#include "filestate/FileStateMerge.h"

namespace vt {

// How the changes a check found outside the application are told. Files
// renamed, moved, put in the Trash, replaced, lost or saved again by another
// program make an alert on the catalog window as well as the status line; files
// only put back and drives gone away or back are told on the status line
// alone; a batch with nothing in it (the application's own moves and undos)
// tells nothing.
namespace OutsideNotice {

enum class Presentation { nothing, statusLine, alert };

// The files an alert speaks of: every kind but the put-back one.
qint64 alertCount(const FileStateMerge::Outside& outside);

Presentation of(const FileStateMerge::Outside& outside);

} // namespace OutsideNotice
} // namespace vt
