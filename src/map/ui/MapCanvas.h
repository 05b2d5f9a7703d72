#pragma once

#include "map/BaseMap.h"
#include "map/MapPinCoordinator.h"
#include "map/MapPrefs.h"
#include "map/MapRenderer.h"
#include "map/PinClusters.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QToolButton;

namespace vt {

class MapMotion;

// The drawn map: the base map's land, coastlines and borders in the map
// style's colours, the world repeated east and west, and the pins on top as
// dots with their pictures beside them; pins whose dots overlap merge into a
// cluster with a count badge and the picture of its first member that has
// one; only the pins in and around the view are looked at (PinClusters). A
// click on a pin or its picture selects the pin and shows its callout (the
// file name, and a flagged fix); a click elsewhere clears it. Drag pans, the
// wheel and the zoom buttons zoom, a double click zooms in at the pointer.
// The base map is drawn into a picture a little larger than the view and
// reused while the map only pans. The widgets that float over the map (scale
// bar, loupe, Loupe Zoom panel) are its children, so clicks they do not take
// reach the map.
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
    std::shared_ptr<const MapRenderer> renderer() const { return m_renderer; }
    // The setting "VT.map.thumbnailBelowPin", read at every draw.
    std::function<bool()> picturesBelow;
    // Draws under the floating widgets (the loupe's shadow).
    std::function<void(QPainter&)> paintUnderOverlays;

    // One drawn marker: a pin or a cluster of pins, in view points.
    struct Marker {
        QPointF at;
        QList<int> members; // indices into the annotations, in order
        std::optional<QImage> picture;
        QRectF pictureFrame;
    };
    // The markers drawn: those standing in or near the view.
    const QList<Marker>& markers() const { return m_markers; }
    // The pins as drawn last (for tests).
    int pinsDrawn() const { return m_pinsDrawn; }
    std::optional<QUuid> selectedPin() const { return m_selected; }
    // The marker whose dot or picture lies under the point.
    std::optional<int> markerAt(QPointF point) const;
    // Works out the markers for the current camera (drawing does it too).
    void layoutMarkers();
    // The pins' index and the clustering over it (for tests).
    const PinClusters& clusters() const { return m_clusters; }
    // The name of the nearest town drawn at the edge of the last frame,
    // pointing to it, when it lies out of view; empty when none was.
    QString townHint() const { return m_townHint; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void drawBase(QPainter& painter);
    void drawTownHint(QPainter& painter);
    void drawPins(QPainter& painter);
    void drawCallout(QPainter& painter);
    void zoomBy(double factor);
    void indexPins();
    // Where markers can show: their pictures stand up to about 100 points off.
    QRectF markerArea() const { return QRectF(rect()).adjusted(-120, -120, 120, 120); }
    Marker markerFor(const PinClusters::Cluster& cluster, bool picturesBelow) const;
    // What the base picture's names were kept clear of.
    struct PinsDrawn {
        bool drawn = false;
        quint64 generation = 0;
        int pictures = 0;
        bool below = false;
        bool operator==(const PinsDrawn&) const = default;
    };
    PinsDrawn pinsDrawnNow() const;
    // The boxes of the markers' dots and pictures over `area` (view points),
    // in points of a picture of that area.
    QList<QRectF> pinBoxes(const QRectF& area);

    MapMotion& m_motion;
    const MapPinCoordinator& m_pins;
    std::shared_ptr<const MapRenderer> m_renderer;
    MapStyle m_style = MapStyle::standardLight;
    bool m_drawsPins = true;
    int m_pinsDrawn = 0;
    QList<Marker> m_markers;
    // The pins indexed for the coordinator's annotations of one generation.
    PinClusters m_clusters;
    std::optional<quint64> m_indexedGeneration;
    QHash<QUuid, int> m_pinNumber;
    std::optional<QUuid> m_selected;
    QPointF m_pressAt;
    QImage m_dot;
    QImage m_flaggedDot;
    // The cached base picture: its map origin and scale.
    QImage m_base;
    double m_baseX = 0;
    double m_baseY = 0;
    double m_baseScale = 0;
    bool m_baseValid = false;
    PinsDrawn m_basePins;
    // The town nearest to the view's centre when the base picture was drawn.
    std::optional<MapRenderer::Town> m_nearestTown;
    QString m_townHint;
    QPointF m_dragFrom;
    bool m_dragging = false;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_zoomOut = nullptr;
};

} // namespace vt
