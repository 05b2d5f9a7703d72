#pragma once

#include "library/ImageAsset.h"

#include <QList>
#include <QtGlobal>

namespace vt {

class ImageLibrary;
struct LibraryServices;

// Makes the keys of the costly sorts (name collation keys, capture moments)
// ahead of the first sort, off the main thread, so that the sort itself only
// reads them. Both stay valid until an item's record changes.
namespace SortKeysAhead {

// Lists shorter than this sort fast enough without.
constexpr qsizetype kFewestItems = 5000;
// The least time between the starts of two runs.
constexpr int kPaceMs = 250;

// Main thread: the library's items changed; their keys are made on a pool
// thread, one run at a time per library and no more often than the pace,
// however often the list changes.
void soon(ImageLibrary& library);

// Makes every key the items lack, on the calling thread and its helpers.
void make(const QList<ImageAsset>& items, const LibraryServices& services);

} // namespace SortKeysAhead
} // namespace vt
