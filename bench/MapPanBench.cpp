// Panning the map window's map offscreen: prints the frames per second of the
// map's drawing while it pans with 1,000 and 10,000 pins over Europe, in the
// view fitted to them, a 500 km, a 20 km and a 2 km view, each beside the same pan
// drawing the base map alone, in the same run; and the base map alone while
// zooming in and out around each view, which draws it anew every frame.
//   bench_map_pan [frames] [points per frame]   (default 400 12; the pan is
//   back where it started after every 200 frames)
#include "map/MapMotion.h"
#include "map/MapPinCoordinator.h"
#include "map/ui/MapCanvas.h"
#include "map/ui/MapPinView.h"
#include "support/PrivateHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>

using namespace vt;

namespace {

double framesPerSecond(MapPinView& view, int frames, double step)
{
    QImage target(view.size(), QImage::Format_RGB32);
    MapCanvas& canvas = view.canvas();
    const MapCamera::Target start = view.motion().camera().target();
    // One frame first, so that the base picture exists when timing starts.
    canvas.render(&target);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i) {
        // Back and forth, so the pan stays over the pins.
        const double dx = (i / 100) % 2 == 0 ? step : -step;
        view.motion().panBy(dx, step / 3 * ((i / 50) % 2 == 0 ? 1 : -1));
        canvas.render(&target);
    }
    const double fps = frames / (timer.nsecsElapsed() / 1e9);
    view.motion().setTarget(start, false);
    return fps;
}

// Zooming by small steps, in and out by up to a half around the view.
double zoomingFramesPerSecond(MapPinView& view, int frames)
{
    QImage target(view.size(), QImage::Format_RGB32);
    MapCanvas& canvas = view.canvas();
    const MapCamera::Target start = view.motion().camera().target();
    QList<MapCamera::Target> steps;
    for (int i = 0; i < frames; ++i) {
        const int phase = i % 40;
        const double factor = 1 + 0.5 * (phase < 20 ? phase : 40 - phase) / 20.0;
        steps.append({ start.center, start.scale * factor });
    }
    canvas.render(&target);
    QElapsedTimer timer;
    timer.start();
    for (const MapCamera::Target& step : std::as_const(steps)) {
        view.motion().setTarget(step, false);
        canvas.render(&target);
    }
    const double fps = frames / (timer.nsecsElapsed() / 1e9);
    view.motion().setTarget(start, false);
    return fps;
}

QList<PhotoPin> pinsOverEurope(int count)
{
    QList<PhotoPin> list;
    QRandomGenerator random(47);
    for (int i = 0; i < count; ++i) {
        PhotoPin pin;
        pin.id = QUuid::createUuid();
        pin.name = QStringLiteral("p%1.jpg").arg(i);
        pin.latitude = 38 + random.generateDouble() * 20;
        pin.longitude = -8 + random.generateDouble() * 35;
        list.append(pin);
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 400;
    const double step = argc > 2 ? std::atof(argv[2]) : 12;

    std::printf(
        "map pan, 1200x800 points, %d frames of %.0f points; target: 60 frames per second\n", frames, step);
    std::printf("  %-8s %7s %14s %14s %12s %16s\n", "view", "pins", "base alone", "with pins", "pins drawn",
        "zooming, base");
    for (const int pins : { 1000, 10000 }) {
        MapPinView view(MapClock::system());
        view.resize(1200, 800);
        view.show();
        QCoreApplication::processEvents();
        const QList<PhotoPin> list = pinsOverEurope(pins);
        MapPinView::Inputs inputs;
        inputs.pins = list;
        view.update(inputs);
        view.motion().setTarget(view.motion().destination(), false);
        QCoreApplication::processEvents();
        const MapCamera::Target fitted = view.motion().camera().target();
        // The close views look at the first pin.
        const Coordinate at { list.first().latitude, list.first().longitude };
        const struct {
            const char* name;
            MapCamera::Target target;
        } views[] = {
            { "fitted", fitted },
            // The widest view drawn at the finest level of detail.
            { "500 km", view.motion().camera().targetForDistances(at, 500000, 500000) },
            { "20 km", view.motion().camera().targetForDistances(at, 20000, 20000) },
            { "2 km", view.motion().camera().targetForDistances(at, 2000, 2000) },
        };
        for (const auto& v : views) {
            view.motion().setTarget(v.target, false);
            view.canvas().setDrawsPins(false);
            const double baseAlone = framesPerSecond(view, frames, step);
            view.canvas().setDrawsPins(true);
            const double withPins = framesPerSecond(view, frames, step);
            const int drawn = view.canvas().pinsDrawn();
            view.canvas().setDrawsPins(false);
            const double zooming = zoomingFramesPerSecond(view, frames / 4);
            view.canvas().setDrawsPins(true);
            std::printf("  %-8s %7d %10.1f fps %10.1f fps %12d %12.1f fps\n", v.name, pins, baseAlone,
                withPins, drawn, zooming);
            std::fflush(stdout);
        }
    }
    return 0;
}
