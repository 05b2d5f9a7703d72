/*
 * Checks the renderer against the base map in the source tree: which spots are drawn as land or
 * sea, which places are named at which width, and that names appear in each style. viewAt turns a
 * place and a width in metres into the origin and scale that render() and labels() take. The tests
 * then read single pixels of a drawn image or inspect the list of labels.
 */
#include "map/MapRenderer.h"

#include <QFile>
#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

namespace vt {
namespace {

const MapRenderer& shippedRenderer()
{
    // Reading happens once, on the first call, and the tests share the result. If the file can't
    // be opened the map stays empty and the renderer is given a null pointer.
    static const std::optional<BaseMap> map = [] {
        QFile file(QStringLiteral(VT_SOURCE_DIR "/resources/BaseMap/base-map.bin"));
        return file.open(QIODevice::ReadOnly) ? BaseMap::read(file.readAll()) : std::nullopt;
    }();
    // The renderer is given a pointer to the map, so the map is static too. It is initialised
    // first and therefore destroyed last.
    static const MapRenderer renderer(map ? &*map : nullptr);
    return renderer;
}

// A view `meters` wide of `size` points centred on the place.
struct View {
    double originX;
    double originY;
    double scale;
};
View viewAt(Coordinate at, double meters, QSizeF size)
{
    // The scale is map points per view point. For 2000 m across 64 points, each point covers 31.25
    // m, which is then divided by the metres in one map point at that latitude. The origin is the
    // top left corner, half the size back from the centre. Height uses the same scale, so 1200 x
    // 800 points at 2000 m show about 1333 m from top to bottom.
    const MapPoint c = MapProjection::point(at);
    const double scale = meters / MapProjection::metersPerMapPoint(at.latitude) / size.width();
    return { c.x - size.width() / 2 * scale, c.y - size.height() / 2 * scale, scale };
}

QColor colourAt(Coordinate at, double meters, MapStyle style)
{
    const QSizeF size(64, 64);
    QImage image(size.toSize(), QImage::Format_RGB32);
    const View v = viewAt(at, meters, size);
    shippedRenderer().render(image, v.originX, v.originY, v.scale, style, false);
    // The place asked for lies at (32, 32), the middle of the 64 x 64 image and the top left
    // corner of this pixel.
    return image.pixelColor(32, 32);
}

TEST(MapRendererTest, SmallIslandsAreLandUnderTheirPinsAndTheSeaAroundThemIsNot)
{
    struct Case {
        const char* what;
        Coordinate at;
        bool land;
    };
    const Case cases[] = {
        { "Bora Bora", { -16.50, -151.74 }, true },
        { "Mal\u00e9", { 4.175, 73.509 }, true },
        { "Tongatapu, Nuku\u02bbalofa", { -21.14, -175.20 }, true },
        { "Capri", { 40.55, 14.24 }, true },
        { "the sea west of Bora Bora", { -16.50, -151.90 }, false },
        { "the sea off Mal\u00e9", { 4.175, 73.40 }, false },
        { "Lake Geneva", { 46.45, 6.55 }, false },
        { "Paris", { 48.8534, 2.3488 }, true },
    };
    const MapRenderer::Palette palette = MapRenderer::paletteFor(MapStyle::standardLight);
    for (const Case& c : cases) {
        // One pixel spans 31.25 m at the first width and 781.25 m at the second, so the islands
        // are tested both large and only a few pixels wide.
        for (const double meters : { 2000.0, 50000.0 }) {
            // Farther out a small island's pin may fall on its coast line.
            const QColor seen = colourAt(c.at, meters, MapStyle::standardLight);
            // Land means any colour other than the palette's sea. Lake Geneva is expected in that
            // same sea colour.
            EXPECT_EQ(seen != palette.sea, c.land)
                << c.what << " at " << meters << " m: " << seen.name().toStdString();
        }
    }
}

// The whole text must match, so a longer name that merely contains the one sought does not count.
bool names(const QList<MapRenderer::Label>& labels, const QString& name)
{
    return std::any_of(
        labels.begin(), labels.end(), [&](const MapRenderer::Label& l) { return l.text == name; });
}

TEST(MapRendererTest, PlacesAreNamedWithoutOverlapsAndMoreOfThemCloserIn)
{
    const QSizeF size(1200, 800);
    const Coordinate paris { 48.8534, 2.3488 };
    struct Case {
        double meters;
        QStringList named;
        QStringList unnamed;
    };
    // The further out the view, the fewer small places are named: Rouen is there at 500 km and
    // gone at 5000 km, where the name of the country appears.
    const Case cases[] = {
        // A 2 km region around a pin, as the map opens on one.
        { 2000, { QStringLiteral("Paris") }, {} },
        { 50000, { QStringLiteral("Paris"), QStringLiteral("Versailles") }, {} },
        { 500000, { QStringLiteral("Paris"), QStringLiteral("Rouen") }, { QStringLiteral("Barbizon") } },
        { 5000000, { QStringLiteral("Paris"), QStringLiteral("France") }, { QStringLiteral("Rouen") } },
    };
    for (const Case& c : cases) {
        const View v = viewAt(paris, c.meters, size);
        const QList<MapRenderer::Label> labels
            = shippedRenderer().labels(v.originX, v.originY, v.scale, size);
        for (const QString& n : c.named)
            EXPECT_TRUE(names(labels, n)) << n.toStdString() << " at " << c.meters;
        for (const QString& n : c.unnamed)
            EXPECT_FALSE(names(labels, n)) << n.toStdString() << " at " << c.meters;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            // A label must fit into the view as a whole, so none is cut off at the edge.
            EXPECT_TRUE(QRectF(QPointF(), size).contains(labels.at(i).box));
            // Comparing each label only with those before it covers every pair once and never
            // compares a label with itself.
            for (qsizetype j = 0; j < i; ++j)
                EXPECT_FALSE(labels.at(i).box.intersects(labels.at(j).box))
                    << labels.at(i).text.toStdString() << " over " << labels.at(j).text.toStdString();
        }
    }
}

TEST(MapRendererTest, NamesAreDrawnInEveryStyle)
{
    // Paris's label is drawn in the style's own colours for town names.
    const QSizeF size(400, 200);
    const View v = viewAt({ 48.8534, 2.3488 }, 2000, size);
    for (MapStyle style : MapKinds::allStyles()) {
        QImage image(size.toSize(), QImage::Format_RGB32);
        shippedRenderer().render(image, v.originX, v.originY, v.scale, style);
        const QColor text = MapRenderer::paletteFor(style).townText;
        int inked = 0;
        // The area is 60 x 20 pixels around the image's centre at (200, 100), where Paris lies.
        // Only pixels of exactly the text colour count, and the blended edges of letters do not,
        // so a little more than 10 of the 1200 is enough.
        for (int y = 90; y < 110; ++y) {
            for (int x = 170; x < 230; ++x)
                inked += image.pixelColor(x, y) == text;
        }
        EXPECT_GT(inked, 10) << MapKinds::rawValue(style).toStdString();
    }
}

} // namespace
} // namespace vt
