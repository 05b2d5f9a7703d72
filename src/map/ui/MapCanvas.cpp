/*
 * Draws the map in a widget and turns mouse input into camera moves through MapMotion. A paint
 * runs in a fixed order: base picture, hint to the nearest town, pins, callout, then whatever
 * paintUnderOverlays adds. The base picture is cached with the place, scale and pins it was drawn
 * for, and is rendered again when one of these, the size, the style or the base map changes. Pins
 * are handled as indices into the coordinator's annotations, so indexPins must have run for the
 * current generation before clusters or markers are worked out.
 */
#include "map/ui/MapCanvas.h"

#include "map/MapMotion.h"
#include "map/MapWords.h"
#include "map/MarkerArt.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vt {

using MapProjection::worldWidth;

namespace {

// The base picture's corner also moves in steps of this size, so a pan within one step reuses the
// picture.
constexpr int kMargin = 256; // points of base picture beyond each edge
constexpr double kDotHalf = MarkerArt::dotSide / 2;
// How far from the view's centre the nearest town is still pointed to.
constexpr double kTownHintMeters = 100000;

} // namespace

MapCanvas::MapCanvas(MapMotion& motion, const MapPinCoordinator& pins, QWidget* parent)
    : QWidget(parent)
    , m_motion(motion)
    , m_pins(pins)
{
    // Qt does not clear the widget before a paint with this set, so drawBase has to cover the
    // whole view each time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    setMinimumSize(100, 100);
    const qreal ratio = devicePixelRatioF();
    m_dot = MarkerArt::dot(ratio);
    m_flaggedDot = MarkerArt::invalidFixDot(ratio);
    const auto button = [this](const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(28, 28);
        return b;
    };
    m_zoomIn = button(QStringLiteral("+"), MapWords::zoomIn());
    m_zoomOut = button(QStringLiteral("\u2212"), MapWords::zoomOut());
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { zoomBy(2); });
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { zoomBy(0.5); });
    setBaseMap(BaseMap::shared());
}

MapCanvas::~MapCanvas() = default;

void MapCanvas::setBaseMap(const BaseMap* map)
{
    // The shared base map keeps the shared renderer; another map gets one of its own. Through the
    // shared_ptr, a snapshot still running elsewhere keeps the old renderer alive after it is
    // replaced here.
    m_renderer = map == BaseMap::shared() ? MapRenderer::shared() : std::make_shared<MapRenderer>(map);
    m_baseValid = false;
    update();
}

void MapCanvas::setStyle(MapStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    m_baseValid = false;
    update();
}

void MapCanvas::setDrawsPins(bool draws)
{
    m_drawsPins = draws;
    m_baseValid = false;
    update();
}

MapCanvas::PinsDrawn MapCanvas::pinsDrawnNow() const
{
    // The thumbnail count stands beside the generation so that a picture gained at an unchanged
    // generation still makes the base picture stale: names keep clear of pictures as well as dots.
    PinsDrawn now { m_drawsPins, m_pins.annotationsGeneration(), 0, picturesBelow && picturesBelow() };
    for (const MapPinCoordinator::Annotation& a : m_pins.annotations())
        now.pictures += a.thumbnail ? 1 : 0;
    return now;
}

QList<QRectF> MapCanvas::pinBoxes(const QRectF& area)
{
    // The markers over the whole base picture, its margins too.
    QList<QRectF> boxes;
    if (!m_drawsPins)
        return boxes;
    // Markers come in view points, boxes go out in points of the area. With the area's corner at
    // (-300, -280), a marker at (10, 20) gets a box centred on (310, 300).
    const QPointF offset = -area.topLeft();
    const bool below = picturesBelow && picturesBelow();
    for (const PinClusters::Cluster& cluster : m_clusters.clustersIn(m_motion.camera(), area)) {
        const Marker m = markerFor(cluster, below);
        const double half
            = m.members.size() > 1 ? MarkerArt::clusterBadgeSide(m.members.size()) / 2 : kDotHalf;
        boxes.append(QRectF(m.at.x() - half, m.at.y() - half, 2 * half, 2 * half).translated(offset));
        if (m.picture)
            boxes.append(m.pictureFrame.translated(offset));
    }
    return boxes;
}

void MapCanvas::resizeEvent(QResizeEvent*)
{
    m_motion.setViewSize({ double(width()), double(height()) });
    m_zoomIn->move(width() - 36, 8);
    m_zoomOut->move(width() - 36, 40);
    m_baseValid = false;
}

void MapCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawBase(painter);
    if (m_drawsPins) {
        drawPins(painter);
        drawCallout(painter);
    } else {
        m_pinsDrawn = 0;
    }
    if (paintUnderOverlays)
        paintUnderOverlays(painter);
}

