#pragma once

#include <QPointer>
#include <QWidget>

namespace vt {

class MapContainerView;

// The handles that move and size the loupe: each forwards its gesture to the
// map container, which clamps it and stores the result when the mouse goes
// up. The drag strip along the loupe's top edge moves the loupe (open hand),
// the corner grip resizes it and the inset's grip resizes the inset
// (crosshair).
class LoupeDragHandle : public QWidget {
    Q_OBJECT
public:
    LoupeDragHandle(MapContainerView* container, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<MapContainerView> m_container;
    bool m_grabbed = false;
};

class LoupeResizeGrip : public QWidget {
    Q_OBJECT
public:
    LoupeResizeGrip(MapContainerView* container, QWidget* parent);
    bool cornerOnLeft = false;
    bool cornerOnBottom = true;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<MapContainerView> m_container;
    bool m_grabbed = false;
};

class LoupeInnerResizeGrip : public QWidget {
    Q_OBJECT
public:
    LoupeInnerResizeGrip(MapContainerView* container, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<MapContainerView> m_container;
    bool m_grabbed = false;
};

} // namespace vt
