#include "slideshow/ui/SlideshowOverlay.h"

#include "library/ImageLibrary.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowTileGeometry.h"
#include "slideshow/SlideshowTileTurns.h"
#include "slideshow/ui/SlideshowQtPlayer.h"
#include "slideshow/ui/SlideshowTileCell.h"

#include <QPainter>
#include <QTimer>

namespace vt {

SlideshowOverlay::SlideshowOverlay(SlideshowController& controller, Slice slice, QWidget* parent)
    : QWidget(parent)
    , m_controller(&controller)
    , m_slice(slice)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A running show takes the keyboard of its window.
    setFocusPolicy(Qt::StrongFocus);
    m_watch = controller.objectWillChange.add([this] { scheduleRefresh(); });
    refresh();
}

SlideshowOverlay::~SlideshowOverlay() = default;

void SlideshowOverlay::scheduleRefresh()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void SlideshowOverlay::watchLibrary()
{
    ImageLibrary* library = m_controller ? m_controller->library.data() : nullptr;
    if (library == m_watchedLibrary)
        return;
    m_watchedLibrary = library;
    m_libraryWatch = library ? library->objectWillChange.add([this] { scheduleRefresh(); }) : Subscription();
}

void SlideshowOverlay::refresh()
{
    m_pending = false;
    if (!m_controller)
        return;
    watchLibrary();
    const SlideshowController& c = *m_controller;
    const int rows = std::max(1, m_slice.rows.value_or(c.gridRows.get()));
    const int cols = std::max(1, m_slice.cols.value_or(c.gridCols.get()));
    const double t = c.activeBorderThickness.get();
    const QSizeF tile = SlideshowTileGeometry::tileSize(size(), rows, cols, t);
    const std::optional<double> maxPixel = SlideshowTileGeometry::decodeMaxPixel(tile, rows, cols);
    const int count = rows * cols;
    while (m_cells.size() < count) {
        auto* cell = new SlideshowTileCell(this);
        cell->show();
        m_cells << cell;
    }
    while (m_cells.size() > count)
        delete m_cells.takeLast();

    SlideshowTileCell::Look look;
    look.background = c.activeTileBackground.get();
    look.overlayShow = c.activeOverlayShow.get();
    look.overlayFields = c.activeOverlayFields.get();
    look.overlayColour = c.activeOverlayColor.get();
    look.alignment = c.activeOverlayAlignment.get();
    look.fontName = c.activeOverlayFontName.get();
    look.fontSize = c.activeOverlayFontSize.get();
    look.sizing = c.settings().tileSizingPref.get();
    look.zoom = c.settings().tileZoomPref.get();

    const QList<SlideshowTileSlot>& tiles = c.tiles.get();
    const QList<double>& progress = c.slotProgress.get();
    const QList<int>& active = c.activeTileIndex.get();
    const ImageLibrary* library = c.library.data();
    const int start = m_slice.start.value_or(0);
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < cols; ++col) {
            SlideshowTileCell* cell = m_cells.at(r * cols + col);
            cell->setGeometry(SlideshowTileGeometry::tileRect(size(), rows, cols, t, r, col).toRect());
            const int g = start + r * cols + col;
            SlideshowTileCell::Content content;
            if (g < tiles.size() && g < progress.size()) {
                const SlideshowTileSlot& slot = tiles.at(g);
                if (slot.currentID && library)
                    if (const ImageAsset* item = library->item(*slot.currentID))
                        content.asset = *item;
                content.player = slot.player;
                content.photoPath = slot.photoURL;
                content.still = slot.stillImage;
                content.decodeMaxPixel = maxPixel;
                QString path;
                if (content.photoPath)
                    path = *content.photoPath;
                else if (auto* player = dynamic_cast<SlideshowQtPlayer*>(slot.player.get()))
                    path = player->path();
                content.turns = slot.stillImage.isNull() || slot.player
                    ? SlideshowTileTurns::forPath(library, path)
                    : 0;
                content.showsProgressBar = count == 1;
                content.isActive = count >= 2 && m_slice.viewportIndex >= 0
                    && m_slice.viewportIndex < active.size() && active.at(m_slice.viewportIndex) == g;
                content.progress = progress.at(g);
                content.isPaused = c.isPaused.get();
            }
            cell->set(content, look, library);
        }
    }
    update();
}

void SlideshowOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void SlideshowOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_controller ? m_controller->activeBorderColor.get() : QColor(Qt::black));
}

} // namespace vt
