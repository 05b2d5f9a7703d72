#pragma once

#include "platform/Published.h"
#include "slideshow/SlideshowController.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vt {

class SlideshowTileCell;

// The block of tiles one viewport shows: from `start` (0 when none), in a
// grid of `rows` × `cols` (the show's own grid when none), with the active
// marker of viewport `viewportIndex`.
struct SlideshowOverlaySlice {
    std::optional<int> start;
    std::optional<int> rows;
    std::optional<int> cols;
    int viewportIndex = 0;
};

// The grid of one viewport of a running show: the pane, window or full-screen
// show of a catalog window (the whole grid), or one screen of a show on all
// screens (its own block of tiles). Tiles touch the viewport's edges and stand
// the border thickness apart over the border colour. It only draws what the
// controller publishes, again after every change of the controller or its
// library. Main thread.
class SlideshowOverlay : public QWidget {
    Q_OBJECT
public:
    using Slice = SlideshowOverlaySlice;

    explicit SlideshowOverlay(SlideshowController& controller, Slice slice = {}, QWidget* parent = nullptr);
    ~SlideshowOverlay() override;

    // Draws the controller's state now rather than on the next turn.
    void refresh();
    const QList<SlideshowTileCell*>& cells() const { return m_cells; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRefresh();
    void watchLibrary();

    QPointer<SlideshowController> m_controller;
    Slice m_slice;
    QList<SlideshowTileCell*> m_cells;
    Subscription m_watch;
    Subscription m_libraryWatch;
    const void* m_watchedLibrary = nullptr;
    bool m_pending = false;
};

} // namespace vt
