#include "FakeMapClock.h"

#include "map/MapMotion.h"
#include "map/MapPinCoordinator.h"
#include "map/ui/MapCanvas.h"
#include "map/ui/MapPinView.h"

#include <QCoreApplication>
#include <QImage>
#include <QResizeEvent>

#include <gtest/gtest.h>

namespace vt {
namespace {

QImage drawn(MapPinView& view)
{
    // The map alone, without the widgets floating over it.
    QImage image(view.canvas().size(), QImage::Format_RGB32);
    view.canvas().render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// Pixels that differ by more than a rounding step.
int differing(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue())
                > 24)
                ++n;
        }
    }
    return n;
}

struct View {
    std::shared_ptr<test::FakeMapClock> clock = std::make_shared<test::FakeMapClock>();
    MapPinView view { clock };
    View()
    {
        view.resize(400, 300);
        view.canvas().resize(400, 300);
        QResizeEvent resize(QSize(400, 300), QSize());
        QCoreApplication::sendEvent(&view.canvas(), &resize);
    }
};

TEST(MapCanvasTest, APannedMapLooksLikeOneDrawnThereAfresh)
{
    View moved;
    // By Lake Geneva, where land, lakes and borders all show; close enough in
    // that no country is named (a country's name is placed within the
    // picture it is drawn in, so a fresh picture may put it elsewhere).
    moved.view.motion().setTarget(moved.view.motion().camera().targetForSpan({ 46.3, 6.6 }, 0.8, 1.1), false);
    drawn(moved.view);
    const std::pair<int, int> pans[] = { { 30, 20 }, { -120, 45 }, { 200, -10 }, { -300, -200 } };
    for (const auto& [dx, dy] : pans) {
        moved.view.motion().panBy(dx, dy);
        const QImage afterPan = drawn(moved.view);
        View fresh;
        fresh.view.motion().setTarget(moved.view.motion().camera().target(), false);
        const QImage again = drawn(fresh.view);
        EXPECT_LT(differing(afterPan, again), 40) << dx << "," << dy;
    }
}

TEST(MapCanvasTest, LandAndSeaAndPinsAreWhereTheyBelong)
{
    View v;
    v.view.motion().setTarget(v.view.motion().camera().targetForSpan({ 47, 8 }, 8, 10), false);
    PhotoPin pin;
    pin.id = QUuid::createUuid();
    pin.latitude = 47.37;
    pin.longitude = 8.54;
    MapPinView::Inputs inputs;
    inputs.pins = { pin };
    v.view.update(inputs);
    v.view.motion().setTarget(v.view.motion().camera().targetForSpan({ 47, 8 }, 8, 10), false);
    const QImage image = drawn(v.view);
    double x = 0, y = 0;
    const MapCamera& camera = v.view.motion().camera();
    camera.viewPointOf(MapProjection::point({ 47.37, 8.54 }), x, y);
    // The dot is indigo at its centre.
    const QColor dot = image.pixelColor(int(x), int(y));
    EXPECT_GT(dot.blue(), 150);
    EXPECT_LT(dot.green(), 120);
    EXPECT_EQ(v.view.canvas().pinsDrawn(), 1);
    // The Mediterranean south of Genoa is sea, the Po valley land.
    camera.viewPointOf(MapProjection::point({ 43.5, 9.0 }), x, y);
    const QColor sea = image.pixelColor(int(x), int(y));
    camera.viewPointOf(MapProjection::point({ 45.1, 9.5 }), x, y);
    const QColor land = image.pixelColor(int(x), int(y));
    EXPECT_GT(sea.blue(), sea.red() + 40);
    EXPECT_GT(land.red(), land.blue());
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(MapCanvasTest, ACloseViewWithoutATownPointsToTheNearestOne)
{
    struct Case {
        const char* what;
        Coordinate at;
        double meters;
        QString hint;
    };
    const Case cases[] = {
        // A 2 km region around a pin, as the map opens on one: Paris's own point is 4 km east.
        { "the Eiffel Tower", { 48.8584, 2.2945 }, 2000, QStringLiteral("Paris \u2192") },
        { "south-west of Vaitape", { -16.52, -151.76 }, 500, QStringLiteral("Vaitape \u2197") },
        // A town in view is named by the map itself.
        { "Paris's own point", { 48.8534, 2.3488 }, 2000, QString() },
        { "farther out", { 48.8584, 2.2945 }, 50000, QString() },
        // No town within reach.
        { "the open Atlantic", { 40, -40 }, 2000, QString() },
    };
    for (const Case& c : cases) {
        View v;
        v.view.motion().setTarget(
            v.view.motion().camera().targetForDistances(c.at, c.meters, c.meters), false);
        drawn(v.view);
        EXPECT_EQ(v.view.canvas().townHint(), c.hint) << c.what;
    }
}

} // namespace
} // namespace vt
