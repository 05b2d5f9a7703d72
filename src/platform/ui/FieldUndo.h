#pragma once

namespace vt {

// A text field that may have nothing of its own to undo: while it says so, the
// window's Undo and Redo act, by the keys and the menu alike, as when no text
// is being edited.
class FieldUndo {
public:
    virtual ~FieldUndo();
    virtual bool leavesUndoToWindow() const = 0;
};

} // namespace vt
