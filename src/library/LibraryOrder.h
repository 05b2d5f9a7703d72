#pragma once

#include "library/OrderSnapshot.h"

#include <QList>
#include <QUuid>

namespace vt {

class ImageLibrary;

// The order of a catalog's items by hand, and putting back an order taken
// before a move or a sort. Each move is one undo step that leaves the catalog
// in manual order. Main thread.
namespace LibraryOrder {

// Order, sort, selection and anchor as they are now.
OrderSnapshot snapshot(const ImageLibrary& library);
// Puts back order, sort, selection and anchor; items that came since follow in
// their order.
void restore(ImageLibrary& library, const OrderSnapshot& snapshot);

// Where an item dropped into a gap of the shown list goes in the library's
// order (0: before the first shown item), whatever is hidden in between.
int absoluteIndex(const ImageLibrary& library, int displayedRow);
// Moves the items at these positions of the library to the target position;
// positions outside the items are left out.
void moveRows(ImageLibrary& library, const QList<int>& indexes, int target);
// A drop of these items into a gap of the shown list.
void moveDisplayedRows(ImageLibrary& library, const QList<QUuid>& ids, int displayedTarget);
void moveSelectedToEdge(ImageLibrary& library, bool top);
// The selected items already make up the top (or bottom) of the order;
// true with nothing selected.
bool selectionIsAtEdge(const ImageLibrary& library, bool top);

} // namespace LibraryOrder
} // namespace vt
