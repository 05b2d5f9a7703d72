#pragma once

#include "filestate/FileNote.h"
#include "library/ImageAsset.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

namespace vt {

// How the grid follows a new shown list: with the same identifiers in the same
// order only the tiles whose contents changed are redrawn; otherwise the list
// is taken anew, plainly when many items came or went.
namespace GridSync {

enum class Kind {
    sameIDs, // only `reload` is redrawn; selection, size and scroll stay
    differential, // a new list with few count changes: surviving tiles stay
    plain, // a new list taken as a whole
};

struct Result {
    Kind kind = Kind::plain;
    QSet<QUuid> reload;
};

// More added or removed items than this apply plainly.
inline constexpr int kPlainApplyCount = 50;
// Fewer changed items than this per thread are read on the calling thread.
inline constexpr qsizetype kLookedAtPerThread = 1024;

// `oldItems` as the grid shows them; `items` the library's new shown list.
// With `changedAt`, only the items at those positions may differ (every other
// one is the same value): only they are read.
Result compare(const QList<ImageAsset>& oldItems, const QList<ImageAsset>& items, bool scanning,
    const std::optional<QList<qsizetype>>& changedAt = std::nullopt);

// Whether a tile showing `before` must be redrawn for `after` (same position).
bool needsReload(const ImageAsset& before, const ImageAsset& after);
// Whether anything the detail lines or badges show differs.
bool tileDetailsDiffer(const ImageAsset& a, const ImageAsset& b);

// The missing, replaced and noted items at one moment.
struct FileStates {
    const QSet<QUuid>& missing;
    const QSet<QUuid>& changed;
    const QHash<QUuid, FileNote>& notes;
};
// Whether the item's file state differs between the two moments. Asked item
// by item, for the tiles in view: never a pass over every item.
bool fileStateDiffers(const QUuid& id, const FileStates& before, const FileStates& after);
// Keys of either map whose value differs.
QSet<QUuid> mapChanges(const QHash<QUuid, int>& before, const QHash<QUuid, int>& after);

} // namespace GridSync
} // namespace vt
