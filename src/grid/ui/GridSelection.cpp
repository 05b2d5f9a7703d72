/*
 * Changes the grid's selection, keeping a highlight of its own beside the library's selectedIDs. A
 * change made here sets the highlight, tells the library and repaints, so a later follow with the
 * same set reports nothing new; changes from elsewhere come in through follow. Shift clicks and
 * Shift with arrows share one extension, with a fixed end and a moving cursor, which holds only
 * while the library's selection is still the one it left. Most changes of range also schedule a
 * check of which video should play.
 */
#include "grid/ui/GridSelection.h"

#include "grid/ui/CollectionGridView.h"
#include "library/ImageLibrary.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QTimer>

namespace vt {

using GridGeometry::ArrowDir;

GridSelection::GridSelection(CollectionGridView& view, ImageLibrary& library)
    : m_view(view)
    , m_library(library)
{
}

QString GridSelection::playOnSelectKey()
{
    return QStringLiteral("VT.grid.playVideoOnSelect");
}

bool GridSelection::follow(const QSet<QUuid>& selected)
{
    if (m_highlight == selected)
        return false;
    m_highlight = selected;
    return true;
}

std::optional<QUuid> GridSelection::currentID() const
{
    const QSet<QUuid>& selected = m_library.selectedIDs.get();
    // Asked at every update of the grid: nothing selected must not walk a large catalog.
    if (selected.isEmpty())
        return std::nullopt;
    // The anchor counts only while it is selected; otherwise the first selected item in display
    // order stands in for it.
    if (m_library.anchorID.get() && selected.contains(*m_library.anchorID.get()))
        return m_library.anchorID.get();
    for (const ImageAsset& asset : m_library.cachedDisplayedAssets())
        if (selected.contains(asset.id()))
            return asset.id();
    return std::nullopt;
}

void GridSelection::sync(const QSet<QUuid>& ids, std::optional<QUuid> lastClicked)
{
    // The anchor is the clicked item, else the present one if still selected, else the first
    // displayed. With A, B, C shown and A as anchor, selecting B and C without a click makes B the
    // anchor.
    std::optional<QUuid> anchor;
    if (lastClicked && ids.contains(*lastClicked))
        anchor = lastClicked;
    else if (m_library.anchorID.get() && ids.contains(*m_library.anchorID.get()))
        anchor = m_library.anchorID.get();
    else {
        for (const ImageAsset& asset : m_library.cachedDisplayedAssets())
            if (ids.contains(asset.id())) {
                anchor = asset.id();
                break;
            }
        // Reached when none of the ids is displayed; which one a QSet yields first is arbitrary.
        if (!anchor && !ids.isEmpty())
            anchor = *ids.begin();
    }
    m_scrolledAway = false;
    m_highlight = ids;
    m_library.syncSelectionFromGrid(ids, anchor);
    m_view.viewport()->update();
}

void GridSelection::selectAlone(const QUuid& id)
{
    m_scrolledAway = false;
    m_highlight = { id };
    m_library.selectSingle(id);
    m_view.viewport()->update();
}

void GridSelection::selectOnly(int index)
{
    // The index has to be valid. Callers schedule the play check themselves.
    const QUuid id = m_view.shownItems().at(index).id();
    m_highlight = { id };
    m_view.scrollItemIntoView(index);
    m_library.selectSingle(id);
    m_view.viewport()->update();
}

bool GridSelection::extendTo(int index)
{
    std::optional<QUuid> fixed;
    // The stored end is preferred because extend leaves the library's anchor on the moving cursor.
    // A Shift click from tile 3 to 7 and then one on 5 therefore gives 3 to 5.
    if (m_extendFixed && m_library.selectedIDs.get() == m_extendSelected)
        fixed = m_extendFixed;
    else
        fixed = m_library.anchorID.get();
    if (!fixed)
        return false;
    const std::optional<int> fixedIndex = m_view.indexOf(*fixed);
    if (!fixedIndex)
        return false;
    selectRange(*fixedIndex, index, *fixed);
    m_extendFixed = fixed;
    m_extendCursor = m_view.shownItems().at(index).id();
    // Read back after the change, so that the comparison at the next extension is with what the
    // library really holds.
    m_extendSelected = m_library.selectedIDs.get();
    return true;
}

void GridSelection::selectRange(int from, int to, std::optional<QUuid> anchor)
{
    const QList<ImageAsset>& shown = m_view.shownItems();
    QSet<QUuid> range;
    // Both ends are included, in either order, and the range replaces the old selection.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        range.insert(shown.at(i).id());
    m_scrolledAway = false;
    m_highlight = range;
    m_library.syncSelectionFromGrid(range, anchor);
    m_view.viewport()->update();
    reconcilePlayOnSelectSoon();
}

void GridSelection::addRangeTo(int index)
{
    const std::optional<QUuid> anchor = m_library.anchorID.get();
    if (!anchor || !m_view.indexOf(*anchor))
        return;
    const QList<ImageAsset>& shown = m_view.shownItems();
    // Starts from the highlight, so earlier picks stay. The anchor is kept, and further ranges
    // start from the same tile.
    QSet<QUuid> ids = m_highlight;
    const int a = *m_view.indexOf(*anchor);
    for (int i = std::min(a, index); i <= std::max(a, index); ++i)
        ids.insert(shown.at(i).id());
    sync(ids, *anchor);
    reconcilePlayOnSelectSoon();
}

void GridSelection::move(ArrowDir dir)
{
    const int n = int(m_view.shownItems().size());
    if (n == 0)
        return;
    const std::optional<QUuid> current = currentID();
    // After a page scroll the first arrow only brings the current item back into view; the next
    // one moves.
    if (m_scrolledAway) {
        m_scrolledAway = false;
        if (current)
            if (const std::optional<int> i = m_view.indexOf(*current))
                m_view.scrollItemIntoView(*i);
        return;
    }
    const std::optional<int> h = current ? m_view.indexOf(*current) : std::nullopt;
    // Nothing is selected, or the current item is not shown: start at the first tile.
    if (!h) {
        selectOnly(0);
        reconcilePlayOnSelectSoon();
        return;
    }
    const std::optional<int> target = GridGeometry::arrowTarget(dir, *h, n, m_view.columnCount());
    // No tile lies that way, so the selection stays as it is.
    if (!target)
        return;
    selectOnly(*target);
    reconcilePlayOnSelectSoon();
}

void GridSelection::extend(ArrowDir dir)
{
    const QList<ImageAsset>& shown = m_view.shownItems();
    const int n = int(shown.size());
    if (n == 0)
        return;
    m_scrolledAway = false;
    // An extension goes on only if both ends are still shown and nobody has changed the selection
    // since; otherwise it begins anew with both ends on the current item.
    const bool valid = m_extendFixed && m_extendCursor && m_view.indexOf(*m_extendFixed)
        && m_view.indexOf(*m_extendCursor) && m_library.selectedIDs.get() == m_extendSelected;
    if (!valid) {
        const std::optional<QUuid> current = currentID();
        if (current && m_view.indexOf(*current)) {
            m_extendFixed = current;
            m_extendCursor = current;
        } else {
            // Without a current item this key press just selects the first tile, and the next one
            // extends from there.
            m_extendFixed.reset();
            m_extendCursor.reset();
            selectOnly(0);
            reconcilePlayOnSelectSoon();
            return;
        }
    }
    const int fixed = *m_view.indexOf(*m_extendFixed);
    const int cursor = *m_view.indexOf(*m_extendCursor);
    // At an edge the cursor stays put. With the fixed end at 5 and the cursor at 7, a step left
    // gives 5 to 6; from a cursor at 5 it crosses over and gives 4 to 5.
    const int moved = GridGeometry::arrowTarget(dir, cursor, n, m_view.columnCount()).value_or(cursor);
    m_extendCursor = shown.at(moved).id();
    QSet<QUuid> range;
    for (int i = std::min(fixed, moved); i <= std::max(fixed, moved); ++i)
        range.insert(shown.at(i).id());
    m_highlight = range;
    m_view.scrollItemIntoView(moved);
    m_extendSelected = range;
    m_library.syncSelectionFromGrid(range, m_extendCursor);
    m_view.viewport()->update();
    reconcilePlayOnSelectSoon();
}

void GridSelection::selectAll()
{
    const QList<ImageAsset>& shown = m_view.shownItems();
    QSet<QUuid> all;
    for (const ImageAsset& asset : shown)
        all.insert(asset.id());
    // An empty grid gives an empty selection without an anchor.
    std::optional<QUuid> anchor;
    if (!shown.isEmpty())
        anchor = shown.first().id();
    m_scrolledAway = false;
    m_highlight = all;
    m_library.syncSelectionFromGrid(all, anchor);
    m_view.viewport()->update();
    reconcilePlayOnSelectSoon();
}

void GridSelection::reconcilePlayOnSelectSoon()
{
    QPointer<CollectionGridView> view(&m_view);
    // The selection is read when the timer fires, so several changes in one turn all settle on the
    // last. The lambda reaches the library through the guarded view and does not hold this object.
    QTimer::singleShot(0, &m_view, [view] {
        if (!view || !UserDefaults::shared().boolValue(playOnSelectKey()))
            return;
        ImageLibrary& lib = view->library();
        const QSet<QUuid>& selected = lib.selectedIDs.get();
        // Playing on selection needs exactly one item; none or several stop it.
        if (selected.size() != 1) {
            lib.gridPlayingID.set(std::nullopt);
            return;
        }
        const QUuid id = *selected.begin();
        for (const ImageAsset& asset : lib.assets.get()) {
            if (asset.id() != id)
                continue;
            if (asset.mediaKind() != MediaKind::video)
                lib.gridPlayingID.set(std::nullopt);
            else if (lib.videoCanPlay(id))
                lib.gridPlayingID.set(id);
            return;
        }
        // The selected id is no longer in the catalog, so nothing may go on playing for it.
        lib.gridPlayingID.set(std::nullopt);
    });
}

} // namespace vt
