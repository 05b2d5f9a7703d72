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

// `oldItems` and `oldIDs` as the grid shows them; `items` the library's new
// shown list. With `changedAt`, only the items at those positions may differ
// (every other one is the same value): only they are read.
Result compare(const QList<ImageAsset>& oldItems, const QList<QUuid>& oldIDs, const QList<ImageAsset>& items,
    bool scanning, const std::optional<QList<qsizetype>>& changedAt = std::nullopt);

// Whether a tile showing `before` must be redrawn for `after` (same position).
bool needsReload(const ImageAsset& before, const ImageAsset& after);
// Whether anything the detail lines or badges show differs.
bool tileDetailsDiffer(const ImageAsset& a, const ImageAsset& b);

// Items whose file state differs between two sets of missing, replaced and
// noted items.
QSet<QUuid> fileStateChanges(const QSet<QUuid>& missingBefore, const QSet<QUuid>& missingAfter,
    const QSet<QUuid>& changedBefore, const QSet<QUuid>& changedAfter,
    const QHash<QUuid, FileNote>& notesBefore, const QHash<QUuid, FileNote>& notesAfter);
// Keys of either map whose value differs.
QSet<QUuid> mapChanges(const QHash<QUuid, int>& before, const QHash<QUuid, int>& after);

} // namespace GridSync
} // namespace vt
