/*
 * Answers questions about a library's selection and views for the menu rules and the commands. The
 * functions change nothing and keep nothing but the fixed view order. Two of them share one walk
 * over the displayed, selected and usable items; the others read the full list of assets, so they
 * also find items that are not displayed.
 */
#include "window/WindowCommandsFacts.h"

#include "filestate/DriveStatus.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"

namespace vt::WindowCommandsFacts {

// The positions matter: viewIndex returns them, and stepping to the next or previous view counts
// along them.
const QList<ViewMode>& viewOrder()
{
    static const QList<ViewMode> order { ViewMode::thumbnails, ViewMode::list, ViewMode::media };
    return order;
}

int viewIndex(ViewMode mode)
{
    return int(viewOrder().indexOf(mode));
}

QList<QUuid> changedByAppIDs(const ImageLibrary& library)
{
    QList<QUuid> ids;
    const auto& notes = library.fileNotes.get();
    // Without notes no asset can match, so the walk over all assets is spared.
    if (notes.isEmpty())
        return ids;
    for (const ImageAsset& asset : library.assets.get()) {
        const auto note = notes.constFind(asset.id());
        if (note != notes.constEnd() && note->kind == FileNote::Kind::changed)
            ids << asset.id();
    }
    return ids;
}

namespace {

// Visits the items in display order until take returns false. The usable check is made only once
// there is a selection.
template <class Take> void eachUsableShownSelected(const ImageLibrary& library, Take take)
{
    const ImageLibrary::IDSet& selected = library.selectedIDs.get();
    if (selected.isEmpty())
        return;
    const auto usable = LibraryRemoval::usableCheck(library);
    for (const ImageAsset& asset : library.cachedDisplayedAssets()) {
        if (selected.contains(asset.id()) && usable(asset.id()) && !take(asset))
            return;
    }
}

} // namespace

QStringList presentSelectedURLs(const ImageLibrary& library, const DriveStatus& drives)
{
    QStringList paths;
    eachUsableShownSelected(library, [&](const ImageAsset& asset) {
        // Only drives known to be unreachable are left out; a path whose drive is in doubt stays
        // in.
        if (!drives.isKnownUnreachable(asset.path()))
            paths << asset.path();
        return true;
    });
    return paths;
}

bool hasKnownUsableSelection(const ImageLibrary& library)
{
    bool found = false;
    eachUsableShownSelected(library, [&](const ImageAsset&) {
        found = true;
        // One match settles the answer, so the walk ends here.
        return false;
    });
    return found;
}

std::optional<QUuid> singleSelectedVideoID(const ImageLibrary& library)
{
    const ImageLibrary::IDSet& selected = library.selectedIDs.get();
    if (selected.size() != 1)
        return std::nullopt;
    // A selected ID that has no asset falls through to the empty result, as does one that is not a
    // video.
    for (const ImageAsset& asset : library.assets.get())
        if (asset.id() == *selected.cbegin())
            return asset.mediaKind() == MediaKind::video ? std::optional<QUuid>(asset.id()) : std::nullopt;
    return std::nullopt;
}

// The order is that of the library's assets, since the selection is a set and has none of its own.
QList<QUuid> selectedInOrder(const ImageLibrary& library)
{
    QList<QUuid> ids;
    const ImageLibrary::IDSet& selected = library.selectedIDs.get();
    if (selected.isEmpty())
        return ids;
    for (const ImageAsset& asset : library.assets.get())
        if (selected.contains(asset.id()))
            ids << asset.id();
    return ids;
}

} // namespace vt::WindowCommandsFacts
