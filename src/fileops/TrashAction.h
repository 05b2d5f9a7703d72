#pragma once

#include "fileops/FilePrompts.h"
#include "library/UndoableAction.h"

#include <QHash>
#include <QStringList>
#include <QUuid>

#include <memory>

namespace vt {

class ImageLibrary;

// Moves the files of chosen items to the Trash and takes the items out of the
// catalog, as one undoable step. A request with any file that cannot be reached
// is refused whole; otherwise the user confirms, the files go one after another
// on a worker, and the result is applied on the main thread. Main thread.
namespace TrashAction {

// The Move to Trash command with the items' file paths.
void run(const QStringList& urls, ImageLibrary& library, std::shared_ptr<FilePrompts> prompts);
// Without checks or question: the redo of a trash. `missing` items leave the
// catalog only.
void perform(const QStringList& present, const QStringList& missing, ImageLibrary& library,
    std::shared_ptr<FilePrompts> prompts);

// Items whose files another program put in the Trash for the user (a drop on
// the desktop's Trash), with their places there: they leave the catalog as
// after Move to Trash, and `step`, what the same drop took so far (empty at
// first), takes them in and becomes the undo, so one Undo puts all back.
void takeOutTrashed(
    const QHash<QUuid, QString>& trashURLs, UndoableAction::MoveToTrash& step, ImageLibrary& library);

} // namespace TrashAction
} // namespace vt
