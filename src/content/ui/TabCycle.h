#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace vt {

// Keyboard focus cycling in a catalog window. Tab and Shift+Tab move through a
// fixed set of stops: the find bar's search field, the view that shows the
// items, then the editable fields of the info pane in reading order; Ctrl+Tab
// and Ctrl+Shift+Tab jump between the info pane's sections. Stops are found
// afresh on every move. Widgets of other parts take part through the dynamic
// property "vtTabStop": "find" (the search field), "item" (the grid, the list
// or the media view) or "field" (an editable field; its "vtFieldName" property
// names it); a NamedTextField that is not read-only is a field stop too, and
// so is an info pane field ("vtPaneField", named by "fieldName").
namespace TabCycle {

struct Stops {
    QList<QWidget*> find;
    QWidget* item = nullptr;
    QList<QWidget*> fields; // in reading order
};
Stops stops(QWidget* window);
QString fieldNameOf(QWidget* field);

void move(QWidget* from, bool backward);
void moveSection(QWidget* from, bool backward);
// The window's item view takes the focus (when the find bar closes); without
// a shown one, no widget keeps the focus.
void returnToItemView(QWidget* window);

} // namespace TabCycle
} // namespace vt
