// Selection, manual order and video playback inside a grid tile.
#include "library/ImageLibrary.h"

#include <QMetaMethod>

#include <algorithm>

namespace vt {

namespace {
// Caps the walk in warmOpenWith, which stops once it has met this many different extensions.
constexpr int kOpenWithSampleExtensions = 21;
} // namespace

// Expects the selection from before the change. findKeep is cut down to what is still selected,
// and the find display is asked to update only if that dropped something; growing the selection
// does not trigger it.
void ImageLibrary::onSelectionChanged(const IDSet& previous)
{
    if (previous == selectedIDs.get())
        return;
    if (findMatches) {
        const IDSet kept = findKeep & selectedIDs.get();
        if (kept != findKeep) {
            findKeep = kept;
            Q_EMIT findDisplayWanted();
        }
    }
    warmOpenWith();
}

// Sends the first selected path followed by one path for each different extension, in catalog
// order. The first path therefore occurs twice: a.jpg, b.png and c.jpg give a.jpg, a.jpg, b.png.
void ImageLibrary::warmOpenWith()
{
    // The walk is worked out only for a part that listens.
    if (selectedIDs->isEmpty() || !isSignalConnected(QMetaMethod::fromSignal(&ImageLibrary::openWithWanted)))
        return;
    QString first;
    QSet<QString> extensions;
    QStringList sample;
    for (const ImageAsset& asset : assets.get()) {
        if (!selectedIDs->contains(asset.id()))
            continue;
        if (first.isEmpty())
            first = asset.path();
        if (!extensions.contains(asset.fileExtension())) {
            extensions.insert(asset.fileExtension());
            sample.append(asset.path());
            if (extensions.size() >= kOpenWithSampleExtensions)
                break;
        }
    }
    Q_EMIT openWithWanted(QStringList { first } + sample);
}

void ImageLibrary::selectAll()
{
    if (m_cachedDisplayedAssets.isEmpty())
        return;
    userInteractedSinceLoad.set(true);
    // Taken before: a shown list made while the selection is told is not the
    // one the selection was made from.
    const std::uint64_t shownAt = m_shownRevision;
    IDSet all;
    all.reserve(m_cachedDisplayedAssets.size());
    // Read through the constant list: a non-constant walk would copy it.
    for (const ImageAsset& asset : std::as_const(m_cachedDisplayedAssets))
        all.insert(asset.id());
    selectedIDs.set(std::move(all));
    // The selection revision is read after the set and the shown revision before it. selectsAllOf
    // trusts the shortcut only while both still match, so a change to either ends it without any
    // clearing.
    m_allSelectedAt = std::pair(selectedIDs.revision(), shownAt);
    anchorID.set(m_cachedDisplayedAssets.constFirst().id());
}

// Answers without comparing ids. True needs the same list storage as the shown list, not just
// equal contents, so false means "not known": selecting each item by hand gives false as well.
bool ImageLibrary::selectsAllOf(const Items& items) const
{
    return m_allSelectedAt && m_allSelectedAt->first == selectedIDs.revision()
        && m_allSelectedAt->second == m_shownRevision && items.isSharedWith(m_cachedDisplayedAssets);
}

void ImageLibrary::deselectAll()
{
    if (selectedIDs->isEmpty())
        return;
    userInteractedSinceLoad.set(true);
    selectedIDs.set({});
    anchorID.set(std::nullopt);
    revealRequest.set(revealRequest + 1);
}

void ImageLibrary::selectSingle(const QUuid& id)
{
    userInteractedSinceLoad.set(true);
    selectedIDs.set({ id });
    anchorID.set(id);
}

// Takes the grid's own selection as it is and, unlike landSelection, asks for no reveal.
void ImageLibrary::syncSelectionFromGrid(IDSet ids, std::optional<QUuid> anchor)
{
    userInteractedSinceLoad.set(true);
    selectedIDs.set(std::move(ids));
    anchorID.set(anchor);
}

// Selects and reveals without setting userInteractedSinceLoad, which selectSingle does set.
void ImageLibrary::landSelection(const QUuid& id)
{
    selectedIDs.set({ id });
    anchorID.set(id);
    revealRequest.set(revealRequest + 1);
}

// Asks for one reveal now and starts the settle timer.
void ImageLibrary::keepSelectionInView()
{
    if (selectedIDs->isEmpty())
        return;
    revealRequest.set(revealRequest + 1);
    m_keepInViewSettle.start(); // restarts a pending one
}

QStringList ImageLibrary::selectedURLs() const
{
    QStringList urls;
    for (const ImageAsset& asset : assets.get()) {
        if (selectedIDs->contains(asset.id()))
            urls.append(asset.path());
    }
    return urls;
}

// When find is already open, only the focus request goes up.
void ImageLibrary::openFind()
{
    if (!findOpen.get()) {
        findOpen.set(true);
        noteFindOrSort(QStringLiteral("Find"));
    }
    findFocusRequest.set(findFocusRequest + 1);
}

// Turns a gap between shown rows into a position in the whole catalog. With A B C D E in the
// catalog and B D shown, row 0 gives 1, row 1 gives 3 and row 2 gives 4, right after D and not at
// the end. A shown item that the catalog lacks falls back to the start for row 0 and to the end
// otherwise.
int ImageLibrary::absoluteIndex(int row) const
{
    const Items& shown = m_cachedDisplayedAssets;
    const Items& all = assets.get();
    auto indexOf = [&all](const QUuid& id) -> int {
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].id() == id)
                return int(i);
        }
        return -1;
    };
    if (shown.isEmpty())
        return int(all.size());
    if (row <= 0) {
        const int i = indexOf(shown.first().id());
        return i < 0 ? 0 : i;
    }
    if (row < shown.size()) {
        const int i = indexOf(shown[row].id());
        return i < 0 ? int(all.size()) : i;
    }
    const int i = indexOf(shown.last().id());
    return i < 0 ? int(all.size()) : i + 1;
}

