/*
 * Chooses which place names a map picture shows and where. The constructor turns a BaseMap into
 * places sorted by class and population, country outlines with their bounds, and weighted points
 * for nearestTown. layout walks the sorted places, offering town names directly and, when a class
 * of areas has its turn, painting the areas onto a coarse grid to find room inside them. One
 * MapLabelPlacer judges the offers of a layout, so earlier names win over later ones, and the sort
 * order is what lets the loops stop early.
 */
#include "map/MapLabels.h"

#include "map/MapLabelPlacer.h"
#include "map/MapProjection.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vt {

using MapProjection::worldWidth;

namespace {

constexpr int kMostLabels = 200;
constexpr double kLabelGap = 3; // points between two labels
// Countries are found on a grid of cells this many points wide.
constexpr double kCell = 8;
// A country covering this share of the picture is named.
constexpr double kFillsPart = 0.01;
// Closer in than this many metres per point, a country's name is not drawn.
constexpr double kCountriesFrom = 300;
// Up to this many metres per point every capital is named (when it fits);
// farther out only the larger ones.
constexpr double kAllCapitalsBelow = 1500;
constexpr double kDotRadius = 2;
// A picture with fewer names than this also names smaller towns.
constexpr int kFewLabels = 6;
// How many of a country's inmost cells are tried for its name.
constexpr int kCountrySpots = 24;

// The values index the arrays in Fonts; fontClasses comes last and so gives their size.
enum FontClass { countryFont, areaFont, largeTownFont, townFont, smallTownFont, fontClasses };

QFont makeFont(int which)
{
    QFont font;
    font.setStyleStrategy(QFont::PreferAntialias);
    switch (which) {
    case countryFont:
    case areaFont:
        font.setPixelSize(which == countryFont ? 12 : 11);
        font.setBold(true);
        font.setCapitalization(QFont::AllUppercase);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        break;
    case largeTownFont:
        font.setPixelSize(13);
        font.setBold(true);
        break;
    case townFont:
        font.setPixelSize(12);
        break;
    default:
        font.setPixelSize(11);
    }
    return font;
}

// The fonts of one layout, made when first needed.
class Fonts {
public:
    const QFont& font(int which)
    {
        make(which);
        return m_fonts[which];
    }
    const QFontMetricsF& metrics(int which)
    {
        make(which);
        return *m_metrics[which];
    }

private:
    // A filled metrics entry marks the font as made, so font() and metrics() may be called in
    // either order.
    void make(int which)
    {
        if (m_metrics[which])
            return;
        m_fonts[which] = makeFont(which);
        m_metrics[which].emplace(m_fonts[which]);
    }
    QFont m_fonts[fontClasses];
    std::optional<QFontMetricsF> m_metrics[fontClasses];
};

// Which country covers each cell of the picture, and how many cells lie
// between a cell and the nearest cell of another country or the picture's
// edge (Manhattan distance).
struct CountryGrid {
    int width = 0;
    int height = 0;
    QList<int> owner; // 0 for none, else the candidate's number
    QList<int> depth;

    int at(int x, int y) const
    {
        // Outside the grid the answer is -1, which matches no owner, so the picture's edge counts
        // as a border.
        return x < 0 || y < 0 || x >= width || y >= height ? -1 : owner.at(y * width + x);
    }
    // Works in two passes: the first carries distances in from the left and above, the second
    // lowers them from the right and below. A block of 5 by 5 cells away from other cells of its
    // owner ends with 1 on its rim, 2 inside that and 3 in the middle.
    void measureDepth()
    {
        depth.fill(0, owner.size());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int o = owner.at(y * width + x);
                if (!o)
                    continue;
                int d = 1;
                if (at(x - 1, y) == o && at(x, y - 1) == o)
                    d = std::min(depth.at(y * width + x - 1), depth.at((y - 1) * width + x)) + 1;
                depth[y * width + x] = d;
            }
        }
        for (int y = height - 1; y >= 0; --y) {
            for (int x = width - 1; x >= 0; --x) {
                const int o = owner.at(y * width + x);
                if (!o)
                    continue;
                int& d = depth[y * width + x];
                d = at(x + 1, y) == o ? std::min(d, depth.at(y * width + x + 1) + 1) : 1;
                d = at(x, y + 1) == o ? std::min(d, depth.at((y + 1) * width + x) + 1) : 1;
            }
        }
    }
};

} // namespace

