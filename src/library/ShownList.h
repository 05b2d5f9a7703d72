#pragma once

#include "library/ImageAsset.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

namespace vt {

// What a catalog shows of its items: the label filter, items hidden one by one,
// and the find's matches. Pure; the library keeps the results.
namespace ShownList {

struct Shown {
    // The items the label filter and the hidden items leave.
    QList<ImageAsset> labelFiltered;
    // Label classes with items both shown and hidden one by one.
    QSet<int> mixedClasses;
    QList<ImageAsset> displayed;
    // With a find: the number of items it looked at.
    std::optional<int> scopeCount;
};

// The classes are the items' label classes (ImageLibrary::labelClass). Without
// `matches` no find is active; `keep` are items a find shows anyway.
Shown compute(const QList<ImageAsset>& items, const QSet<int>& hiddenClasses, const QSet<QUuid>& hiddenItems,
    const std::optional<QSet<QUuid>>& matches, const QSet<QUuid>& keep, bool wholeCatalog);

} // namespace ShownList
} // namespace vt
