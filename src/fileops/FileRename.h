#pragma once

#include "library/ImageLibrary.h"
#include "library/RenameOutcome.h"

#include <functional>

namespace vt {

// Gives an item's file the name the user typed and moves the item along, as
// one undoable action. On the startup disk all of it happens at once; on other
// drives the disk step runs on a worker and the catalog follows on return.
// Every failure is an outcome, never an exception. Main thread, except onDisk.
namespace FileRename {

using Outcome = RenameOutcome;

struct Check {
    std::optional<Outcome> outcome; // decided before the disk is touched
    QString oldPath;
    QString newPath;
    QString name; // the cleaned name
};

Check check(const ImageLibrary& library, const QUuid& id, const QString& typed);
// The disk step alone: never replaces another file. Blocking; any thread.
Outcome onDisk(const QString& oldPath, const QString& newPath, const QString& name);
using DiskStep = std::function<Outcome(const QString& oldPath, const QString& newPath, const QString& name)>;

// Check, disk step and catalog update in one call.
Outcome renameNow(ImageLibrary& library, const QUuid& id, const QString& typed);
// `done` once on the main thread (before the return when decided at once);
// never when the library is gone before the disk step ends.
void rename(ImageLibrary& library, const QUuid& id, const QString& typed, std::function<void(Outcome)> done);
// The way for items on other drives: the checks now, the disk step (onDisk
// unless another is handed in) on a worker, the catalog on return, while the
// item still has its old path.
void renameInBackground(ImageLibrary& library, const QUuid& id, const QString& typed,
    std::function<void(Outcome)> done, DiskStep diskStep = onDisk);

} // namespace FileRename
} // namespace vt
