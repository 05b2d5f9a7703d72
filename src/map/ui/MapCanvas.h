#pragma once

#include "map/BaseMap.h"
#include "map/MapPinCoordinator.h"
#include "map/MapPrefs.h"

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QWidget>

class QToolButton;

namespace vt {

class MapMotion;

// The drawn map: the base map's land, coastlines and borders in the map
// style's colours, the world repeated east and west, and the pins as dots on
// top. Drag pans, the wheel and the zoom buttons zoom, a double click zooms
// in at the pointer. The base map is drawn into a picture a little larger
// than the view and reused while the map only pans.
class MapCanvas : public QWidget {
    Q_OBJECT
public:
    MapCanvas(MapMotion& motion, const MapPinCoordinator& pins, QWidget* parent = nullptr);
    ~MapCanvas() override;

    void setStyle(MapStyle style);
    MapStyle style() const { return m_style; }
    // Drawing the pins can be left out (to measure the base map alone).
    void setDrawsPins(bool draws);
    void setBaseMap(const BaseMap* map);

    // The pins as drawn last, in view points (for tests).
    int pinsDrawn() const { return m_pinsDrawn; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Ring {
        QPolygonF points; // map points
        QRectF bounds;
    };
    struct Layer {
        QList<Ring> rings;
    };
    struct Palette {
        QColor sea;
        QColor land;
        QColor coast;
        QColor border;
        bool borders = true;
    };
    static Palette paletteFor(MapStyle style);
    void loadLayers();
    void drawBase(QPainter& painter);
    void renderBase(QImage& image, double originX, double originY, double scale);
    void drawPins(QPainter& painter);
    void zoomBy(double factor);

    MapMotion& m_motion;
    const MapPinCoordinator& m_pins;
    const BaseMap* m_baseMap = nullptr;
    MapStyle m_style = MapStyle::standardLight;
    Layer m_land[2];
    Layer m_borders[2];
    bool m_drawsPins = true;
    int m_pinsDrawn = 0;
    QImage m_dot;
    QImage m_flaggedDot;
    // The cached base picture: its map origin and scale.
    QImage m_base;
    double m_baseX = 0;
    double m_baseY = 0;
    double m_baseScale = 0;
    bool m_baseValid = false;
    QPointF m_dragFrom;
    bool m_dragging = false;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_zoomOut = nullptr;
};

} // namespace vt
