#pragma once

#include <QString>
#include <QStringList>

namespace vt {

// The texts of drag-outs and background moves.
namespace DropWords {

// "Moving 3 of 12…" / "Copying …", with the locale's digit grouping.
QString progress(bool moving, qint64 done, qint64 total);
// The alert after a stopped copy or move.
QString stopped(bool moving, qint64 done, qint64 total);
// After each batch of a drag-out: "1 file moved." / "180 files moved.".
QString filesMoved(qint64 count);
// Files that left without their new place being found.
QString lost(const QStringList& names);
// Files the drag moved to another drive, announced when the drag-out is settled.
QString movedToDrive(const QStringList& names, int count, const QStringList& sourceDrives);

} // namespace DropWords
} // namespace vt
