#pragma once

class QFocusEvent;
class QWidget;

namespace vt {

// Ends typing in an info-pane field of the window (a single-line field or the
// caption): the focus goes to the item view, which commits the entry. True when
// such a field was being typed in. Called before a catalog saves or closes,
// before labels are embedded, and by the pane before it collapses or toggles.
bool infoPaneCommitTyping(QWidget* window);
// Gives the keyboard focus to the window's item view: the first shown grid,
// else the list table, else the media picture; returns it. With none, the
// window's focus is cleared and null returned; without a window nothing changes.
QWidget* infoPaneReturnFocusToGrid(QWidget* from);

namespace PaneFocus {

// The item views by rank (0 grid, 1 list, 2 media picture): a widget whose class
// is the grid's, the list table's or the media view's, or that carries the
// property "vtItemView" with "grid", "list" or "media". -1 for any other widget.
int itemViewRank(const QWidget* widget);

// While the pane rebuilds it moves its editors out and back; the focus changes
// that causes end no entry.
class RebuildScope {
public:
    RebuildScope();
    ~RebuildScope();
    RebuildScope(const RebuildScope&) = delete;
    RebuildScope& operator=(const RebuildScope&) = delete;
};
bool rebuilding();
// Whether losing the focus this way ends an entry: not while the pane rebuilds,
// nor when the window is left or a menu opens.
bool endsEntry(const QFocusEvent* event);

// The property of a widget whose focusNextPrevChild keeps its window's own
// tab order (the catalog window's content): the fields inside it go by that
// order, as the window's other stops do.
inline constexpr const char* kWindowOrder = "vtWindowTabOrder";
// Whether the widget lies in such a widget.
bool inWindowOrder(const QWidget* widget);

// The next (or previous) tab stop of the window, wrapping around.
void move(QWidget* from, bool backward);
// The first stop of the next (or previous) section of the window.
void moveSection(QWidget* from, bool backward);

} // namespace PaneFocus
} // namespace vt
