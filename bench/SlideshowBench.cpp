// Plays 500 photos through a 3 × 3 grid of slideshow tiles at the shortest
// cadence (one tile changes every 0.08 s) and counts the tiles whose picture
// was not on screen before the next change: a late tile. Beside it, in the
// same run, the plain tile decode of the same files one after another, the
// least time a tile can take. Offscreen.
//
//   bench_slideshow [photos=500]
#include "StepTimes.h"
#include "slideshow/SlideshowDecodes.h"
#include "slideshow/SlideshowTileDecoders.h"
#include "slideshow/SlideshowTileGeometry.h"
#include "slideshow/ui/SlideshowPhotoView.h"
#include "support/PrivateHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

using namespace vt;

namespace {

constexpr double kCadenceSeconds = 0.08;
constexpr int kRows = 3;
constexpr int kCols = 3;

// Photos of 3000 × 2000 pixels with some detail, so that decoding is real work.
QStringList makePhotos(const QString& folder, int count)
{
    QStringList paths;
    QImage base(3000, 2000, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        base.fill(QColor::fromHsv((i * 37) % 360, 180, 200));
        QPainter painter(&base);
        for (int k = 0; k < 40; ++k)
            painter.fillRect((k * 71 + i * 13) % 2900, (k * 53 + i * 7) % 1900, 100, 100,
                QColor::fromHsv((k * 29) % 360, 255, 255));
        painter.end();
        const QString path = QStringLiteral("%1/p%2.jpg").arg(folder).arg(i);
        base.save(path, "JPEG", 85);
        paths << path;
    }
    return paths;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(9, atoi(argv[1])) : 500;
    QTemporaryDir folder;
    std::printf("making %d photos of 3000 x 2000...\n", count);
    const QStringList photos = makePhotos(folder.path(), count);

    QWidget viewport;
    viewport.resize(1200, 800);
    const QSizeF tile = SlideshowTileGeometry::tileSize(viewport.size(), kRows, kCols, 4);
    const double maxPixel = *SlideshowTileGeometry::decodeMaxPixel(tile, kRows, kCols);
    std::vector<SlideshowPhotoView*> tiles;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            auto* view = new SlideshowPhotoView(&viewport);
            view->setGeometry(
                SlideshowTileGeometry::tileRect(viewport.size(), kRows, kCols, 4, r, c).toRect());
            view->setMaxPixel(maxPixel);
            tiles.push_back(view);
        }
    viewport.show();

    // The reference: the first decode of every file, one after another.
    const std::vector<double> plain = bench::timesOfEach(photos, [&](const QString& path) {
        return bench::millisecondsOf([&] { SlideshowTileDecoders::decodeTileImage(path, maxPixel, 0); });
    });

    // The show: tile k % 9 changes at tick k; it is on time when its picture
    // arrived before the next tick.
    std::vector<double> arrival(photos.size(), -1);
    std::vector<QElapsedTimer> started(photos.size());
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        tiles[t]->onPicture = [&, t] {
            const std::optional<QString>& path = tiles[t]->path();
            const qsizetype i = path ? photos.indexOf(*path) : -1;
            if (i >= 0 && arrival[std::size_t(i)] < 0)
                arrival[std::size_t(i)] = bench::millisecondsOf(started[std::size_t(i)]);
        };
    }
    int tick = 0;
    QTimer cadence;
    cadence.setTimerType(Qt::PreciseTimer);
    cadence.setInterval(int(kCadenceSeconds * 1000));
    QElapsedTimer whole;
    whole.start();
    QObject::connect(&cadence, &QTimer::timeout, [&] {
        if (tick >= int(photos.size())) {
            cadence.stop();
            return;
        }
        started[std::size_t(tick)].start();
        tiles[std::size_t(tick) % tiles.size()]->setPath(photos.at(tick));
        ++tick;
    });
    cadence.start();
    const qint64 showMs = qint64(photos.size() * kCadenceSeconds * 1000) + 2000;
    bench::waitFor(
        [&] { return !cadence.isActive() && whole.elapsed() >= showMs; }, std::numeric_limits<int>::max());
    SlideshowDecodes::waitForDone();
    QCoreApplication::processEvents();

    int late = 0;
    std::vector<double> shown;
    for (std::size_t i = 0; i < arrival.size(); ++i) {
        if (arrival[i] < 0 || arrival[i] > kCadenceSeconds * 1000)
            ++late;
        if (arrival[i] >= 0)
            shown.push_back(arrival[i]);
    }
    std::printf("tile decode alone (reference): median %.1f ms, worst %.1f ms\n", bench::median(plain),
        bench::worst(plain));
    std::printf("show at %.2f s cadence: %d tiles, picture on screen after median %.1f ms, worst %.1f ms\n",
        kCadenceSeconds, int(photos.size()), bench::median(shown), bench::worst(shown));
    std::printf(
        "late tiles (picture not shown before the next change): %d of %d\n", late, int(photos.size()));
    return late == 0 ? 0 : 1;
}
