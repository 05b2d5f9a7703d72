#pragma once

#include "grid/GridGeometry.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

class CollectionGridView;
class ImageLibrary;

// The thumbnail grid's selection: arrows, Shift with arrows or a click, Ctrl
// with a click, the band and Select All change it here and hand it to the
// library, which stays the source of truth. The highlight is what the tiles
// show meanwhile. A Shift range keeps its fixed end while the library's
// selection is the one it made. Main thread.
class GridSelection {
public:
    GridSelection(CollectionGridView& view, ImageLibrary& library);

    const QSet<QUuid>& highlight() const { return m_highlight; }
    // Takes the library's selection; whether the highlight changed.
    bool follow(const QSet<QUuid>& selected);

    // The item the keys act from: the anchor when selected, else the first
    // selected item in the shown order.
    std::optional<QUuid> currentID() const;
    // Page keys scrolled the selection away: the next arrow brings it back.
    bool scrolledAway() const { return m_scrolledAway; }
    void setScrolledAway() { m_scrolledAway = true; }

    // Hands `ids` to the library; the anchor is the last clicked item when
    // selected, else the library's anchor when selected, else the first shown.
    void sync(const QSet<QUuid>& ids, std::optional<QUuid> lastClicked);
    // The item alone, left where it is in view.
    void selectAlone(const QUuid& id);
    // The item at the index alone, scrolled into view.
    void selectOnly(int index);
    // Shift-click: the range from the fixed end; false when there is none.
    bool extendTo(int index);
    // Shift-Ctrl-click: the range from the anchor added to the selection.
    void addRangeTo(int index);
    void move(GridGeometry::ArrowDir dir);
    void extend(GridGeometry::ArrowDir dir);
    void selectAll();
    // The setting "play video on select".
    static QString playOnSelectKey();
    // One turn later: with "play video on select" on, a single selected video
    // plays in its tile and anything else stops the one playing.
    void reconcilePlayOnSelectSoon();

private:
    void selectRange(int from, int to, std::optional<QUuid> anchor);

    CollectionGridView& m_view;
    ImageLibrary& m_library;
    QSet<QUuid> m_highlight;
    bool m_scrolledAway = false;
    std::optional<QUuid> m_extendFixed;
    std::optional<QUuid> m_extendCursor;
    QSet<QUuid> m_extendSelected;
};

} // namespace vt