MapLabels::MapLabels(const BaseMap* map)
{
    // Without a map the lists stay empty; layout then gives no labels and nearestTown no town.
    if (!map)
        return;
    // The areas collected below keep pointers into this list, so it has to stay unchanged for as
    // long as they are used.
    m_layers = map->layers();
    const BaseMap::Layer* areaLayers[BaseMap::levelCount] = {};
    for (const BaseMap::Layer& layer : std::as_const(m_layers)) {
        if (layer.kind == BaseMap::Kind::countryAreas)
            areaLayers[int(layer.level)] = &layer;
    }
    const double g = BaseMap::gridToMapPoints;
    m_places.reserve(map->places().size());
    for (const BaseMap::Place& source : map->places()) {
        Place place;
        place.at = QPointF(source.at.x * g, source.at.y * g);
        place.population = source.population;
        place.name = source.name;
        if (source.kind == BaseMap::Place::Kind::country)
            place.what = source.rank == 0 ? Class::country : Class::otherArea;
        else
            place.what = source.rank == 0 ? Class::capital : Class::town;
        Country country;
        for (int level = 0; level < BaseMap::levelCount; ++level) {
            const BaseMap::Layer* layer = areaLayers[level];
            if (!layer || source.kind != BaseMap::Place::Kind::country)
                continue;
            // The extremes start inverted, so the first point sets all four.
            std::int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
            for (std::uint32_t r = 0; r < source.areaCount[level]; ++r) {
                const qsizetype path = qsizetype(source.areaFirst[level]) + r;
                // Path number `path` runs from its own start up to the next one, so `starts` needs
                // an entry after the last path.
                const Area area { layer, layer->starts.at(path), layer->starts.at(path + 1) };
                for (std::uint32_t n = area.from; n < area.to; ++n) {
                    const BaseMap::Point& p = layer->points.at(n);
                    x0 = std::min(x0, p.x);
                    y0 = std::min(y0, p.y);
                    x1 = std::max(x1, p.x);
                    y1 = std::max(y1, p.y);
                }
                country.areas[level].append(area);
            }
            // Without areas the bounds stay null, and layout skips the country at this level.
            if (!country.areas[level].isEmpty())
                country.bounds[level] = QRectF(QPointF(x0 * g, y0 * g), QPointF(x1 * g, y1 * g));
        }
        if (source.kind == BaseMap::Place::Kind::country) {
            // Taken before the append, this is the new country's index. The sort below reorders
            // places but not countries, so it stays valid.
            place.country = int(m_countries.size());
            m_countries.append(std::move(country));
        }
        m_places.append(std::move(place));
    }
    // Capitals, countries, towns, other areas; the more people first.
    std::stable_sort(m_places.begin(), m_places.end(), [](const Place& a, const Place& b) {
        if (a.what != b.what)
            return int(a.what) < int(b.what);
        return a.population > b.population;
    });
    // Has to follow the sort, because m_towns stores indexes into the sorted list.
    for (int i = 0; i < m_places.size(); ++i) {
        const Place& place = m_places.at(i);
        // A larger town counts as nearer: a view beside a city's middle is
        // named after the city rather than after a suburb a little closer.
        if (place.what == Class::capital || place.what == Class::town)
            m_towns.append({ place.at, 1 + sizeRank(place) / 4.0, i });
    }
}

double MapLabels::leastPopulation(double metresPerPoint)
{
    // The threshold grows with the square of the scale, as the ground under a point does: 100 m
    // per point asks for 2,500 people, 1000 m for 250,000.
    return 0.25 * metresPerPoint * metresPerPoint;
}

