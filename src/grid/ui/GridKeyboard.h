#pragma once

#include <functional>

class QKeyEvent;

namespace vt {

class CollectionGridView;
class GridSelection;
class ImageLibrary;

// What keys do in the thumbnail grid, as GridKeys decides: Select All, arrows
// move and Shift with arrows extends the selection, page keys scroll without
// selecting, Return renames the sole selected item, Ctrl+Backspace moves to
// the Trash and Backspace removes from the catalog (one turn later), digits
// set labels and Alt with a digit rates. Tab cycles the focus. Main thread.
class GridKeyboard {
public:
    // `cycleFocus` moves the focus on (true) or back (false).
    GridKeyboard(CollectionGridView& view, ImageLibrary& library, GridSelection& selection,
        std::function<void(bool next)> cycleFocus);

    // Whether the key was taken.
    bool handle(QKeyEvent* event);

private:
    CollectionGridView& m_view;
    ImageLibrary& m_library;
    GridSelection& m_selection;
    std::function<void(bool next)> m_cycleFocus;
};

} // namespace vt
