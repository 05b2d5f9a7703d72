#pragma once

#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace vt {

class LoupeDragHandle;
class LoupeInnerResizeGrip;
class LoupeResizeGrip;
class MapContainerView;

// A picture that fades in over the one before it (0.15 s), on a placeholder
// colour until the first arrives.
class LoupePicture : public QObject {
    Q_OBJECT
public:
    explicit LoupePicture(QWidget* owner);
    void show(const QImage& image);
    bool hasImage() const { return !m_image.isNull(); }
    const QImage& image() const { return m_image; }
    // Paints into `frame`, clipped to a rounded rectangle of `radius`.
    void paint(QPainter& painter, const QRectF& frame, double radius) const;

    static QColor placeholder();

private:
    QWidget* m_owner;
    QImage m_image;
    QImage m_before;
    QVariantAnimation m_fade;
};

// The inner inset of the loupe: the inner level's picture. Dragging it moves
// it inside the loupe.
class LoupeInnerView : public QWidget {
    Q_OBJECT
public:
    explicit LoupeInnerView(QWidget* parent);
    QPointer<MapContainerView> container;
    LoupePicture& picture() { return m_picture; }
    LoupeInnerResizeGrip* grip = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    LoupePicture m_picture;
    bool m_grabbed = false;
};

// The loupe over the map: the outer level's picture filling it, the inner
// inset, the drag strip along its top and a resize grip in the corner away
// from the one it is pinned to. Clicks, drags and scrolls on the picture pass
// to the map; a right-click (or Ctrl+click) offers "Reset Loupe".
class LoupeView : public QWidget {
    Q_OBJECT
public:
    explicit LoupeView(MapContainerView* container, QWidget* parent);

    std::function<void()> onReset;
    LoupePicture& picture() { return m_picture; }
    LoupeInnerView* innerImageView() const { return m_inner; }
    LoupeDragHandle* dragHandle() const { return m_dragHandle; }
    LoupeResizeGrip* resizeGrip() const { return m_grip; }

    // The loupe's shadow, drawn by the map under the loupe.
    static void paintShadow(QPainter& painter, const QRectF& frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void openMenu(const QPoint& globalPos);

    LoupePicture m_picture;
    LoupeInnerView* m_inner = nullptr;
    LoupeDragHandle* m_dragHandle = nullptr;
    LoupeResizeGrip* m_grip = nullptr;
};

} // namespace vt