// The target is a gap in the list before anything is taken out, so it drops by one for each moved
// item in front of it. Moving 1 and 2 of A B C D E to 4 leaves A D E and inserts at 4 - 2 = 2,
// giving A D B C E.
void ImageLibrary::moveRows(const QList<int>& indexes, int target)
{
    const Items& all = assets.get();
    QList<int> valid;
    for (int i : indexes) {
        if (i >= 0 && i < all.size())
            valid.append(i);
    }
    // Sorted so that the moved items keep their catalog order, and made unique so that a repeated
    // index doesn't insert its item twice.
    std::sort(valid.begin(), valid.end());
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    if (valid.isEmpty())
        return;

    Items moving;
    moving.reserve(valid.size());
    int below = 0;
    for (int i : valid) {
        moving.append(all[i]);
        if (i < target)
            ++below;
    }
    Items moved = all;
    // From the back, so that the indexes still to be removed stay right.
    for (auto it = valid.crbegin(); it != valid.crend(); ++it)
        moved.removeAt(*it);
    const int insertAt = std::clamp(target - below, 0, int(moved.size()));
    for (qsizetype k = 0; k < moving.size(); ++k)
        moved.insert(insertAt + k, moving[k]);

    // In manual order a move that changes nothing leaves no undo step. Under a sort field the call
    // goes on even then, because it also switches to manual order.
    if (!sortField.get()) {
        bool same = true;
        for (qsizetype i = 0; i < moved.size() && same; ++i)
            same = moved[i].id() == all[i].id();
        if (same)
            return;
    }
    // The snapshot has to be taken before the list and the sort field change, or undo would bring
    // back the new order.
    setUndo(UndoableAction { UndoableAction::Reorder { orderSnapshot(), false } });
    assets.set(std::move(moved));
    if (sortField.get())
        sortField.set(std::nullopt);
    sortAscending.set(true);
}