void MapCanvas::drawBase(QPainter& painter)
{
    const MapCamera& camera = m_motion.camera();
    const double scale = camera.scale();
    const MapPoint c = camera.center();
    // The view's top-left corner on the plane.
    const double viewX = c.x - width() / 2.0 * scale;
    const double viewY = c.y - height() / 2.0 * scale;
    // The cached picture's corner lies on a grid of steps of a margin, one
    // step or more before the view's: the same view always has the same
    // picture, its names laid out alike however the map came there.
    const double step = kMargin * scale;
    // At scale 1, a view corner at 1000 gives floor(1000 / 256) - 1 = 2 steps, so the picture
    // starts at 512 and the view lies 488 points into it. That offset runs from 256 up to 512, and
    // the picture is 512 points wider than the view, so both sides stay covered.
    const double baseX = (std::floor(viewX / step) - 1) * step;
    const double baseY = (std::floor(viewY / step) - 1) * step;
    const QSizeF wanted(width() + 2 * kMargin, height() + 2 * kMargin);
    // Names keep clear of the pins, so the picture is drawn anew when they change.
    indexPins();
    const PinsDrawn pins = pinsDrawnNow();
    // Exact comparison of the doubles works because an unchanged scale and grid step give the same
    // values by the same arithmetic.
    const bool reusable = m_baseValid && pins == m_basePins && scale == m_baseScale && baseX == m_baseX
        && baseY == m_baseY && m_base.deviceIndependentSize() == wanted;
    const double offX = (viewX - baseX) / scale;
    const double offY = (viewY - baseY) / scale;
    if (!reusable) {
        const qreal ratio = devicePixelRatioF();
        if (m_base.size() != QSize(width() + 2 * kMargin, height() + 2 * kMargin) * ratio) {
            m_base
                = QImage(QSize(width() + 2 * kMargin, height() + 2 * kMargin) * ratio, QImage::Format_RGB32);
            m_base.setDevicePixelRatio(ratio);
        }
        m_baseX = baseX;
        m_baseY = baseY;
        m_baseScale = scale;
        m_basePins = pins;
        // Countries are named within the view, not in the picture's margins.
        m_renderer->render(m_base, m_baseX, m_baseY, scale, m_style, true,
            pinBoxes(QRectF(QPointF(-offX, -offY), wanted)), QRectF(QPointF(offX, offY), QSizeF(size())));
        m_baseValid = true;
        // The town is looked up only along with a new picture, while drawTownHint works out its
        // direction at each paint. The limit is turned from metres into map points at the centre's
        // latitude, as the ratio varies with it.
        m_nearestTown = m_renderer->nearestTown(QPointF(c.x, c.y),
            kTownHintMeters / MapProjection::metersPerMapPoint(camera.centerCoordinate().latitude));
    }
    painter.drawImage(QPointF(-offX, -offY), m_base);
    drawTownHint(painter);
}

void MapCanvas::drawTownHint(QPainter& painter)
{
    // Cleared first, so that each early return below leaves no old hint behind.
    m_townHint.clear();
    if (!m_nearestTown)
        return;
    const MapCamera& camera = m_motion.camera();
    const double scale = camera.scale();
    const MapPoint c = camera.center();
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The way from the view's centre to the town, in view points. x goes through shortestDX
    // instead of a plain difference because the world repeats east and west.
    const QPointF d(
        MapProjection::shortestDX(c.x, m_nearestTown->at.x()) / scale, (m_nearestTown->at.y() - c.y) / scale);
    // A town in view has its own name on the map.
    if (rect().contains((centre + d).toPoint()))
        return;
    // An arrow towards the town, on the side it points to.
    static const char16_t arrows[]
        = { u'\u2192', u'\u2197', u'\u2191', u'\u2196', u'\u2190', u'\u2199', u'\u2193', u'\u2198' };
    const double angle = std::atan2(-d.y(), d.x());
    // Eighths of a turn, anticlockwise from east; y was negated above because it grows downwards
    // in the view. Straight up gives 2; straight down gives -2, which becomes 6; west gives 4
    // whether the angle comes out as pi or -pi.
    const int sector = (int(std::lround(angle / (M_PI / 4))) + 8) % 8;
    const QString arrow = QString(QChar(arrows[sector]));
    MapRenderer::Label label = m_nearestTown->label;
    // Sectors 3 to 5 point left, so there the arrow leads the name; otherwise it follows.
    label.text = sector >= 3 && sector <= 5 ? arrow + QLatin1Char(' ') + label.text
                                            : label.text + QLatin1Char(' ') + arrow;
    const QSizeF size(QFontMetricsF(label.font).horizontalAdvance(label.text), label.box.height());
    // On the edge of the view inset by the label, on the line to the town.
    const double halfW = std::max(1.0, width() / 2.0 - size.width() / 2 - 12);
    const double halfH = std::max(1.0, height() / 2.0 - size.height() / 2 - 12);
    // The smaller factor meets the nearer edge; 1e9 rules out an axis without offset. In a view of
    // 800 x 600 with a label of 100 x 20, halfW is 338 and halfH 278. A town at (1000, -200) gives
    // min(0.338, 1.39), so the label is centred on (738, 232.4) and ends 12 points before the
    // right edge.
    const double t
        = std::min(d.x() == 0 ? 1e9 : halfW / std::abs(d.x()), d.y() == 0 ? 1e9 : halfH / std::abs(d.y()));
    const QPointF at = centre + d * t;
    label.box = QRectF(at - QPointF(size.width() / 2, size.height() / 2), size);
    MapRenderer::drawLabels(painter, { label }, MapRenderer::paletteFor(m_style));
    m_townHint = label.text;
}

