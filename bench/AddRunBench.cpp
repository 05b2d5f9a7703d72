// Adds a folder of generated camera-sized JPEGs to a new catalog, as choosing a
// folder does, and prints files per second until every item is in the catalog,
// until every item's details are read, until every item has a stored picture
// and until the catalog is saved, with the resident memory the add took, beside
// one "exiftool -fast -j -r" run over the same folder.
//
//   bench_add_run [files=2000] [size=4000x3000] [smooth]
#include "catalog/Catalog.h"
#include "library/ImageLibrary.h"
#include "library/ThumbnailStore.h"
#include "platform/Log.h"
#include "ReadingRuns.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace vt;

namespace {

// Runs the event loop until the condition holds; every change it waits for
// arrives as an event, the timer only bounds the wait when none comes.
bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::hours(1))
{
    QTimer wake;
    wake.start(50);
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Resident memory in bytes, and the part of it that is anonymous (heap),
// as the kernel counts them.
struct Resident {
    qint64 all = 0;
    qint64 anonymous = 0;
};

Resident resident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    Resident r;
    if (!status.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto kib = [&] { return line.simplified().split(' ').value(1).toLongLong() * 1024; };
        if (line.startsWith("VmRSS:"))
            r.all = kib();
        else if (line.startsWith("RssAnon:"))
            r.anonymous = kib();
    }
    return r;
}

