/*
 * Checks how pins become markers on a canvas of 400 × 300 points: merging, pictures, clicks,
 * callouts and the reuse of the pin index. The helper feeds pins to the view, aims the camera and
 * lays the markers out directly, so the tests need no window on screen. Marker members are
 * positions in the pin list last passed in, which is how the tests tell the pins apart. Two tests
 * read counters instead of measuring time.
 */
#include "FakeMapClock.h"

#include "map/MapCamera.h"
#include "map/MapMotion.h"
#include "map/MapPinCoordinator.h"
#include "map/ui/MapCanvas.h"
#include "map/ui/MapPinView.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace vt {
namespace {

// The 3:2 shape gives the 90 × 60 frame expected below, and the single colour tells from one pixel
// whose picture is shown.
QImage picture(QColor colour)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The id is new on every call, so two pins at the same place still differ.
PhotoPin pin(double latitude, double longitude, std::optional<QImage> thumbnail = std::nullopt)
{
    PhotoPin p;
    p.id = QUuid::createUuid();
    p.name = QStringLiteral("a.jpg");
    p.latitude = latitude;
    p.longitude = longitude;
    p.thumbnail = thumbnail;
    return p;
}

struct View {
    // Declared before the view, whose initializer uses it.
    std::shared_ptr<test::FakeMapClock> clock = std::make_shared<test::FakeMapClock>();
    MapPinView view { clock };
    View()
    {
        view.resize(400, 300);
        // Qt holds back the resize event of a widget that isn't visible until it is shown. This
        // view never is, so the canvas is sent the event by hand.
        view.canvas().resize(400, 300);
        QResizeEvent resize(QSize(400, 300), QSize());
        QCoreApplication::sendEvent(&view.canvas(), &resize);
    }
    // Besides replacing the pins, this aims the camera at 47° N, 8° E again, so a pan or zoom made
    // before the call is lost. The layout comes last because it needs both the pins and the
    // camera.
    void show(const QList<PhotoPin>& pins)
    {
        MapPinView::Inputs inputs;
        inputs.pins = pins;
        view.update(inputs);
        view.motion().setTarget(view.motion().camera().targetForSpan({ 47, 8 }, 8, 10), false);
        clock->advance(10);
        view.canvas().layoutMarkers();
    }
    void click(QPointF at) { QTest::mouseClick(&view.canvas(), Qt::LeftButton, {}, at.toPoint()); }
};

TEST(MapMarkersTest, AClickOnAPinsPictureSelectsThePinAndOneBesideItClearsIt)
{
    View v;
    const PhotoPin p = pin(47.37, 8.54, picture(Qt::red));
    v.show({ p });
    const QList<MapCanvas::Marker>& markers = v.view.canvas().markers();
    ASSERT_EQ(markers.size(), 1);
    const MapCanvas::Marker& m = markers.first();
    ASSERT_TRUE(m.picture);
    // 90 × 60 points, 4 points above the 14-point dot.
    EXPECT_EQ(m.pictureFrame.size(), QSizeF(90, 60));
    EXPECT_DOUBLE_EQ(m.pictureFrame.bottom(), m.at.y() - 7 - 4);
    v.click(m.pictureFrame.center());
    EXPECT_EQ(v.view.canvas().selectedPin(), p.id);
    // Beside the picture by 30 points and 75 points to the right of the dot, so the click hits
    // neither.
    v.click(m.pictureFrame.topRight() + QPointF(30, 0));
    EXPECT_FALSE(v.view.canvas().selectedPin());
    v.click(m.at);
    EXPECT_EQ(v.view.canvas().selectedPin(), p.id);
}

TEST(MapMarkersTest, PinsOnTopOfEachOtherMergeIntoACountShowingItsFirstPicture)
{
    View v;
    const PhotoPin bare = pin(47.370, 8.540);
    const PhotoPin blue = pin(47.371, 8.541, picture(Qt::blue));
    const PhotoPin green = pin(47.372, 8.542, picture(Qt::green));
    const PhotoPin far = pin(45.0, 12.0);
    v.show({ bare, blue, green, far });
    const QList<MapCanvas::Marker>& markers = v.view.canvas().markers();
    ASSERT_EQ(markers.size(), 2);
    // The three pins are 0.001° apart, far less than a point at this scale. The first has no
    // picture, so the marker must take the one of pin 1, the blue one.
    EXPECT_EQ(markers.at(0).members, (QList<int> { 0, 1, 2 }));
    ASSERT_TRUE(markers.at(0).picture);
    EXPECT_EQ(markers.at(0).picture->pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_FALSE(markers.at(1).picture);
    // A cluster takes the click but shows no callout.
    v.click(markers.at(0).at);
    EXPECT_FALSE(v.view.canvas().selectedPin());
}

TEST(MapMarkersTest, PinsMergeOnlyWhenTheirDotsStandCloserThanTheDotsSide)
{
    // The second pin's place on screen from the first's, at the centre.
    struct Case {
        QPointF apart;
        bool merged;
    };
    // The dot's side is 14 points: 13 along one axis still merges, 16 doesn't. The last case is
    // close in x but not in y, which must keep the pins apart.
    const Case cases[] = {
        { { 8, 0 }, true },
        { { 0, -8 }, true },
        { { -13, 0 }, true },
        { { 0, 13 }, true },
        { { 16, 0 }, false },
        { { 0, -16 }, false },
        { { -16, 0 }, false },
        { { 8, 16 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "apart " << c.apart.x() << ", " << c.apart.y());
        View v;
        // An empty set first, to put the camera in place for turning screen points into
        // coordinates. The later show() aims it the same way, so those coordinates land on the
        // same points.
        v.show({});
        const MapCamera& camera = v.view.motion().camera();
        const QPointF centre(200, 150);
        const auto coordinateAt
            = [&](QPointF at) { return MapProjection::coordinate(camera.mapPointAt(at.x(), at.y())); };
        const Coordinate a = coordinateAt(centre);
        const Coordinate b = coordinateAt(centre + c.apart);
        v.show({ pin(a.latitude, a.longitude), pin(b.latitude, b.longitude) });
        const QList<MapCanvas::Marker>& markers = v.view.canvas().markers();
        if (c.merged) {
            ASSERT_EQ(markers.size(), 1);
            EXPECT_EQ(markers.at(0).members, (QList<int> { 0, 1 }));
        } else {
            ASSERT_EQ(markers.size(), 2);
            // The pins stand where the case put them.
            const QPointF drawn = markers.at(1).at - markers.at(0).at;
            // A tolerance, since the place went from screen to coordinate and back in floating
            // point.
            EXPECT_NEAR(drawn.x(), c.apart.x(), 0.01);
            EXPECT_NEAR(drawn.y(), c.apart.y(), 0.01);
        }
    }
}

TEST(MapMarkersTest, ASelectedPinsCalloutReachesInFromJustBeyondTheEdge)
{
    View v;
    PhotoPin p = pin(47.37, 8.54);
    p.name = QStringLiteral("a-long-file-name-brought-home-from-a-long-trip.jpg");
    v.show({ p });
    MapCanvas& canvas = v.view.canvas();
    ASSERT_EQ(canvas.markers().size(), 1);
    const QPointF was = canvas.markers().first().at;
    // The callout's half width.
    const int half = QFontMetrics(canvas.font()).horizontalAdvance(p.name) / 2 + 10;
    // With the pin 130 points outside, a half width above 160 leaves more than 30 points of the
    // callout in view, enough for the point sampled 12 points inside its end.
    ASSERT_GT(half, 160);
    // The pin 130 points beyond the left edge, where no marker is drawn.
    v.view.motion().panBy(-130 - was.x(), 0);
    double x = 0, y = 0;
    v.view.motion().camera().viewPointOf(MapProjection::point({ p.latitude, p.longitude }), x, y);
    ASSERT_NEAR(x, -130, 0.5);
    // Draws the canvas without its child widgets into an image, as there is no window to read
    // from.
    const auto seen = [&] {
        QImage image(canvas.size(), QImage::Format_RGB32);
        canvas.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        // Inside the callout's right end, just above its bottom edge.
        return image.pixelColor(int(x + half - 12), int(y - 7 - 8 - 4));
    };
    const QColor box = canvas.palette().color(QPalette::Window);
    // Nothing is selected yet. This rules out that the map itself has the box's colour there,
    // which would make the later check meaningless.
    EXPECT_NE(seen(), box);
    // Selected before the pan, the pin's callout still shows in part.
    v.view.motion().panBy(130 + was.x(), 0);
    v.click(was);
    ASSERT_EQ(canvas.selectedPin(), p.id);
    v.view.motion().panBy(-130 - was.x(), 0);
    EXPECT_EQ(seen(), box);
    // The callout is drawn although its pin has no marker, so it can't depend on the marker list.
    EXPECT_TRUE(canvas.markers().isEmpty());
}

QList<PhotoPin> scattered(int count, double south, double north, double west, double east)
{
    // The fixed seed repeats the same random sequence in every run.
    QRandomGenerator random(21);
    QList<PhotoPin> pins;
    for (int i = 0; i < count; ++i)
        pins.append(pin(south + random.generateDouble() * (north - south),
            west + random.generateDouble() * (east - west)));
    return pins;
}

TEST(MapMarkersTest, PansAndZoomsKeepThePinIndexAndANewPinSetMakesItAnew)
{
    View v;
    QList<PhotoPin> pins = scattered(2000, 43, 51, 3, 13);
    v.show(pins);
    MapCanvas& canvas = v.view.canvas();
    // The count after the first layout; the checks below compare with it, so the number of builds
    // that show() needs doesn't matter.
    const int builds = canvas.clusters().indexBuilds();
    ASSERT_EQ(canvas.clusters().pinCount(), 2000);
    for (const auto& [dx, dy] : { std::pair { 40.0, 25.0 }, { -300.0, 10.0 }, { 5.0, -200.0 } }) {
        v.view.motion().panBy(dx, dy);
        canvas.layoutMarkers();
    }
    v.view.motion().zoomAt(4, 200, 150);
    canvas.layoutMarkers();
    EXPECT_EQ(canvas.clusters().indexBuilds(), builds);
    // A picture arriving leaves the pin set as it was.
    pins[0].thumbnail = picture(Qt::red);
    v.show(pins);
    EXPECT_EQ(canvas.clusters().indexBuilds(), builds);
    const auto first = std::find_if(canvas.markers().cbegin(), canvas.markers().cend(),
        [](const MapCanvas::Marker& m) { return m.members.first() == 0; });
    ASSERT_NE(first, canvas.markers().cend());
    EXPECT_TRUE(first->picture);
    // A pin moved is a new pin set: its marker stands at its new place.
    pins[0].latitude = 47.0;
    pins[0].longitude = 8.0;
    v.show(pins);
    EXPECT_EQ(canvas.clusters().indexBuilds(), builds + 1);
    double x = 0, y = 0;
    v.view.motion().camera().viewPointOf(MapProjection::point({ 47.0, 8.0 }), x, y);
    ASSERT_FALSE(canvas.markers().isEmpty());
    EXPECT_EQ(canvas.markers().first().members.first(), 0);
    // Exactly the pin's own place: a marker stands at its first member, not at the mean of the
    // pins merged into it.
    EXPECT_EQ(canvas.markers().first().at, QPointF(x, y));
}

TEST(MapMarkersTest, AFramesLayoutLooksOnlyAtThePinsNearTheView)
{
    View v;
    const QList<PhotoPin> pins = scattered(10000, 38, 58, -8, 27);
    v.show(pins);
    MapCanvas& canvas = v.view.canvas();
    // 20 km across at the fifth pin.
    const Coordinate at { pins[4].latitude, pins[4].longitude };
    v.view.motion().setTarget(v.view.motion().camera().targetForDistances(at, 20000, 20000), false);
    // visits() is a running total, so the layout's share is the difference. The area holds about
    // one pin per 580 km², so a view some 20 km across should need very few of the 10000.
    const qint64 before = canvas.clusters().index().visits();
    canvas.layoutMarkers();
    EXPECT_LT(canvas.clusters().index().visits() - before, 50);
    const auto fifth = std::find_if(canvas.markers().cbegin(), canvas.markers().cend(),
        [](const MapCanvas::Marker& m) { return m.members.contains(4); });
    // Without this, a layout that found no pins at all would pass the count above.
    EXPECT_NE(fifth, canvas.markers().cend());
}

} // namespace
} // namespace vt
