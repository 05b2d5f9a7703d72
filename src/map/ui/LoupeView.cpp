/*
 * Draws the loupe: the outer picture, the inset with its own picture over it, their borders and
 * shadows, and a menu that resets it. New images enter through LoupePicture::show(), which
 * crossfades and asks its owner widget to repaint; the owner's paintEvent() then calls paint().
 * The inset sends its drags to the map container, while the loupe lets ordinary clicks through.
 */
#include "map/ui/LoupeView.h"

#include "map/MapWords.h"
#include "map/ui/LoupeHandles.h"
#include "map/ui/MapContainerView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vt {

LoupePicture::LoupePicture(QWidget* owner)
    : QObject(owner)
    , m_owner(owner)
{
    m_fade.setDuration(150);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
    // The old image is no longer needed once the new one is fully opaque.
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        m_before = {};
        m_owner->update();
    });
}

QColor LoupePicture::placeholder()
{
    return QColor::fromRgbF(0.9f, 0.91f, 0.89f);
}

void LoupePicture::show(const QImage& image)
{
    m_before = m_image;
    m_image = image;
    // start() does nothing on a running animation, so it is stopped first. An image arriving in
    // mid-fade thus starts again at 0 over the one that was coming in.
    m_fade.stop();
    if (m_before.isNull()) {
        m_owner->update();
        return;
    }
    m_fade.start();
}

void LoupePicture::paint(QPainter& painter, const QRectF& frame, double radius) const
{
    QPainterPath clip;
    clip.addRoundedRect(frame, radius, radius);
    painter.save();
    painter.setClipPath(clip);
    painter.fillRect(frame, placeholder());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool fading = m_fade.state() == QAbstractAnimation::Running && !m_before.isNull();
    if (fading)
        painter.drawImage(frame, m_before);
    if (!m_image.isNull()) {
        // The old image stays at full opacity and the new one is laid over it: halfway, at 75 ms,
        // opacity 0.5 mixes the two equally.
        if (fading)
            painter.setOpacity(m_fade.currentValue().toDouble());
        painter.drawImage(frame, m_image);
    }
    painter.restore();
}

LoupeInnerView::LoupeInnerView(QWidget* parent)
    : QWidget(parent)
    , m_picture(this)
{
}

void LoupeInnerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    m_picture.paint(p, frame, 6);
    p.setPen(QPen(QColor(128, 128, 128, 128), 2));
    p.setBrush(Qt::NoBrush);
    // Inset by 1 with radius 5, the 2-wide pen's outer edge follows the picture's radius of 6.
    p.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 5, 5);
}

void LoupeInnerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !container || !parentWidget()) {
        event->ignore();
        return;
    }
    m_grabbed = true;
    // Points are given in the loupe's coordinates, as the inset itself moves during the drag.
    container->dragInnerStart(mapTo(parentWidget(), event->position().toPoint()));
}

void LoupeInnerView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_grabbed || !container || !parentWidget())
        return;
    container->dragInnerTo(mapTo(parentWidget(), event->position().toPoint()));
}

void LoupeInnerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_grabbed || event->button() != Qt::LeftButton)
        return;
    m_grabbed = false;
    if (container)
        container->dragInnerEnd();
}

LoupeView::LoupeView(MapContainerView* container, QWidget* parent)
    : QWidget(parent)
    , m_picture(this)
{
    // Later siblings stack on top, so the drag strip and the corner grip lie above the inset and
    // get the mouse first where they overlap.
    m_inner = new LoupeInnerView(this);
    m_inner->container = container;
    m_inner->grip = new LoupeInnerResizeGrip(container, m_inner);
    m_dragHandle = new LoupeDragHandle(container, this);
    m_grip = new LoupeResizeGrip(container, this);
}

void LoupeView::paintShadow(QPainter& painter, const QRectF& frame)
{
    // A soft shadow 2 points right and down, as several fading rings.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF base = frame.translated(2, 2);
    // Eight translucent shapes overlap, from 4 points outside the base down to half a point. Each
    // has alpha 11, so the middle is darkest and the rim fades out.
    for (int i = 8; i >= 1; --i) {
        painter.setBrush(QColor(0, 0, 0, int(0.35 * 255 / 8)));
        painter.drawRoundedRect(
            base.adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), 8 + i / 2.0, 8 + i / 2.0);
    }
    painter.restore();
}

void LoupeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    m_picture.paint(p, frame, 8);
    // The inset cannot paint outside its own rectangle, so its parent draws the shadow here and
    // the inset is then painted on top.
    if (!m_inner->isHidden()) {
        const QRectF inner = QRectF(m_inner->geometry()).translated(1, 1);
        p.setPen(Qt::NoPen);
        for (int i = 5; i >= 1; --i) {
            p.setBrush(QColor(0, 0, 0, int(0.35 * 255 / 5)));
            p.drawRoundedRect(inner.adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), 6 + i / 2.0, 6 + i / 2.0);
        }
    }
    p.setPen(QPen(QColor(0, 0, 0, 128), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void LoupeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        openMenu(event->globalPosition().toPoint());
        return;
    }
    // Every other click on the picture pans the map below.
    event->ignore();
}

void LoupeView::contextMenuEvent(QContextMenuEvent* event)
{
    openMenu(event->globalPos());
}

void LoupeView::openMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* reset = menu.addAction(MapWords::resetLoupe());
    connect(reset, &QAction::triggered, this, [this] {
        if (onReset)
            onReset();
    });
    // Blocks until the menu closes; onReset runs from inside this call.
    menu.exec(globalPos);
}

} // namespace vt
