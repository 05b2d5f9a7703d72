/*
 * Turns mouse gestures on the loupe's handles into start, move and end calls on the map container,
 * and paints the corner grips. A left press sets a widget's m_grabbed, moves are forwarded while
 * it is set, and the left release clears it and ends the gesture. The drag strip and the outer
 * grip report points in the container's overlay parent, the inset's grip in the loupe. The
 * container is held by QPointer and checked before use, as it may be destroyed first.
 */
#include "map/ui/LoupeHandles.h"

#include "map/ui/MapContainerView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vt {

namespace {

// A white triangle filling a rounded corner, its inner edge drawn in black.
// `corner` is the corner in the widget's own (y downwards) coordinates.
void paintCorner(QPainter& p, QPointF corner, double dx, double dy, double radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Along the edge to where the rounding starts, round the corner, back.
    const double rx = dx > 0 ? radius : -radius;
    const double ry = dy > 0 ? radius : -radius;
    QPainterPath path;
    // With the corner at (40, 40), dx and dy -12 and radius 8, the outline runs from (28, 40) to
    // (32, 40), curves to (40, 32), goes on to (40, 28) and closes along the diagonal.
    path.moveTo(corner.x() + dx, corner.y());
    path.lineTo(corner.x() + rx, corner.y());
    path.quadTo(corner, QPointF(corner.x(), corner.y() + ry));
    path.lineTo(corner.x(), corner.y() + dy);
    path.closeSubpath();
    p.fillPath(path, Qt::white);
    p.setPen(QPen(Qt::black, 0.5));
    p.drawLine(QPointF(corner.x(), corner.y() + dy), QPointF(corner.x() + dx, corner.y()));
}

// A handle moves with the loupe during a drag, so its own coordinates would shift under the
// pointer; the overlay parent's stay put. mapTo() needs that parent to be an ancestor of `w`.
QPoint inContainer(const QWidget* w, const QMouseEvent* e, const MapContainerView* c)
{
    return w->mapTo(c->overlayParent(), e->position().toPoint());
}

} // namespace

LoupeDragHandle::LoupeDragHandle(MapContainerView* container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setCursor(Qt::OpenHandCursor);
}

void LoupeDragHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_container)
        return event->ignore();
    m_grabbed = true;
    m_container->dragLoupeStart(inContainer(this, event, m_container));
}

void LoupeDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (m_grabbed && m_container)
        m_container->dragLoupeTo(inContainer(this, event, m_container));
}

void LoupeDragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_grabbed || event->button() != Qt::LeftButton)
        return;
    m_grabbed = false;
    if (m_container)
        m_container->dragLoupeEnd();
}

LoupeResizeGrip::LoupeResizeGrip(MapContainerView* container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setCursor(Qt::CrossCursor);
}

void LoupeResizeGrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double w = width(), h = height();
    // In y-down terms the bottom corner is at y = h.
    const QPointF corner(cornerOnLeft ? 0 : w, cornerOnBottom ? h : 0);
    // The signs point inwards from whichever corner is in use: bottom right gives -12, -12.
    paintCorner(p, corner, cornerOnLeft ? 12 : -12, cornerOnBottom ? -12 : 12, 8);
}

void LoupeResizeGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_container)
        return event->ignore();
    m_grabbed = true;
    m_container->resizeLoupeStart(inContainer(this, event, m_container));
}

void LoupeResizeGrip::mouseMoveEvent(QMouseEvent* event)
{
    if (m_grabbed && m_container)
        m_container->resizeLoupeTo(inContainer(this, event, m_container));
}

void LoupeResizeGrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_grabbed || event->button() != Qt::LeftButton)
        return;
    m_grabbed = false;
    if (m_container)
        m_container->resizeLoupeEnd();
}

LoupeInnerResizeGrip::LoupeInnerResizeGrip(MapContainerView* container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setCursor(Qt::CrossCursor);
}

void LoupeInnerResizeGrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintCorner(p, QPointF(width(), height()), -12, -12, 6);
}

void LoupeInnerResizeGrip::mousePressEvent(QMouseEvent* event)
{
    // The grip sits in the inset and the inset in the loupe, so the grandparent is the loupe. The
    // inset changes size during the gesture and would be a poor reference.
    QWidget* loupe = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    if (event->button() != Qt::LeftButton || !m_container || !loupe)
        return event->ignore();
    m_grabbed = true;
    m_container->resizeInnerStart(mapTo(loupe, event->position().toPoint()));
}

void LoupeInnerResizeGrip::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* loupe = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    if (m_grabbed && m_container && loupe)
        m_container->resizeInnerTo(mapTo(loupe, event->position().toPoint()));
}

void LoupeInnerResizeGrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_grabbed || event->button() != Qt::LeftButton)
        return;
    // Cleared even when the container is gone, so no later move is taken for part of this gesture.
    m_grabbed = false;
    if (m_container)
        m_container->resizeInnerEnd();
}

} // namespace vt
