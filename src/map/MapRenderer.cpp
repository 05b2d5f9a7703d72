#include "map/MapRenderer.h"

#include "map/LoupeFollow.h"
#include "map/MapSessionMemory.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vt {

using MapProjection::worldWidth;

namespace {

// Visible widths from 60° use the coarse level, from 18° the medium one,
// from 1.5° the fine one.
constexpr double kMediumBelow = worldWidth / 6;
constexpr double kFineBelow = worldWidth / 20;
constexpr double kCloseBelow = worldWidth / 240;
// Land smaller than this many points across is drawn as a dot of this size.
constexpr double kDot = 2;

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
    : m_labels(map)
{
    if (!map)
        return;
    // The layers' lists are shared with the map, so the renderer keeps them
    // alive without a copy of their points.
    m_layers = map->layers();
    for (const BaseMap::Layer& layer : std::as_const(m_layers)) {
        QList<Ring>& into = m_paths[int(layer.level)][int(layer.kind) - 1];
        into.reserve(layer.pathCount());
        for (qsizetype i = 0; i < layer.pathCount(); ++i) {
            const std::uint32_t from = layer.starts.at(i);
            const std::uint32_t to = layer.starts.at(i + 1);
            std::int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
            for (std::uint32_t n = from; n < to; ++n) {
                const BaseMap::Point& p = layer.points.at(n);
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
            const double g = BaseMap::gridToMapPoints;
            into.append({ &layer, from, to, QRectF(QPointF(x0 * g, y0 * g), QPointF(x1 * g, y1 * g)) });
        }
    }
    // The close level draws what it lacks from the fine level.
    for (int kind = 1; kind <= BaseMap::kindCount; ++kind) {
        if (!map->layer(BaseMap::Kind(kind), BaseMap::Level::close))
            m_paths[int(BaseMap::Level::close)][kind - 1] = m_paths[int(BaseMap::Level::fine)][kind - 1];
    }
}

QPolygonF MapRenderer::pointsOf(const Ring& ring, double shiftX) const
{
    QPolygonF out;
    out.reserve(ring.to - ring.from);
    const double g = BaseMap::gridToMapPoints;
    for (std::uint32_t n = ring.from; n < ring.to; ++n) {
        const BaseMap::Point& p = ring.layer->points.at(n);
        out.append(QPointF(p.x * g + shiftX, p.y * g));
    }
    return out;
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
            QColor(0x70, 0x70, 0x78), true, QColor(0x4E, 0x6E, 0x8E), QColor(0x5A, 0x5A, 0x62),
            QColor(0xE6, 0xE6, 0xE6), QColor(0xA8, 0xA8, 0xB0), QColor(0x1A, 0x1C, 0x1E) };
    case MapStyle::satellite:
        return { QColor(0x0E, 0x2A, 0x47), QColor(0x4B, 0x5E, 0x32), QColor(0x3A, 0x4A, 0x2A), QColor(),
            false, QColor(0x1A, 0x3A, 0x5A), QColor(), QColor(0xF2, 0xF2, 0xF2), QColor(0xD8, 0xD8, 0xD8),
            QColor(0x10, 0x14, 0x10) };
    case MapStyle::hybrid:
        return { QColor(0x0E, 0x2A, 0x47), QColor(0x4B, 0x5E, 0x32), QColor(0x3A, 0x4A, 0x2A),
            QColor(0xE8, 0xE0, 0xC8), true, QColor(0x1A, 0x3A, 0x5A), QColor(0xB8, 0xB0, 0x98),
            QColor(0xFF, 0xFF, 0xFF), QColor(0xF0, 0xE8, 0xD0), QColor(0x10, 0x14, 0x10) };
    case MapStyle::standardLight:
        break;
    }
    return { QColor(0xA8, 0xCF, 0xE8), QColor(0xF3, 0xF0, 0xE8), QColor(0x9A, 0xB4, 0xC4),
        QColor(0xB8, 0xA0, 0xB8), true, QColor(0x8E, 0xC0, 0xE0), QColor(0xC8, 0xB8, 0xC8),
        QColor(0x33, 0x33, 0x33), QColor(0x70, 0x60, 0x70), QColor(0xFF, 0xFF, 0xFF, 0xD8) };
}

BaseMap::Level MapRenderer::levelFor(double spanX)
{
    if (spanX < kCloseBelow)
        return BaseMap::Level::close;
    if (spanX < kFineBelow)
        return BaseMap::Level::fine;
    return spanX < kMediumBelow ? BaseMap::Level::medium : BaseMap::Level::coarse;
}

QList<MapRenderer::Label> MapRenderer::labels(double originX, double originY, double scale,
    const QSizeF& size, const QList<QRectF>& keepFree, const QRectF& shown) const
{
    return m_labels.layout(originX, originY, scale, size, levelFor(size.width() * scale), keepFree, shown);
}

std::optional<MapRenderer::Town> MapRenderer::nearestTown(const QPointF& at, double within) const
{
    return m_labels.nearestTown(at, within);
}

