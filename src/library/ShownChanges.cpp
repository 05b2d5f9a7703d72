/*
 * Both functions accept a list only while it shares storage with the library's items, which is
 * tested without comparing elements.
 */
#include "library/ShownChanges.h"

#include "library/ImageLibrary.h"

namespace vt::ShownChanges {

std::optional<quint64> mark(const ImageLibrary& library, const QList<ImageAsset>& shown)
{
    // A detached copy gives none even when every item is equal.
    if (!shown.isSharedWith(library.assets.get()))
        return std::nullopt;
    return library.assets.revision();
}

std::optional<QList<qsizetype>> since(
    const ImageLibrary& library, std::optional<quint64> mark, const QList<ImageAsset>& shown)
{
    if (!mark || !shown.isSharedWith(library.assets.get()))
        return std::nullopt;
    return library.itemTrail().changedBetween(*mark, library.assets.revision());
}

} // namespace vt::ShownChanges