void MapCanvas::indexPins()
{
    // No generation is stored until the first call, so that one always builds the index.
    if (m_indexedGeneration == m_pins.annotationsGeneration())
        return;
    const QList<MapPinCoordinator::Annotation>& annotations = m_pins.annotations();
    std::vector<MapPoint> points;
    points.reserve(size_t(annotations.size()));
    m_pinNumber.clear();
    // The number i ties together the point, the pin's ID and the annotation. Clusters hand it back
    // as a member, so the points must keep the annotations' order.
    for (int i = 0; i < annotations.size(); ++i) {
        points.push_back(MapProjection::point(annotations.at(i).coordinate));
        m_pinNumber.insert(annotations.at(i).pinID, i);
    }
    m_clusters.setPins(points);
    m_indexedGeneration = m_pins.annotationsGeneration();
}

MapCanvas::Marker MapCanvas::markerFor(const PinClusters::Cluster& cluster, bool below) const
{
    // Members are used as indices without a check here, so the cluster must come from the current
    // annotations.
    const QList<MapPinCoordinator::Annotation>& annotations = m_pins.annotations();
    Marker m { cluster.at, cluster.members, std::nullopt, {} };
    // A cluster shows the picture of its first member, in pin order, that has one.
    for (int i : std::as_const(m.members)) {
        if (annotations.at(i).thumbnail) {
            m.picture = annotations.at(i).thumbnail;
            break;
        }
    }
    if (!m.picture)
        return m;
    const double side
        = m.members.size() > 1 ? MarkerArt::clusterBadgeSide(m.members.size()) : MarkerArt::dotSide;
    const QRectF frame
        = MarkerArt::pictureFrame(m.picture->deviceIndependentSize(), QSizeF(side, side), true, below);
    // The frame was worked out around a box at the origin; this moves it to the marker, whose
    // position is that box's centre.
    m.pictureFrame = frame.translated(m.at.x() - side / 2, m.at.y() - side / 2);
    return m;
}

void MapCanvas::layoutMarkers()
{
    // A click gets here outside a paint, when the annotations may have changed since the last one.
    indexPins();
    m_markers.clear();
    // Markers further out show neither their dot nor their picture.
    const QList<PinClusters::Cluster> clusters = m_clusters.clustersIn(m_motion.camera(), markerArea());
    const bool below = picturesBelow && picturesBelow();
    m_markers.reserve(clusters.size());
    for (const PinClusters::Cluster& cluster : clusters)
        m_markers.append(markerFor(cluster, below));
}

std::optional<int> MapCanvas::markerAt(QPointF point) const
{
    // The front-most first: markers are drawn in order.
    for (int i = int(m_markers.size()) - 1; i >= 0; --i) {
        const Marker& m = m_markers.at(i);
        const double half
            = m.members.size() > 1 ? MarkerArt::clusterBadgeSide(m.members.size()) / 2 : kDotHalf;
        // Dot and picture are both tried before the next marker, so a front marker's picture wins
        // over a dot behind it. A dot is hit over its whole square.
        if (std::abs(point.x() - m.at.x()) <= half && std::abs(point.y() - m.at.y()) <= half)
            return i;
        if (m.picture && m.pictureFrame.contains(point))
            return i;
    }
    return std::nullopt;
}

