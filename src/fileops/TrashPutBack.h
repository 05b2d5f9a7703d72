#pragma once

#include "fileops/DiskUndoOutcome.h"
#include "fileops/FilePrompts.h"
#include "library/UndoableAction.h"

#include <functional>
#include <memory>

namespace vt {

class ImageLibrary;

// The undo of a move to the Trash: every trashed file goes back where it was
// (under a free name after the keep-both question when its place is taken),
// every item comes back at its old position, and files that could not come
// back are reported. `done` runs once, on the main thread. Main thread.
namespace TrashPutBack {

void run(const UndoableAction::MoveToTrash& payload, ImageLibrary& library,
    std::shared_ptr<FilePrompts> prompts, std::function<void(DiskUndoOutcome)> done);

// The alert about items whose files did not come back; `left` of them were
// left in a Trash that was no longer the user's alone, and those at
// `leftInTrash` there because their folder was no longer the one they left.
void reportMissing(const QList<QUuid>& ids, qsizetype left, const QStringList& leftInTrash,
    ImageLibrary& library, FilePrompts& prompts);

} // namespace TrashPutBack
} // namespace vt
