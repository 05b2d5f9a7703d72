#pragma once

#include "library/ImageAsset.h"
#include "library/TrashedItem.h"

#include <QList>
#include <QSet>
#include <QUuid>

namespace vt {

class ImageLibrary;

// The items of the catalog's last Move to Trash whose files another program
// put back where they were (the desktop's Trash, a file manager): they come
// back into the catalog as the undo would bring them, and the undo keeps only
// what is still in the Trash.
namespace TrashReturns {

// The trashed items of the Move to Trash in the undo slot that are not in the
// catalog. Main thread.
QList<TrashedItem> waiting(const ImageLibrary& library);

// Brings those of `ids` that still wait back at their former places, leaving
// the selection as it is; the undo drops them, and goes when nothing is left
// for it to put back. The items brought back, in the undo's order. Main thread.
QList<TrashedItem> takeBack(ImageLibrary& library, const QSet<QUuid>& ids);

// The file at the item's path is its own file again: its identity there, told
// from a new file given the freed number by its origin, or else by the stamp
// the catalog recorded. Blocking; any thread.
bool isBack(const ImageAsset& item);

} // namespace TrashReturns
} // namespace vt