QFont MapLabels::fontFor(const Place& place)
{
    // The cut-offs for towns match those in offerTown. Changing one alone would give the same town
    // different fonts in nearestTown and in layout.
    return makeFont(place.what == Class::country                            ? countryFont
            : place.what == Class::otherArea                                ? areaFont
            : place.what == Class::capital || place.population >= 1'000'000 ? largeTownFont
            : place.population >= 100'000                                   ? townFont
                                                                            : smallTownFont);
}

QList<MapLabels::Label> MapLabels::layout(double originX, double originY, double scale, const QSizeF& size,
    BaseMap::Level level, const QList<QRectF>& keepFree, const QRectF& shown) const
{
    QList<Label> out;
    // Written as a negation so that a NaN scale is refused too.
    if (!(scale > 0) || m_places.isEmpty() || size.isEmpty())
        return out;
    const double spanX = size.width() * scale;
    const QRectF visible(originX, originY, spanX, size.height() * scale);
    const double latitude
        = MapProjection::coordinate({ visible.center().x(), visible.center().y() }).latitude;
    const double metresPerPoint = scale * MapProjection::metersPerMapPoint(latitude);
    const double leastTown = leastPopulation(metresPerPoint);
    // Far out, capitals need a thirtieth of a town's population: at 3000 m per point a town needs
    // 2,250,000 people and a capital 75,000.
    const double leastCapital = metresPerPoint <= kAllCapitalsBelow ? 0 : leastTown / 30;
    const bool countries = metresPerPoint >= kCountriesFrom;
    // A level numbered above fine uses the outlines of fine.
    const int areaLevel = std::min(int(level), int(BaseMap::Level::fine));
    // The world repeats sideways, and places are tried once per copy in the picture. A left edge
    // at 0.9 worlds with a span of 0.3 touches copies 0 and 1.
    const int firstCopy = int(std::floor(originX / worldWidth));
    const int lastCopy = int(std::floor((originX + spanX) / worldWidth));
    const QRectF picture(QPointF(0, 0), size);
    // Names are placed over the whole picture, but countries are judged by the part in view; an
    // empty `shown` means all of it.
    const QRectF view = shown.isEmpty() ? picture : shown.intersected(picture);
    const QRectF viewOnMap(
        originX + view.x() * scale, originY + view.y() * scale, view.width() * scale, view.height() * scale);
    MapLabelPlacer placer(picture, kLabelGap, kMostLabels);
    // Blocked before the first offer, because offer tests only against what the placer already
    // holds.
    for (const QRectF& r : keepFree)
        placer.block(r);
    Fonts fonts;
    const auto inPicture
        = [&](const QPointF& at) { return QPointF((at.x() - originX) / scale, (at.y() - originY) / scale); };

    // Tries the name centred on its point, then twelve places beside it: right, left, above and
    // below at three distances. A name that fits nowhere is left out. `at` is in picture points.
    const auto offerTown = [&](const Place& place, const QPointF& at) {
        const int which = place.what == Class::capital || place.population >= 1'000'000 ? largeTownFont
            : place.population >= 100'000                                               ? townFont
                                                                                        : smallTownFont;
        const QFontMetricsF& metrics = fonts.metrics(which);
        const double w = metrics.horizontalAdvance(place.name);
        const double h = metrics.height();
        const Label base { place.name, {}, BaseMap::Place::Kind::city, fonts.font(which), metrics.ascent(),
            std::nullopt, at };
        const QRectF centred(at.x() - w / 2, at.y() - h / 2, w, h);
        if (placer.offer(centred)) {
            out.append(base);
            out.last().box = centred;
            return;
        }
        // Beside its point, which then shows as a dot: close by, then a
        // little farther, clear of a pin's dot or of a larger town's name.
        const QRectF dot(at.x() - kDotRadius, at.y() - kDotRadius, 2 * kDotRadius, 2 * kDotRadius);
        // The gaps are 4, 9 and 4 plus the text's height.
        for (const double d : { kDotRadius + 2, kDotRadius + 7, kDotRadius + 2 + h }) {
            const QRectF beside[] = {
                { at.x() + d, at.y() - h / 2, w, h },
                { at.x() - d - w, at.y() - h / 2, w, h },
                { at.x() - w / 2, at.y() - d - h, w, h },
                { at.x() - w / 2, at.y() + d, w, h },
            };
            for (const QRectF& box : beside) {
                // The dot may touch a larger town's name; later names keep off it.
                if (!box.intersects(dot) && placer.offer(box)) {
                    placer.block(dot);
                    out.append(base);
                    out.last().box = box;
                    out.last().dot = at;
                    return;
                }
            }
        }
    };

    // The countries in or near the picture, on a grid of cells.
    QList<int> candidates;
    CountryGrid grid;
    QList<QList<int>> cellsOf;
    const auto findCountries = [&] {
        for (int i = 0; i < m_places.size(); ++i) {
            const Place& place = m_places.at(i);
            if (place.what != Class::country && place.what != Class::otherArea)
                continue;
            const QRectF& b = m_countries.at(place.country).bounds[areaLevel];
            if (b.isNull())
                continue;
            for (int copy = firstCopy; copy <= lastCopy; ++copy) {
                if (b.translated(copy * worldWidth, 0).intersects(visible)) {
                    candidates.append(i);
                    // One visible copy is enough; stopping here lists the country once.
                    break;
                }
            }
        }
        grid.width = int(std::ceil(size.width() / kCell));
        grid.height = int(std::ceil(size.height() / kCell));
        QImage cells(grid.width, grid.height, QImage::Format_RGB32);
        // Zero stays where no country is painted and is read back as no owner.
        cells.fill(0);
        {
            QPainter p(&cells);
            // Antialiasing would blend the colours at a border, and the blend would read back as
            // some other country's number.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(Qt::NoPen);
            // Converts map points to cells: at a scale of 100, a cell of 8 points covers 800 map
            // points.
            const double k = 1 / (scale * kCell);
            for (int n = 0; n < candidates.size(); ++n) {
                const Place& place = m_places.at(candidates.at(n));
                QPainterPath path;
                // With this rule a ring lying inside another cuts a hole, so an enclave is not
                // counted as part of the country around it.
                path.setFillRule(Qt::OddEvenFill);
                for (int copy = firstCopy; copy <= lastCopy; ++copy) {
                    const double shift = copy * worldWidth;
                    for (const Area& area : m_countries.at(place.country).areas[areaLevel]) {
                        QPolygonF ring;
                        ring.reserve(area.to - area.from);
                        for (std::uint32_t m = area.from; m < area.to; ++m) {
                            const BaseMap::Point& pt = area.layer->points.at(m);
                            ring.append(QPointF((pt.x * BaseMap::gridToMapPoints + shift - originX) * k,
                                (pt.y * BaseMap::gridToMapPoints - originY) * k));
                        }
                        path.addPolygon(ring);
                    }
                }
                // The colour is the candidate's number, counted from 1. Where outlines overlap,
                // the one painted later owns the cell.
                p.fillPath(path, QColor::fromRgb(QRgb(0xFF000000u | unsigned(n + 1))));
            }
        }
        grid.owner.resize(grid.width * grid.height);
        cellsOf.resize(candidates.size() + 1);
        for (int y = 0; y < grid.height; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(cells.constScanLine(y));
            for (int x = 0; x < grid.width; ++x) {
                // Masks off the alpha byte. A number beyond the candidates is then treated as
                // none, because it serves as an index into cellsOf.
                const int o = int(line[x] & 0xFFFFFF);
                const int owner = o <= candidates.size() ? o : 0;
                grid.owner[y * grid.width + x] = owner;
                // Only cells in view count: a name in the margin shows only once panned to.
                if (owner && view.contains(QPointF((x + 0.5) * kCell, (y + 0.5) * kCell)))
                    cellsOf[owner].append(y * grid.width + x);
            }
        }
        grid.measureDepth();
    };

    // Names candidate n, numbered from 1, if it fills enough of the view or is a country lying
    // wholly within it. The name goes to the first spot the placer accepts: an inmost cell where
    // it fits inside the borders, then an inmost cell regardless of them, then the country's own
    // point.
    const auto offerCountry = [&](int n) {
        const Place& place = m_places.at(candidates.at(n - 1));
        const QList<int>& cells = cellsOf.at(n);
        // An 800 by 600 view has 7,500 cells, so 75 are needed.
        const bool fills = cells.size() >= kFillsPart * (view.width() / kCell) * (view.height() / kCell);
        bool whole = false;
        for (int copy = firstCopy; copy <= lastCopy && !whole; ++copy)
            whole = viewOnMap.contains(
                m_countries.at(place.country).bounds[areaLevel].translated(copy * worldWidth, 0));
        if (!fills && !(whole && place.what == Class::country))
            return;
        const int which = place.what == Class::country ? countryFont : areaFont;
        const QFontMetricsF& metrics = fonts.metrics(which);
        const QSizeF text(metrics.horizontalAdvance(place.name), metrics.height());
        const auto add = [&](const QPointF& centre) {
            const QRectF box(centre - QPointF(text.width() / 2, text.height() / 2), text);
            if (!placer.offer(box))
                return false;
            out.append({ place.name, box, BaseMap::Place::Kind::country, fonts.font(which), metrics.ascent(),
                std::nullopt, centre });
            return true;
        };
        // Its inmost cells first; the name wholly inside it where it can be.
        QList<int> spots = cells;
        // Only the 24 deepest cells need sorting. A country too small to own a cell gets a count
        // of 0, passes through both rounds and is left to its own point.
        const int count = std::min<int>(kCountrySpots, int(spots.size()));
        std::partial_sort(spots.begin(), spots.begin() + count, spots.end(),
            [&](int a, int b) { return grid.depth.at(a) > grid.depth.at(b); });
        spots.resize(count);
        for (const bool wholly : { true, false }) {
            for (int cell : std::as_const(spots)) {
                const int cx = cell % grid.width;
                const int cy = cell / grid.width;
                const QPointF centre((cx + 0.5) * kCell, (cy + 0.5) * kCell);
                if (wholly) {
                    const QRectF box(centre - QPointF(text.width() / 2, text.height() / 2), text);
                    // Tells whether the cell under a picture point belongs to this country; the
                    // name's four corners are tested with it.
                    const auto own
                        = [&](double x, double y) { return grid.at(int(x / kCell), int(y / kCell)) == n; };
                    if (!own(box.left(), box.top()) || !own(box.right(), box.top())
                        || !own(box.left(), box.bottom()) || !own(box.right(), box.bottom()))
                        continue;
                }
                if (add(centre))
                    return;
            }
        }
        // A small country keeps its name at its own point.
        if (whole) {
            for (int copy = firstCopy; copy <= lastCopy; ++copy) {
                const QPointF at = place.at + QPointF(copy * worldWidth, 0);
                // The view test comes first, so add, which also records the name, runs only for a
                // copy that is in view.
                if (viewOnMap.contains(at) && add(inPicture(at)))
                    return;
            }
        }
    };
    const auto offerCountries = [&](Class what) {
        QList<int> order;
        for (int n = 1; n <= candidates.size(); ++n) {
            if (m_places.at(candidates.at(n - 1)).what == what)
                order.append(n);
        }
        // Those with the most cells in view choose first. Equal ones keep the order of m_places,
        // the more populous first.
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return cellsOf.at(a).size() > cellsOf.at(b).size(); });
        for (int n : std::as_const(order)) {
            if (placer.full())
                return;
            offerCountry(n);
        }
    };

    Class current = Class::capital;
    for (const Place& place : m_places) {
        if (placer.full())
            break;
        // The places come sorted by class, so a change of class happens once for each one present,
        // and its areas are offered together at that moment.
        if (place.what != current) {
            // Areas are offered as a whole, when their class's turn comes.
            current = place.what;
            if (countries && (current == Class::country || current == Class::otherArea)) {
                // The owner list is filled after the first run, so the grid is not built again
                // even if it found no candidates. The same test guards the call after the loop.
                if (candidates.isEmpty() && grid.owner.isEmpty())
                    findCountries();
                offerCountries(current);
            }
        }
        if (place.what == Class::country || place.what == Class::otherArea)
            continue;
        const double least = place.what == Class::capital ? leastCapital : leastTown;
        // A capital below the limit is only skipped, because countries and towns still follow it.
        if (double(place.population) < least) {
            if (place.what == Class::town)
                break; // the rest are smaller still
            continue;
        }
        for (int copy = firstCopy; copy <= lastCopy; ++copy) {
            const QPointF at = place.at + QPointF(copy * worldWidth, 0);
            if (visible.contains(at))
                offerTown(place, inPicture(at));
        }
    }
    // Other areas come last; the loop may have stopped before their turn.
    if (countries && current != Class::otherArea && !placer.full()) {
        if (candidates.isEmpty() && grid.owner.isEmpty())
            findCountries();
        offerCountries(Class::otherArea);
    }
    // A picture of few names (a remote island, open country) names its
    // smaller towns too.
    if (out.size() < kFewLabels) {
        // Takes up the towns the main loop left out, largest first, until there are six names or
        // the population falls below a hundredth of the limit. At 1000 m per point that covers
        // towns from just under 250,000 people down to 2,500.
        for (const Place& place : m_places) {
            if (place.what != Class::town || double(place.population) >= leastTown)
                continue;
            if (double(place.population) < leastTown / 100 || out.size() >= kFewLabels)
                break;
            for (int copy = firstCopy; copy <= lastCopy; ++copy) {
                const QPointF at = place.at + QPointF(copy * worldWidth, 0);
                if (visible.contains(at))
                    offerTown(place, inPicture(at));
            }
        }
    }
    return out;
}

