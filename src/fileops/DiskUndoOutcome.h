#pragma once

namespace vt {

// How an undo that moved files on disk ended: everything as recorded, done
// with free names for some files, some files not put back (or stopped), or
// declined by the user with nothing changed. Only `full` offers a redo;
// `cancelled` leaves the undo in place.
enum class DiskUndoOutcome { full, keptBoth, partial, cancelled };

} // namespace vt
