// Scrolling the thumbnail grid through a large catalog offscreen: prints the
// frames per second of the grid's drawing while it scrolls, and the memory the
// process holds before and after.
//   bench_grid_scroll [items] [frames] [pixels per frame]   (default 100000 3000 60)
// With --show FOLDER it opens the grid of that folder's pictures in a plain
// window instead (for looking at it under a virtual display).
#include "catalog/CatalogWork.h"
#include "grid/ui/CollectionGridView.h"
#include "library/ImageLibrary.h"
#include "library/LibraryViewSettings.h"
#include "previews/CatalogPictures.h"
#include "previews/ThumbnailService.h"
#include "support/PrivateHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vt;

namespace {

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

int show(QApplication& app, const QString& folder)
{
    ImageLibrary library;
    // Wired as a catalog's: the added folder's pictures are made as in the application.
    CatalogWork work(library);
    library.tileDetails.set(TileDetails::fileName | TileDetails::dimensions);
    QMainWindow window;
    auto* grid = new CollectionGridView(library, work.pictures());
    window.setCentralWidget(grid);
    window.setWindowTitle(QStringLiteral("Grid"));
    window.resize(1400, 900);
    window.show();
    library.load({ folder }, {}, std::nullopt);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    const bool showing = argc > 2 && QByteArray(argv[1]) == "--show";
    if (!showing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (showing)
        return show(app, QString::fromLocal8Bit(argv[2]));

    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 3000;
    const int step = argc > 3 ? std::atoi(argv[3]) : 60;
    // Pictures are made at once (a plain picture of the size asked for): what
    // is measured is the grid, not the decoding.
    ThumbnailService::shared().maker = [](const ThumbnailService::Request& request, bool*) {
        const QString& path = request.path;
        ThumbnailService::Result result;
        const int side = int(std::min(request.maxPixel, 384.0));
        result.image = QImage(side, side * 3 / 4, QImage::Format_RGB32);
        result.image.fill(QColor::fromHsv(int(qHash(path) % 360), 150, 210));
        result.ext = QStringLiteral("jpg");
        return std::optional<ThumbnailService::Result>(result);
    };

    const double before = residentMB();
    ImageLibrary library;
    library.tileDetails.set(TileDetails::fileName | TileDetails::dimensions);
    LibraryViewSettings::setThumbnailSize(library, 160);
    ImageLibrary::Items items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        ImageAsset asset(
            QUuid::createUuid(), QStringLiteral("/bench/IMG_%1.jpg").arg(i), QStringLiteral("jpg"));
        AssetMetadata record;
        record.pixelWidth = 4000;
        record.pixelHeight = 3000;
        asset.setMetadata(record);
        items << asset;
    }
    library.assets.set(items);
    items.clear();
    const double withLibrary = residentMB();

    CatalogPictures pictures(library);
    CollectionGridView grid(library, pictures);
    grid.resize(1600, 1000);
    grid.show();
    QCoreApplication::processEvents();
    const double withGrid = residentMB();

    std::vector<double> times;
    times.reserve(frames);
    QScrollBar* bar = grid.verticalScrollBar();
    QElapsedTimer wall;
    wall.start();
    int offset = 0;
    for (int f = 0; f < frames; ++f) {
        offset += step;
        if (offset > bar->maximum())
            offset = 0;
        bar->setValue(offset);
        QElapsedTimer timer;
        timer.start();
        grid.viewport()->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents(); // pictures arriving
    }
    const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double t : times)
        total += t;
    const double after = residentMB();

    std::printf(
        "items %d, frames %d, %d px per frame, %d tiles per row\n", count, frames, step, grid.columnCount());
    std::printf("drawing: %.0f frames/s (mean %.2f ms, median %.2f ms, p99 %.2f ms, max %.2f ms)\n",
        frames / (total / 1000.0), total / frames, times[times.size() / 2], times[times.size() * 99 / 100],
        times.back());
    std::printf("with events and picture deliveries: %.0f frames/s\n", frames / wallSeconds);
    std::printf("picture requests: %d\n", grid.pictureRequests());
    std::printf("memory (resident MB): start %.0f, library %.0f, grid %.0f, after scrolling %.0f\n", before,
        withLibrary, withGrid, after);
    return 0;
}
