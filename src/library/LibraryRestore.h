#pragma once

#include "library/ItemSnapshot.h"
#include "library/LocateRecord.h"
#include "library/RestorableAsset.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;

// Putting items back as undo recorded them: removed items at their former
// places, one item from its snapshot, and the paths a Locate Missing
// reconnect replaced. Main thread.
namespace LibraryRestore {

// The item with its edits, pending fields, stored picture and file state.
ItemSnapshot snapshot(const ImageLibrary& library, const ImageAsset& asset);
// Puts removed items back at their former indexes; the selection stays.
void putBack(ImageLibrary& library, const QList<RestorableAsset>& records);
// Puts removed items back at their former indexes and selects them.
void restore(ImageLibrary& library, const QList<RestorableAsset>& records, const QSet<QUuid>& selection,
    std::optional<QUuid> anchor);
// Puts one item back as the snapshot recorded it.
void restore(ImageLibrary& library, const ItemSnapshot& snapshot, const QString& undoing);
void undoLocate(ImageLibrary& library, const QList<LocateRecord>& records);

} // namespace LibraryRestore
} // namespace vt
