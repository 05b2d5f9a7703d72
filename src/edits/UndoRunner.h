#pragma once

#include "library/UndoableAction.h"

#include <functional>

namespace vt {

class ImageLibrary;

// The Undo and Redo commands of a catalog window. Actions that live in the
// catalog only are put back here; actions that work on disk are handed to the
// file operations.
namespace UndoRunner {

// The file operations' side, handed in by the window that runs the command.
// Undo or redo the action on disk, then call the library's slot operations
// themselves when the work ends.
struct FileWork {
    std::function<void(
        ImageLibrary&, const UndoableAction& action, const std::optional<UndoableAction>& inverse)>
        undo;
    std::function<void(ImageLibrary&, const UndoableAction& action)> redo;
};

// Puts back the payload of a catalog-only action (reorder, the eight edits, the
// update to a new file, Locate Missing, read changes); nothing for the others.
void applyRestore(const UndoableAction& action, ImageLibrary& library);
// Actions that work on disk go to `onDisk`; without its undo they beep, and
// without its redo nothing happens.
void performUndo(ImageLibrary& library, const FileWork& onDisk = {});
void performRedo(ImageLibrary& library, const FileWork& onDisk = {});

} // namespace UndoRunner
} // namespace vt
