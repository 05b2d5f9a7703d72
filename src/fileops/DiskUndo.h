#pragma once

#include "edits/UndoRunner.h"
#include "fileops/DiskUndoOutcome.h"
#include "fileops/FilePrompts.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRelocation.h"
#include "platform/MountTable.h"

#include <functional>
#include <memory>

namespace vt {

// The undo and redo of the actions that changed files on disk: moves to the
// Trash, files moved and renamed on disk, and Locate Missing's redo. The undo
// runner hands them over (its FileWork, which the window's wiring makes here);
// the disk work runs on workers while one process-wide flag keeps other disk
// requests out. Main thread.
namespace DiskUndo {

// What the undo runner is handed for its disk actions: these operations, asking through `prompts`.
UndoRunner::FileWork fileWork(std::shared_ptr<FilePrompts> prompts);

void undo(ImageLibrary& library, const UndoableAction& action, const std::optional<UndoableAction>& inverse,
    std::shared_ptr<FilePrompts> prompts);
void redo(ImageLibrary& library, const UndoableAction& action, std::shared_ptr<FilePrompts> prompts);

// Moves recorded files back (after the keep-both question when a way back is
// taken); `done` gets how it ended. `mounts` tells the files on network drives.
void undoMoves(const QList<MovedFile>& moves, bool rename, ImageLibrary& library,
    std::shared_ptr<FilePrompts> prompts, std::function<void(DiskUndoOutcome)> done,
    const MountTable& mounts = MountTable::current());
// Moves the files of a drag-out move or rename forward again (after the
// keep-both question when a place is taken), all or none; leaves the undo of
// what moved, and the stop alert when the user stopped it.
void redoMoves(const UndoableAction& action, ImageLibrary& library, std::shared_ptr<FilePrompts> prompts,
    const MountTable& mounts = MountTable::current());
// The alert about files not moved back; the outcome it means.
DiskUndoOutcome reportMoveBack(const LibraryRelocation::UndoMoveResult& result, bool keptBoth,
    ImageLibrary& library, FilePrompts& prompts);

} // namespace DiskUndo
} // namespace vt