int MapLabels::sizeRank(const Place& place)
{
    // 1 for the largest towns, up to 8; a capital counts as two sizes larger.
    static const std::uint64_t bounds[] = { 5'000'000, 1'000'000, 300'000, 100'000, 30'000, 10'000, 3'000 };
    int rank = 0;
    // Counts the bounds the population stays below: 1,200,000 people pass one and give 2, fewer
    // than 3,000 pass all seven and give 8. A capital of 1,200,000 is held at 0 and gives 1.
    while (rank < int(std::size(bounds)) && place.population < bounds[rank])
        ++rank;
    if (place.what == Class::capital)
        rank = std::max(0, rank - 2);
    return rank + 1;
}

// Scans the town points for the lowest weighted distance. `within` limits the real distance in map
// points; the weight only chooses among the towns inside it.
std::optional<MapLabels::Town> MapLabels::nearestTown(const QPointF& at, double within) const
{
    const Place* best = nullptr;
    double bestWeighted = 0;
    for (const TownPoint& town : m_towns) {
        // Across the 180th meridian too.
        double dx = std::abs(town.at.x() - at.x());
        // A difference of 0.9 worlds becomes 0.1 the other way round. This holds for x values at
        // most one world apart.
        dx = std::min(dx, worldWidth - dx);
        const double dy = town.at.y() - at.y();
        const double squared = dx * dx + dy * dy;
        if (squared > within * within)
            continue;
        // The weight multiplies the distance, squared like it: a town of size 1 at distance 10
        // counts as 12.5 and beats one of size 8 at distance 5, which counts as 15.
        const double weighted = squared * town.weight * town.weight;
        if (!best || weighted < bestWeighted) {
            bestWeighted = weighted;
            best = &m_places.at(town.place);
        }
    }
    if (!best)
        return std::nullopt;
    const QFont font = fontFor(*best);
    const QFontMetricsF metrics(font);
    // The box lies at the origin and gives only the name's size; the town's place on the map is
    // returned beside the label.
    const QRectF box(0, 0, metrics.horizontalAdvance(best->name), metrics.height());
    return Town { best->at,
        { best->name, box, BaseMap::Place::Kind::city, font, metrics.ascent(), std::nullopt, QPointF() } };
}

} // namespace vt
