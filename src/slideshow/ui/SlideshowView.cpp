#include "slideshow/ui/SlideshowView.h"

#include "media/MediaDecoders.h"
#include "platform/MainDelivery.h"
#include "slideshow/SlideshowController.h"

#include <QPainter>
#include <QThreadPool>

#include <cmath>

namespace vt {

SlideshowView::SlideshowView(SlideshowController& show, int viewport, QWidget* parent)
    : QWidget(parent)
    , m_show(&show)
    , m_viewport(viewport)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Published values notify before they are stored: read them a turn later.
    m_changes = show.objectWillChange.add([this] { scheduleSync(); });
    scheduleSync();
}

SlideshowView::~SlideshowView() = default;

void SlideshowView::scheduleSync()
{
    if (m_syncPending)
        return;
    m_syncPending = true;
    MainDelivery::post(this, [this] {
        m_syncPending = false;
        sync();
    });
}

QList<QRect> SlideshowView::cellRects() const
{
    QList<QRect> cells;
    if (!m_show)
        return cells;
    const int rows = std::max(m_show->gridRows.get(), 1);
    const int cols = std::max(m_show->gridCols.get(), 1);
    const int border = int(std::lround(m_show->activeBorderThickness.get()));
    const QRect area = rect();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int x0 = area.left() + area.width() * c / cols;
            const int x1 = area.left() + area.width() * (c + 1) / cols;
            const int y0 = area.top() + area.height() * r / rows;
            const int y1 = area.top() + area.height() * (r + 1) / rows;
            const QRect cell
                = QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)).adjusted(border, border, -border, -border);
            cells.append(cell.isValid() ? cell : QRect(QPoint(x0, y0), QSize(0, 0)));
        }
    return cells;
}

QImage SlideshowView::tileImage(int tile) const
{
    const auto it = m_shown.constFind(tile);
    return it == m_shown.constEnd() ? QImage() : it->image;
}

void SlideshowView::sync()
{
    if (!m_show)
        return;
    const QList<SlideshowTileSlot>& tiles = m_show->tiles.get();
    const int per = m_show->perViewport();
    const QList<QRect> cells = cellRects();
    const qreal ratio = devicePixelRatioF();
    QSet<int> present;
    for (int local = 0; local < per && local < cells.size(); ++local) {
        const int tile = m_viewport * per + local;
        if (tile >= tiles.size())
            break;
        const SlideshowTileSlot& slot = tiles.at(tile);
        if (!slot.stillImage.isNull()) {
            // A video's held frame stands for the tile.
            Shown& shown = m_shown[tile];
            shown = { slot.photoURL.value_or(QString()), 0, slot.stillImage, ++m_generation };
            present.insert(tile);
            continue;
        }
        if (!slot.photoURL)
            continue;
        present.insert(tile);
        const QSize cell = cells.at(local).size();
        const int maxPixel = std::max(64, int(std::ceil(std::max(cell.width(), cell.height()) * ratio)));
        Shown& shown = m_shown[tile];
        if (shown.path == *slot.photoURL && shown.maxPixel >= maxPixel)
            continue;
        if (shown.path != *slot.photoURL)
            shown.image = QImage();
        shown.path = *slot.photoURL;
        shown.maxPixel = maxPixel;
        shown.generation = ++m_generation;
        decode(tile, shown.path, maxPixel);
    }
    for (auto it = m_shown.begin(); it != m_shown.end();)
        it = present.contains(it.key()) ? std::next(it) : m_shown.erase(it);
    update();
}

void SlideshowView::decode(int tile, const QString& path, int maxPixel)
{
    const quint64 generation = m_generation;
    QPointer<SlideshowView> self(this);
    QThreadPool::globalInstance()->start([self, tile, path, maxPixel, generation] {
        std::optional<MediaPicture> picture = MediaDecoders::decodeDisplayImage(path, maxPixel, 0);
        QImage image = picture ? picture->image : QImage();
        MainDelivery::post(self.data(), [self, tile, generation, image = std::move(image)] {
            if (!self)
                return;
            auto it = self->m_shown.find(tile);
            if (it == self->m_shown.end() || it->generation != generation)
                return;
            it->image = image;
            self->update();
        });
    });
}

void SlideshowView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_show) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    p.fillRect(rect(), m_show->activeBorderColor.get());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QList<QRect> cells = cellRects();
    const int per = m_show->perViewport();
    for (int local = 0; local < cells.size() && local < per; ++local) {
        const QRect cell = cells.at(local);
        p.fillRect(cell, m_show->activeTileBackground.get());
        const QImage image = tileImage(m_viewport * per + local);
        if (image.isNull() || cell.isEmpty())
            continue;
        const QSizeF fitted = QSizeF(image.size()).scaled(cell.size(), Qt::KeepAspectRatio);
        const QRectF target(
            QPointF(cell.center()) - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        p.drawImage(target, image);
    }
}

void SlideshowView::resizeEvent(QResizeEvent*)
{
    scheduleSync();
}

} // namespace vt
