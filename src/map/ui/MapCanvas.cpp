#include "map/ui/MapCanvas.h"

#include "map/MapMotion.h"
#include "map/MapWords.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace vt {

using MapProjection::worldWidth;

namespace {

constexpr int kMargin = 256; // points of base picture beyond each edge
constexpr double kFineBelow = worldWidth / 6; // visible widths under 60° use the fine level
constexpr int kDotSide = 14;

QImage dotImage(const QColor& fill, qreal ratio)
{
    QImage image(QSize(kDotSide, kDotSide) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, kDotSide - 3, kDotSide - 3));
    return image;
}

} // namespace

MapCanvas::MapCanvas(MapMotion& motion, const MapPinCoordinator& pins, QWidget* parent)
    : QWidget(parent)
    , m_motion(motion)
    , m_pins(pins)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    setMinimumSize(100, 100);
    const qreal ratio = devicePixelRatioF();
    m_dot = dotImage(QColor(0xE0, 0x3A, 0x2F), ratio);
    m_flaggedDot = dotImage(QColor(0xF0, 0xA0, 0x20), ratio);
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
    m_baseMap = map;
    loadLayers();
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
    update();
}

void MapCanvas::loadLayers()
{
    for (int level = 0; level < 2; ++level) {
        m_land[level] = {};
        m_borders[level] = {};
    }
    if (!m_baseMap)
        return;
    for (const BaseMap::Layer& layer : m_baseMap->layers()) {
        Layer& into
            = layer.kind == BaseMap::Kind::land ? m_land[int(layer.level)] : m_borders[int(layer.level)];
        for (qsizetype i = 0; i < layer.pathCount(); ++i) {
            Ring ring;
            const std::uint32_t from = layer.starts.at(i);
            const std::uint32_t to = layer.starts.at(i + 1);
            ring.points.reserve(to - from);
            for (std::uint32_t n = from; n < to; ++n) {
                const BaseMap::Point& p = layer.points.at(n);
                ring.points.append(QPointF(p.x * BaseMap::gridToMapPoints, p.y * BaseMap::gridToMapPoints));
            }
            ring.bounds = ring.points.boundingRect();
            into.rings.append(std::move(ring));
        }
    }
}

MapCanvas::Palette MapCanvas::paletteFor(MapStyle style)
{
    switch (style) {
    case MapStyle::standardDark:
        return { QColor(0x1F, 0x2A, 0x36), QColor(0x3A, 0x3E, 0x42), QColor(0x55, 0x5C, 0x63),
            QColor(0x70, 0x70, 0x78), true };
    case MapStyle::satellite:
        return { QColor(0x0E, 0x2A, 0x47), QColor(0x4B, 0x5E, 0x32), QColor(0x3A, 0x4A, 0x2A), QColor(),
            false };
    case MapStyle::hybrid:
        return { QColor(0x0E, 0x2A, 0x47), QColor(0x4B, 0x5E, 0x32), QColor(0x3A, 0x4A, 0x2A),
            QColor(0xE8, 0xE0, 0xC8), true };
    case MapStyle::standardLight:
        break;
    }
    return { QColor(0xA8, 0xCF, 0xE8), QColor(0xF3, 0xF0, 0xE8), QColor(0x9A, 0xB4, 0xC4),
        QColor(0xB8, 0xA0, 0xB8), true };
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
    if (m_drawsPins)
        drawPins(painter);
    else
        m_pinsDrawn = 0;
}