// The target counts shown rows while moveRows needs catalog positions, so absoluteIndex translates
// it. Items that are not shown keep their order among themselves.
void ImageLibrary::moveDisplayedRows(const QList<QUuid>& ids, int displayedTarget)
{
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    QList<int> indexes;
    for (qsizetype i = 0; i < assets->size(); ++i) {
        if (wanted.contains(assets->at(i).id()))
            indexes.append(int(i));
    }
    if (indexes.isEmpty())
        return;
    moveRows(indexes, absoluteIndex(displayedTarget));
}

void ImageLibrary::moveSelectedToEdge(bool top)
{
    QList<int> indexes;
    for (qsizetype i = 0; i < assets->size(); ++i) {
        if (selectedIDs->contains(assets->at(i).id()))
            indexes.append(int(i));
    }
    if (indexes.isEmpty())
        return;
    moveRows(indexes, top ? 0 : int(assets->size()));
    revealRequest.set(revealRequest + 1);
}

// True when the n selected items fill the n places at that edge, in whatever order: with two
// selected, the top check looks at places 0 and 1. No selection counts as being there already.
bool ImageLibrary::selectionIsAtEdge(bool top) const
{
    const Items& all = assets.get();
    qsizetype n = 0;
    for (const ImageAsset& asset : all) {
        if (selectedIDs->contains(asset.id()))
            ++n;
    }
    if (n == 0)
        return true;
    for (qsizetype k = 0; k < n; ++k) {
        const ImageAsset& asset = top ? all[k] : all[all.size() - 1 - k];
        if (!selectedIDs->contains(asset.id()))
            return false;
    }
    return true;
}

// Only metadata that plainly says "not playable" gives false. Absent metadata, an unknown value or
// an unknown id all give true.
bool ImageLibrary::videoCanPlay(const QUuid& id) const
{
    for (const ImageAsset& asset : assets.get()) {
        if (asset.id() != id)
            continue;
        const ExtendedMetadata* ext = asset.extendedMetadata();
        return !ext || !ext->videoPlayable() || *ext->videoPlayable();
    }
    return true;
}

void ImageLibrary::toggleGridPlaying(const QUuid& id)
{
    if (!videoCanPlay(id))
        return;
    // A tile that has played to its end starts again instead of stopping. The flag is cleared
    // before the id is set, so whoever reacts to the id finds it cleared.
    if (gridPlayingID.get() == id && gridPlaybackEnded) {
        gridPlaybackEnded = false;
        gridPlayingID.set(id);
    } else if (gridPlayingID.get() == id) {
        gridPlayingID.set(std::nullopt);
    } else {
        gridPlayingID.set(id);
    }
}

void ImageLibrary::stopGridPlaybackIfRemoving(const IDSet& ids)
{
    if (gridPlayingID.get() && ids.contains(*gridPlayingID.get()))
        gridPlayingID.set(std::nullopt);
}

// Returns the number of items found in the catalog, which can be less than the number of ids
// given; with none found, nothing changes. Hiding is undone before the selection is set and the
// reveal requested.
int ImageLibrary::selectRevealing(const IDSet& ids)
{
    IDSet found;
    std::optional<QUuid> first;
    QSet<int> classes;
    for (const ImageAsset& asset : assets.get()) {
        if (!ids.contains(asset.id()))
            continue;
        found.insert(asset.id());
        if (!first)
            first = asset.id();
        // Unhiding works by whole class, so other items with the same label class come back into
        // view as well.
        classes.insert(labelClass(asset));
    }
    if (found.isEmpty())
        return 0;
    if (hiddenLabelClasses->intersects(classes))
        hiddenLabelClasses.set(hiddenLabelClasses.get() - classes);
    if (individuallyHiddenIDs->intersects(found))
        individuallyHiddenIDs.set(individuallyHiddenIDs.get() - found);
    userInteractedSinceLoad.set(true);
    const int count = int(found.size());
    selectedIDs.set(std::move(found));
    anchorID.set(first);
    revealRequest.set(revealRequest + 1);
    return count;
}

} // namespace vt