void MapRenderer::render(QImage& image, double originX, double originY, double scale, MapStyle style,
    bool names, const QList<QRectF>& keepFree, const QRectF& shown) const
{
    const Palette palette = paletteFor(style);
    image.fill(palette.sea);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = image.deviceIndependentSize();
    const double spanX = size.width() * scale;
    const BaseMap::Level level = levelFor(spanX);
    const QRectF visible(originX, originY, spanX, size.height() * scale);
    // Every copy of the world that the picture shows.
    const int firstCopy = int(std::floor(originX / worldWidth));
    const int lastCopy = int(std::floor((originX + spanX) / worldWidth));
    // An island too small to see keeps a dot of land.
    const double least = kDot * scale;
    // Drawn as rectangles apart from the land's path: thousands of subpaths
    // would slow its fill.
    QList<QRectF> dots;
    const auto gather = [&](BaseMap::Kind kind, QPainterPath& into, bool closed) {
        for (int copy = firstCopy; copy <= lastCopy; ++copy) {
            const QRectF local = visible.translated(-copy * worldWidth, 0);
            for (const Ring& ring : paths(level, kind)) {
                if (!ring.bounds.intersects(local))
                    continue;
                // A small island is drawn as its bounds (a thin one would fall
                // between pixels), a dot at least.
                if (kind == BaseMap::Kind::land && ring.bounds.width() < 2 * least
                    && ring.bounds.height() < 2 * least) {
                    QRectF box = ring.bounds.translated(copy * worldWidth, 0);
                    box = box.adjusted(-std::max(0.0, least - box.width()) / 2,
                        -std::max(0.0, least - box.height()) / 2, std::max(0.0, least - box.width()) / 2,
                        std::max(0.0, least - box.height()) / 2);
                    dots.append(box);
                    continue;
                }
                const QPolygonF moved = pointsOf(ring, copy * worldWidth);
                if (closed) {
                    into.addPolygon(moved);
                    continue;
                }
                into.moveTo(moved.first());
                for (qsizetype i = 1; i < moved.size(); ++i)
                    into.lineTo(moved.at(i));
            }
        }
    };
    QPainterPath land;
    land.setFillRule(Qt::WindingFill);
    gather(BaseMap::Kind::land, land, true);
    QPainterPath tiles;
    tiles.setFillRule(Qt::WindingFill);
    gather(BaseMap::Kind::landTiles, tiles, true);
    p.setTransform(QTransform(1 / scale, 0, 0, 1 / scale, -originX / scale, -originY / scale));
    // Fills are drawn without antialiasing, several times faster over a
    // large picture; the antialiased outline drawn after them covers their
    // edge.
    const auto fillAndOutline
        = [&](const QPainterPath& area, const QPainterPath& outline, const QColor& colour) {
              p.setRenderHint(QPainter::Antialiasing, false);
              p.setPen(Qt::NoPen);
              p.setBrush(colour);
              p.drawPath(area);
              p.setRenderHint(QPainter::Antialiasing, true);
              p.setPen(QPen(palette.coast, 0));
              p.setBrush(Qt::NoBrush);
              p.drawPath(outline);
          };
    // Tiles and rings in one fill, so no seam shows where tiles meet; the
    // tiles' outline is the coast lines, not their edges.
    QPainterPath coast = land;
    gather(BaseMap::Kind::coast, coast, false);
    tiles.addPath(land);
    fillAndOutline(tiles, coast, palette.land);
    if (!dots.isEmpty()) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.land);
        p.drawRects(dots.constData(), int(dots.size()));
    }
    const auto fill = [&](BaseMap::Kind kind, const QColor& colour) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        gather(kind, path, true);
        if (!path.isEmpty())
            fillAndOutline(path, path, colour);
    };
    const auto stroke = [&](BaseMap::Kind kind, const QPen& pen) {
        QPainterPath path;
        gather(kind, path, false);
        if (path.isEmpty())
            return;
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    fill(BaseMap::Kind::lakes, palette.sea);
    fill(BaseMap::Kind::lakeIslands, palette.land);
    // A cosmetic pen of one pixel is drawn on a fast path; a wider one with
    // round joins was outlined point by point, 380 ms over a 500 km view.
    QPen rivers(palette.river, 1);
    rivers.setCosmetic(true);
    stroke(BaseMap::Kind::rivers, rivers);
    if (palette.borders) {
        QPen regions(palette.regionBorder, 1, Qt::DashLine);
        regions.setCosmetic(true);
        stroke(BaseMap::Kind::regionBorders, regions);
        stroke(BaseMap::Kind::borders, QPen(palette.border, 0));
    }
    p.resetTransform();
    if (names)
        drawLabels(p, labels(originX, originY, scale, size, keepFree, shown), palette);
}

void MapRenderer::drawLabels(QPainter& p, const QList<Label>& labels, const Palette& palette)
{
    // A halo in the picture's own colours keeps names legible on land, water
    // and lines alike.
    static const QPointF around[] = { { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
    for (const Label& label : labels) {
        if (label.dot) {
            p.setPen(QPen(palette.halo, 1.5));
            p.setBrush(palette.townText);
            p.drawEllipse(*label.dot, 2.5, 2.5);
        }
        p.setFont(label.font);
        // Drawn from its baseline: laying the text out in its box each time
        // took longer than drawing it.
        const QPointF at(label.box.left(), label.box.top() + label.ascent);
        p.setPen(palette.halo);
        for (const QPointF& d : around)
            p.drawText(at + d, label.text);
        p.setPen(label.kind == BaseMap::Place::Kind::country ? palette.countryText : palette.townText);
        p.drawText(at, label.text);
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
    const double side = dot.isNull() ? 0 : dot.deviceIndependentSize().width();
    // Names keep clear of the dots drawn over them.
    QList<QRectF> keepFree;
    for (const MapPoint& d : dots)
        keepFree.append(QRectF(d.x - side / 2, d.y - side / 2, side, side));
    render(image, c.x - size.width / 2 * scale, c.y - size.height / 2 * scale, scale, style, true, keepFree);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const MapPoint& d : dots)
        p.drawImage(QRectF(d.x - side / 2, d.y - side / 2, side, side), dot);
    return image;
}

} // namespace vt
