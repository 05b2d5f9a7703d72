#include "slideshow/ui/SlideshowVideoView.h"

#include "media/ui/VideoSpinner.h"
#include "platform/ui/VideoFrameScaler.h"
#include "slideshow/SlideshowTileGeometry.h"
#include "slideshow/ui/SlideshowQtPlayer.h"

#include <QPainter>

namespace vt {

SlideshowVideoView::SlideshowVideoView(QWidget* parent)
    : QWidget(parent)
    , m_spinner(new VideoSpinner(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

SlideshowVideoView::~SlideshowVideoView()
{
    m_spinner->stop();
}

void SlideshowVideoView::setPlayer(SlideshowQtPlayer* player)
{
    if (player == m_player)
        return;
    disconnect(m_frames);
    m_player = player;
    if (player) {
        m_frames = connect(player, &SlideshowQtPlayer::frameChanged, this, qOverload<>(&QWidget::update));
        m_spinner->watch(this, player->player());
    } else {
        m_spinner->stop();
    }
    update();
}

void SlideshowVideoView::setQuarterTurns(int turns)
{
    if ((turns & 3) == m_quarterTurns)
        return;
    m_quarterTurns = turns & 3;
    update();
}

void SlideshowVideoView::setSizing(SlideshowSizing sizing, double zoom)
{
    m_sizing = sizing;
    m_zoom = zoom;
    update();
}

QRectF SlideshowVideoView::videoRect() const
{
    if (!m_player || m_player->frame().isNull())
        return {};
    const int turns = (m_quarterTurns + m_player->frameTurns()) & 3;
    QSizeF medium = m_player->frame().size();
    if (turns & 1)
        medium.transpose();
    return SlideshowTileGeometry::rect(medium, QRectF(rect()), m_zoom, m_sizing);
}

void SlideshowVideoView::paintEvent(QPaintEvent*)
{
    if (!m_player)
        return;
    const double pixels = devicePixelRatioF();
    const QImage& frame = m_player->frame();
    const int turns = (m_quarterTurns + m_player->frameTurns()) & 3;
    if (frame.isNull()) {
        // Until the first frame, its shape is not known: the whole tile.
        const QSizeF whole = QSizeF(size()) * pixels;
        m_player->setPictureBounds((turns & 1 ? whole.transposed() : whole).toSize());
        return;
    }
    const QRectF target = videoRect();
    QSizeF drawn = target.size();
    if (turns & 1)
        drawn.transpose();
    // Later frames are made at the size they are drawn, never beyond the tile
    // and its zoom.
    m_player->setPictureBounds((drawn * pixels).toSize());
    // Sized, centred on the origin, turned, then placed on the target.
    const QTransform placing
        = QTransform::fromScale(drawn.width() / frame.width(), drawn.height() / frame.height())
        * QTransform::fromTranslate(-drawn.width() / 2, -drawn.height() / 2)
        * QTransform().rotate(90.0 * turns)
        * QTransform::fromTranslate(target.center().x(), target.center().y());
    const std::optional<QTransform> exact = VideoFrameScaler::pixelExact(placing, pixels);
    QPainter painter(this);
    // One made at the drawn size is copied pixel for pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
    painter.setTransform(exact ? *exact : placing);
    painter.drawImage(QPointF(0, 0), frame);
}

} // namespace vt
