/*
 * Builds the shown list in two steps: hiding by label class and item id gives labelFiltered, then
 * the matches, if there are any, narrow it to displayed.
 */
#include "library/ShownList.h"

#include "library/ImageLibrary.h"

namespace vt::ShownList {

Shown compute(const QList<ImageAsset>& items, const QSet<int>& hiddenClasses, const QSet<QUuid>& hiddenItems,
    const std::optional<QSet<QUuid>>& matches, const QSet<QUuid>& keep, bool wholeCatalog)
{
    Shown result;
    if (hiddenClasses.isEmpty() && hiddenItems.isEmpty()) {
        result.labelFiltered = items; // shared, not copied
    } else {
        result.labelFiltered.reserve(items.size());
        QSet<int> shownClasses;
        QSet<int> hiddenItemClasses;
        for (const ImageAsset& asset : items) {
            const int c = ImageLibrary::labelClass(asset);
            if (hiddenItems.contains(asset.id())) {
                hiddenItemClasses.insert(c);
            } else if (!hiddenClasses.contains(c)) {
                result.labelFiltered.append(asset);
                shownClasses.insert(c);
            }
        }
        // Classes with both hidden and shown items: if two items have class 2 and one is hidden by
        // id, 2 is in both sets.
        result.mixedClasses = hiddenItemClasses & shownClasses;
    }
    // An empty set of matches still filters, leaving only kept items; absent matches leave
    // scopeCount untouched.
    if (!matches) {
        result.displayed = result.labelFiltered;
        return result;
    }
    // With wholeCatalog, items hidden above can be displayed again when they match or are kept.
    const QList<ImageAsset>& base = wholeCatalog ? items : result.labelFiltered;
    result.scopeCount = int(base.size());
    for (const ImageAsset& asset : base) {
        if (matches->contains(asset.id()) || keep.contains(asset.id()))
            result.displayed.append(asset);
    }
    return result;
}

} // namespace vt::ShownList