// Smooth shading with a little grain, so the JPEG is about as large as a camera's.
// Without grain ("smooth") the files are a tenth as large: enough to see the
// memory of a large add without filling the disk.
QImage picture(int width, int height, bool smooth)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = smooth ? 0 : int(seed >> 28) - 8;
            const int r = (x * 255 / width + grain) & 0xff;
            const int g = (y * 255 / height + grain) & 0xff;
            const int b = ((x ^ y) / 16 + grain) & 0xff;
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // The user's own settings (which kinds of file are added) play no part.
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const QStringList size
        = (argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("4000x3000")).split(QLatin1Char('x'));
    const int width = std::max(1, size.value(0).toInt());
    const int height = std::max(1, size.value(1).toInt());
    const bool smooth = argc > 3 && QByteArray(argv[3]) == "smooth";
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));

    // One picture with a camera's metadata, copied under many names with a capture time of
    // its own each. Copies, not hard links: links are one file to the catalog.
    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder);
    const QString base = scratch.filePath(QStringLiteral("base.jpg"));
    QElapsedTimer timer;
    timer.start();
    if (!picture(width, height, smooth).save(base, "JPEG", 90)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(base));
        return 1;
    }
    const QByteArray stamp = "2024:06:01 12:00:00";
    if (!exiftool.isEmpty()
        && !bench::run(exiftool,
            { QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-Make=Canon"),
                QStringLiteral("-Model=Canon EOS R5"), QStringLiteral("-LensModel=RF24-105mm F4 L IS USM"),
                QStringLiteral("-ISO=400"), QStringLiteral("-FNumber=4"),
                QStringLiteral("-ExposureTime=1/250"), QStringLiteral("-FocalLength=50"),
                QStringLiteral("-DateTimeOriginal=") + QString::fromLatin1(stamp),
                QStringLiteral("-OffsetTimeOriginal=+02:00"), QStringLiteral("-GPSLatitude=48.1"),
                QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude=11.5"),
                QStringLiteral("-GPSLongitudeRef=E"), QStringLiteral("-IPTC:Keywords=sea"),
                QStringLiteral("-XMP-dc:Subject=sea"), QStringLiteral("-XMP-xmp:Rating=3"), base }))
        return 1;
    QFile baseFile(base);
    if (!baseFile.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = baseFile.readAll();
    const qsizetype stampAt = bytes.indexOf(stamp);
    for (int i = 0; i < count; ++i) {
        QByteArray copy = bytes;
        // Same length, so every offset in the file holds.
        if (stampAt >= 0)
            copy.replace(stampAt, stamp.size(),
                QStringLiteral("2024:06:%1 %2:%3:%4")
                    .arg(i / 86400 % 28 + 1, 2, 10, QLatin1Char('0'))
                    .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                    .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .toLatin1());
        QFile file(QDir(folder).filePath(QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(copy) != copy.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    // Both runs below start from the same page cache: every file's head read once.
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            file.read(256 * 1024);
    }
    std::printf("add run: %d JPEGs of %dx%d, %lld bytes each, in %s (made in %.1f s, not timed): "
                "a new catalog finds them, stores their pictures, reads their details and is saved\n",
        count, width, height, static_cast<long long>(bytes.size()), qPrintable(folder),
        double(timer.nsecsElapsed()) / 1e9);
    if (exiftool.isEmpty())
        std::printf("(no exiftool: the files carry no camera metadata)\n");

    QStringList phases;
    Log::setDiagnosticSink([&phases](const QString& line) {
        if (line.startsWith(QStringLiteral("VT-PHASES")))
            phases << line;
    });
    const Resident residentBefore = resident();
    double firstItem = -1;
    double firstPicture = -1;
    double inCatalog = 0;
    double detailsRead = 0;
    double picturesStored = 0;
    double saved = 0;
    double saveAlone = 0;
    qsizetype items = 0;
    int read = 0;
    int pictured = 0;
    int packagePictures = 0;
    Resident residentPeak = residentBefore;
    qint64 storeMemoryPeak = 0;
    {
        // A new catalog as the application makes one: its work makes the
        // pictures of each batch, then of the whole catalog, and reads the details.
        Catalog catalog;
        catalog.makeWindowControllers();
        ImageLibrary& library = catalog.library();
        auto watch = [&] {
            const Resident held = resident();
            residentPeak.all = std::max(residentPeak.all, held.all);
            residentPeak.anonymous = std::max(residentPeak.anonymous, held.anonymous);
            storeMemoryPeak = std::max(storeMemoryPeak, library.thumbnailStore.bytesInMemory);
            const double now = double(timer.nsecsElapsed()) / 1e9;
            if (firstItem < 0 && !library.assets->isEmpty())
                firstItem = now;
            if (firstPicture < 0 && !library.thumbnailStore.unsaved.isEmpty())
                firstPicture = now;
        };
        timer.restart();
        library.load({ folder }, {}, QStringLiteral("Bench"));
        if (!runUntil([&] {
                watch();
                return library.scanRunning() == 0 && !library.isScanning.get();
            })) {
            std::fprintf(stderr, "the add did not end\n");
            return 1;
        }
        inCatalog = double(timer.nsecsElapsed()) / 1e9;
        items = library.assets->size();
        bool detailsDone = false;
        bool picturesDone = false;
        const bool done = runUntil([&] {
            watch();
            const double now = double(timer.nsecsElapsed()) / 1e9;
            if (!detailsDone && !library.detailsPassActive()) {
                detailsDone
                    = std::all_of(library.assets->begin(), library.assets->end(), [](const ImageAsset& item) {
                          return item.metadata() && !item.metadata()->detailsPending.value_or(false);
                      });
                if (detailsDone)
                    detailsRead = now;
            }
            if (!picturesDone && !library.thumbnailsLoading) {
                picturesDone = std::all_of(library.assets->begin(), library.assets->end(),
                    [&](const ImageAsset& item) { return library.thumbnailStore.hasCached(item.id()); });
                if (picturesDone)
                    picturesStored = now;
            }
            return detailsDone && picturesDone && library.addStage.get() == AddStage::none;
        });
        if (!done) {
            std::fprintf(stderr, "the details or the pictures were not all made\n");
            return 1;
        }
        for (const ImageAsset& item : library.assets.get()) {
            if (item.metadata() && item.metadata()->pixelWidth == width)
                ++read;
            if (library.thumbnailStore.hasCached(item.id()))
                ++pictured;
        }
        const QString package = scratch.filePath(QStringLiteral("Bench.vantorelle"));
        const double saveStarts = double(timer.nsecsElapsed()) / 1e9;
        bool written = false;
        std::exception_ptr error;
        catalog.save(package, catalog.fileType(), Document::SaveOperation::saveAs, [&](std::exception_ptr e) {
            written = true;
            error = e;
        });
        if (!runUntil([&] {
                watch();
                return written;
            })
            || error) {
            std::fprintf(stderr, "the catalog was not saved\n");
            return 1;
        }
        saved = double(timer.nsecsElapsed()) / 1e9;
        saveAlone = saved - saveStarts;
        packagePictures = int(QDir(package + QStringLiteral("/Thumbnails")).entryList(QDir::Files).size());
        // The phase summary follows the end of the details pass.
        runUntil([&] { return !phases.isEmpty(); }, std::chrono::seconds(2));
    }
    Log::setDiagnosticSink({});

    const auto mib = [](qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); };
    std::printf("first item:           %8.2f s; first stored picture %.2f s\n", firstItem, firstPicture);
    std::printf("items in the catalog: %8.1f files/s (%.2f s from the start, %lld of %d)\n",
        count / inCatalog, inCatalog, static_cast<long long>(items), count);
    std::printf("details read:         %8.1f files/s (%.2f s from the start, %d of %d with their size)\n",
        count / detailsRead, detailsRead, read, count);
    std::printf("pictures stored:      %8.1f files/s (%.2f s from the start, %d of %d)\n",
        count / picturesStored, picturesStored, pictured, count);
    std::printf("whole add, saved:     %8.1f files/s (%.2f s from the start, %d pictures in the package; "
                "the save alone %.2f s)\n",
        count / saved, saved, packagePictures, saveAlone);
    std::printf("memory: resident peak %.0f MiB above the %.0f MiB before the add (heap %.0f MiB above); "
                "store's account peak %.1f MiB (bound %.0f MiB)\n",
        mib(residentPeak.all - residentBefore.all), mib(residentBefore.all),
        mib(residentPeak.anonymous - residentBefore.anonymous), mib(storeMemoryPeak),
        mib(ThumbnailStore::kMemoryCeiling));
    for (const QString& line : phases)
        std::printf("%s\n", qPrintable(line));

    if (exiftool.isEmpty()) {
        std::printf("exiftool -fast -j -r: skipped, exiftool is not installed\n");
    } else {
        timer.restart();
        if (!bench::run(exiftool, { QStringLiteral("-fast"), QStringLiteral("-j"), QStringLiteral("-r"), folder }))
            return 1;
        const double toolSeconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("exiftool -fast -j -r: %8.1f files/s (%.2f s)\n", count / toolSeconds, toolSeconds);
        std::printf("files/s: whole add %.1f, exiftool %.1f; exiftool time over whole add time %.2f\n",
            count / saved, count / toolSeconds, toolSeconds / saved);
    }
    return items == count && read == count && pictured == count && packagePictures == count ? 0 : 1;
}
