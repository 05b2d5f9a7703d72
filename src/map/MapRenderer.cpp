#include "map/MapRenderer.h"

#include "map/LoupeFollow.h"
#include "map/MapSessionMemory.h"

#include <QPainter>
#include <QPainterPath>

#include <climits>
#include <cmath>

namespace vt {

using MapProjection::worldWidth;

namespace {

constexpr double kFineBelow = worldWidth / 6; // visible widths under 60° use the fine level

int saturated(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

} // namespace

MapRenderer::MapRenderer(const BaseMap* map)
{
    if (!map)
        return;
    for (const BaseMap::Layer& layer : map->layers()) {
        QList<Ring>& into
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
            into.append(std::move(ring));
        }
    }
}

std::shared_ptr<const MapRenderer> MapRenderer::shared()
{
    static const std::shared_ptr<const MapRenderer> renderer
        = std::make_shared<MapRenderer>(BaseMap::shared());
    return renderer;
}

MapRenderer::Palette MapRenderer::paletteFor(MapStyle style)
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

void MapRenderer::render(QImage& image, double originX, double originY, double scale, MapStyle style) const
{
    const Palette palette = paletteFor(style);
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
        for (const Ring& ring : m_land[level]) {
            if (ring.bounds.intersects(local))
                land.addPolygon(t.map(ring.points));
        }
        if (palette.borders) {
            for (const Ring& line : m_borders[level]) {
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
        p.setPen(QPen(palette.border, 0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(borders);
    }
}

QImage MapRenderer::snapshot(const MapRegion& region, MapSize size, MapStyle style,
    const QList<MapPoint>& dots, const QImage& dot) const
{
    const int wp = saturated(size.width * 2);
    const int hp = saturated(size.height * 2);
    if (wp <= 0 || hp <= 0)
        return {};
    QImage image(wp, hp, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(double(wp) / size.width);
    const double scale = LoupeFollow::mapPointsPerPoint(region, size);
    const MapPoint c = MapProjection::point(region.center);
    render(image, c.x - size.width / 2 * scale, c.y - size.height / 2 * scale, scale, style);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double side = dot.isNull() ? 0 : dot.deviceIndependentSize().width();
    for (const MapPoint& d : dots)
        p.drawImage(QRectF(d.x - side / 2, d.y - side / 2, side, side), dot);
    return image;
}

} // namespace vt
