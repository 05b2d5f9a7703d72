#pragma once

#include "fileops/FilePrompts.h"

#include <QStringList>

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

} // namespace TrashAction
} // namespace vt