void MapCanvas::drawBase(QPainter& painter)
{
    const MapCamera& camera = m_motion.camera();
    const double scale = camera.scale();
    const MapPoint c = camera.center();
    // The view's top-left corner on the plane.
    const double viewX = c.x - width() / 2.0 * scale;
    const double viewY = c.y - height() / 2.0 * scale;
    // Where the view's corner lies in the cached picture, in points; the
    // east-west offset is taken within one world width.
    const double offX = m_baseValid ? MapProjection::shortestDX(m_baseX, viewX) / scale : 0;
    const double offY = m_baseValid ? (viewY - m_baseY) / scale : 0;
    const QSizeF wanted(width() + 2 * kMargin, height() + 2 * kMargin);
    const bool reusable = m_baseValid && scale == m_baseScale && offX >= 0 && offX <= 2 * kMargin && offY >= 0
        && offY <= 2 * kMargin && m_base.deviceIndependentSize() == wanted;
    if (!reusable) {
        const qreal ratio = devicePixelRatioF();
        if (m_base.size() != QSize(width() + 2 * kMargin, height() + 2 * kMargin) * ratio) {
            m_base
                = QImage(QSize(width() + 2 * kMargin, height() + 2 * kMargin) * ratio, QImage::Format_RGB32);
            m_base.setDevicePixelRatio(ratio);
        }
        m_baseX = viewX - kMargin * scale;
        m_baseY = viewY - kMargin * scale;
        m_baseScale = scale;
        renderBase(m_base, m_baseX, m_baseY, scale);
        m_baseValid = true;
        painter.drawImage(QPointF(-kMargin, -kMargin), m_base);
        return;
    }
    painter.drawImage(QPointF(-offX, -offY), m_base);
}

void MapCanvas::renderBase(QImage& image, double originX, double originY, double scale)
{
    const Palette palette = paletteFor(m_style);
    image.fill(palette.sea);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = image.deviceIndependentSize();
    const double spanX = size.width() * scale;
    const int level = spanX < kFineBelow ? 1 : 0;
    const QRectF visible(originX, originY, spanX, size.height() * scale);
    // Every copy of the world that the picture shows.
    const int firstCopy = int(std::floor(originX / worldWidth));
    const int lastCopy = int(std::floor((originX + spanX) / worldWidth));
    QPainterPath land;
    land.setFillRule(Qt::WindingFill);
    QPainterPath borders;
    for (int copy = firstCopy; copy <= lastCopy; ++copy) {
        const QRectF local = visible.translated(-copy * worldWidth, 0);
        const QTransform t = QTransform::fromTranslate(copy * worldWidth, 0);
        for (const Ring& ring : m_land[level].rings) {
            if (ring.bounds.intersects(local))
                land.addPolygon(t.map(ring.points));
        }
        if (palette.borders) {
            for (const Ring& line : m_borders[level].rings) {
                if (!line.bounds.intersects(local))
                    continue;
                const QPolygonF moved = t.map(line.points);
                borders.moveTo(moved.first());
                for (qsizetype i = 1; i < moved.size(); ++i)
                    borders.lineTo(moved.at(i));
            }
        }
    }
    p.setTransform(QTransform(1 / scale, 0, 0, 1 / scale, -originX / scale, -originY / scale));
    p.setPen(QPen(palette.coast, 0));
    p.setBrush(palette.land);
    p.drawPath(land);
    if (palette.borders) {
        QPen pen(palette.border, 0);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(borders);
    }
}

void MapCanvas::drawPins(QPainter& painter)
{
    const MapCamera& camera = m_motion.camera();
    int drawn = 0;
    const double half = kDotSide / 2.0;
    for (const MapPinCoordinator::Annotation& a : m_pins.annotations()) {
        double x = 0, y = 0;
        camera.viewPointOf(MapProjection::point(a.coordinate), x, y);
        if (x < -half || y < -half || x > width() + half || y > height() + half)
            continue;
        painter.drawImage(QPointF(x - half, y - half), a.gpsFlagged ? m_flaggedDot : m_dot);
        ++drawn;
    }
    m_pinsDrawn = drawn;
}

void MapCanvas::zoomBy(double factor)
{
    m_motion.zoomAt(factor, width() / 2.0, height() / 2.0);
    m_motion.endGesture();
}

void MapCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_dragFrom = event->position();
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
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_motion.zoomAt(2, event->position().x(), event->position().y());
    m_motion.endGesture();
}

void MapCanvas::wheelEvent(QWheelEvent* event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    m_motion.zoomAt(std::pow(2.0, steps / 2), event->position().x(), event->position().y());
    m_motion.endGesture();
}

} // namespace vt
