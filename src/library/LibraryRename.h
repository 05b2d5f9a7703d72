#pragma once

#include "library/RenameOutcome.h"

#include <QString>

namespace vt {

class ImageLibrary;

// The catalog's side of renaming an item's file on disk, after the file
// operations renamed the file. Main thread.
namespace LibraryRename {

// The item at `index` now has its file at `newPath`: rebuilt record, cached
// pictures dropped, one undo step, a check of its file. Always `renamed`.
RenameOutcome apply(ImageLibrary& library, qsizetype index, const QString& oldPath, const QString& newPath);

} // namespace LibraryRename
} // namespace vt
