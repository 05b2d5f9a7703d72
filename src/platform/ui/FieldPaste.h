#pragma once

namespace vt {

// A text field whose own paste does more than insert the clipboard's text (a
// multi-line paste that becomes several values). The Edit menu's Paste goes
// through it, so the menu and the key give the same result.
class FieldPaste {
public:
    virtual ~FieldPaste();
    virtual void pasteFromClipboard() = 0;
};

} // namespace vt