void MapCanvas::drawPins(QPainter& painter)
{
    layoutMarkers();
    const QList<MapPinCoordinator::Annotation>& annotations = m_pins.annotations();
    const qreal ratio = devicePixelRatioF();
    // Counts pins, not markers: a cluster of 5 and two single pins make 7.
    int drawn = 0;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Marker& m : std::as_const(m_markers)) {
        if (m.picture) {
            QPainterPath clip;
            clip.addRoundedRect(m.pictureFrame, 6, 6);
            painter.save();
            painter.setClipPath(clip);
            painter.drawImage(m.pictureFrame, *m.picture);
            painter.restore();
            // The clip is undone before this stroke: the line runs along the path's middle, and
            // its outer half would be cut off.
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(clip);
        }
        if (m.members.size() > 1) {
            const QImage badge = MarkerArt::clusterBadge(m.members.size(), ratio);
            const double half = MarkerArt::clusterBadgeSide(m.members.size()) / 2;
            painter.drawImage(QPointF(m.at.x() - half, m.at.y() - half), badge);
        } else {
            const MapPinCoordinator::Annotation& a = annotations.at(m.members.first());
            painter.drawImage(
                QPointF(m.at.x() - kDotHalf, m.at.y() - kDotHalf), a.gpsFlagged ? m_flaggedDot : m_dot);
        }
        drawn += m.members.size();
    }
    m_pinsDrawn = drawn;
}

void MapCanvas::drawCallout(QPainter& painter)
{
    if (!m_selected)
        return;
    // The selection is kept by ID since indices change with the annotations. A selected pin that
    // is gone or merged into a cluster shows no callout but stays selected, so the callout returns
    // once the pin stands alone again.
    const auto number = m_pinNumber.constFind(*m_selected);
    if (number == m_pinNumber.constEnd())
        return;
    // Its marker may stand off screen with the callout reaching in.
    const PinClusters::Cluster cluster = m_clusters.clusterOf(m_motion.camera(), *number);
    if (cluster.members.size() != 1)
        return;
    const Marker m = markerFor(cluster, picturesBelow && picturesBelow());
    const MapPinCoordinator::Annotation& a = m_pins.annotations().at(m.members.first());
    const QFontMetrics title(font());
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    const QFontMetrics sub(small);
    // The text gets 10 points of room at each side and 6 above and below: texts 120 and 90 wide
    // make a box 140 wide.
    const int width = std::max(title.horizontalAdvance(a.title), sub.horizontalAdvance(a.subtitle)) + 20;
    const int height = title.height() + (a.subtitle.isEmpty() ? 0 : sub.height()) + 12;
    QRectF box(m.at.x() - width / 2.0, m.at.y() - kDotHalf - 8 - height, width, height);
    // A picture standing above the pin would be covered, so the box moves to 6 points above it.
    // Otherwise the box stays 8 points over the dot.
    if (m.picture && m.pictureFrame.bottom() <= m.at.y())
        box.moveBottom(m.pictureFrame.top() - 6);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(box.adjusted(10, 6, -10, 0), Qt::AlignLeft | Qt::AlignTop, a.title);
    if (!a.subtitle.isEmpty()) {
        painter.setFont(small);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(
            box.adjusted(10, 6 + title.height(), -10, 0), Qt::AlignLeft | Qt::AlignTop, a.subtitle);
    }
}

void MapCanvas::zoomBy(double factor)
{
    // A button click is a whole gesture and ends at once, unlike a drag, which ends on release.
    m_motion.zoomAt(factor, width() / 2.0, height() / 2.0);
    m_motion.endGesture();
}

void MapCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    // m_dragFrom follows the pointer from move to move, while m_pressAt stays put to tell a click
    // from a drag on release.
    m_dragFrom = event->position();
    m_pressAt = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const QPointF now = event->position();
    m_motion.panBy(now.x() - m_dragFrom.x(), now.y() - m_dragFrom.y());
    m_dragFrom = now;
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    unsetCursor();
    m_motion.endGesture();
    const QPointF at = event->position();
    if (std::abs(at.x() - m_pressAt.x()) > 3 || std::abs(at.y() - m_pressAt.y()) > 3)
        return;
    // A click: a pin's dot or picture selects it; a cluster shows no callout.
    layoutMarkers();
    const std::optional<int> hit = markerAt(at);
    // Stays empty over bare map or a cluster, which clears the selection.
    std::optional<QUuid> selected;
    if (hit && m_markers.at(*hit).members.size() == 1)
        selected = m_pins.annotations().at(m_markers.at(*hit).members.first()).pinID;
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // This press does not reach mousePressEvent, so m_dragging stays false and the release that
    // follows changes no selection.
    if (event->button() != Qt::LeftButton)
        return;
    m_motion.zoomAt(2, event->position().x(), event->position().y());
    m_motion.endGesture();
}

void MapCanvas::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120 units. One notch zooms by 2^0.5, about 1.41, two notches double, and
    // one notch back gives about 0.71.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    m_motion.zoomAt(std::pow(2.0, steps / 2), event->position().x(), event->position().y());
    m_motion.endGesture();
}

} // namespace vt
