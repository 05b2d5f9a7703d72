#pragma once

class QMenu;
class QObject;

namespace vt {

class ImageLibrary;

// The sort menu of the space below the list's rows: "Sort by" with the sort
// fields, the current one checked, and "Invert Sort Order".
namespace ListSortMenu {

// Adds the items to `menu`; their actions live as long as `context`.
void fill(QMenu& menu, ImageLibrary& library, QObject* context);

} // namespace ListSortMenu

} // namespace vt
