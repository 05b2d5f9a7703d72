// Panning the map window's map offscreen: prints the frames per second of the
// map's drawing while it pans with many pins, beside the same pan drawing the
// base map alone, in the same run.
//   bench_map_pan [pins] [frames] [points per frame]   (default 10000 600 12)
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
    return frames / (timer.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pins = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 600;
    const double step = argc > 3 ? std::atof(argv[3]) : 12;

    MapPinView view(MapClock::system());
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    // Pins over Europe, the map fitted to them.
    QList<PhotoPin> list;
    QRandomGenerator random(47);
    for (int i = 0; i < pins; ++i) {
        PhotoPin pin;
        pin.id = QUuid::createUuid();
        pin.name = QStringLiteral("p%1.jpg").arg(i);
        pin.latitude = 38 + random.generateDouble() * 20;
        pin.longitude = -8 + random.generateDouble() * 35;
        list.append(pin);
    }
    MapPinView::Inputs inputs;
    inputs.pins = list;
    view.update(inputs);
    view.motion().setTarget(view.motion().destination(), false);
    QCoreApplication::processEvents();

    view.canvas().setDrawsPins(false);
    const double baseAlone = framesPerSecond(view, frames, step);
    view.canvas().setDrawsPins(true);
    const double withPins = framesPerSecond(view, frames, step);
    std::printf(
        "map pan, %dx%d points, %d frames of %.0f points\n", view.width(), view.height(), frames, step);
    std::printf("  base map alone:      %8.1f frames per second\n", baseAlone);
    std::printf("  with %6d pins:    %8.1f frames per second (%d pins drawn in the last frame)\n", pins,
        withPins, view.canvas().pinsDrawn());
    std::printf("  target: 60 frames per second with the pins\n");
    return 0;
}
