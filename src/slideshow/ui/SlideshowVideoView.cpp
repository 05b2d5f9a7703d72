#include "slideshow/ui/SlideshowVideoView.h"

#include "media/ui/VideoSpinner.h"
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
    if (!m_player || m_player->frame().isNull())
        return;
    const QImage& frame = m_player->frame();
    const int turns = (m_quarterTurns + m_player->frameTurns()) & 3;
    const QRectF target = videoRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(target.center());
    painter.rotate(90.0 * turns);
    QSizeF drawn = target.size();
    if (turns & 1)
        drawn.transpose();
    painter.drawImage(QRectF(-drawn.width() / 2, -drawn.height() / 2, drawn.width(), drawn.height()), frame);
}

} // namespace vt
