#pragma once

#include <QString>

class QMenu;

namespace vt {

class ListView;

// The menu of a click on a list row: the window's file commands, "Rename…",
// an "Edit" item for an editable cell of the only selected row, and the
// window's "Open With" items and "GPS Data" submenu when the list is lent them.
namespace ListRowMenu {

// Adds the items for a click on `row` in the column `columnID` to `menu`.
void fill(QMenu& menu, ListView& view, int row, const QString& columnID);

} // namespace ListRowMenu

} // namespace vt
