#pragma once

#include "filestate/FileNote.h"
#include "library/EditSnapshot.h"
#include "library/ImageAsset.h"
#include "library/LibraryServices.h"
#include "library/SortField.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>

namespace vt {

// Items in the order of a sort key, worked out from the items alone: any thread.
namespace ItemOrder {

using Items = QList<ImageAsset>;
// True when the first item comes before the second.
using Test = std::function<bool(const ImageAsset&, const ImageAsset&)>;

// The same ids in the same order.
bool sameOrder(const Items& a, const Items& b);
// The items' ids in list order, read on several threads in a long list.
QList<QUuid> idsOf(const Items& items);
// The one comparison of two items under a key and direction. `items` are the
// items to be ordered: costly keys are worked out once for them.
// Capture moments and drive names come from `services`; none without them.
Test inOrder(const Items& items, SortField field, bool ascending, const EditSnapshot& edits,
    const LibraryServices& services = {});
// The items in the key's order; stable, so equal keys keep their order.
Items sorted(const Items& items, SortField field, bool ascending, const EditSnapshot& edits,
    const LibraryServices& services = {});
// The file-status key: changed, missing, then the kinds of note.
QHash<QUuid, int> fileStatusRanks(
    const QSet<QUuid>& changed, const QSet<QUuid>& missing, const QHash<QUuid, FileNote>& notes);

} // namespace ItemOrder
} // namespace vt
