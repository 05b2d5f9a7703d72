// Adds a folder of generated camera-sized JPEGs to an empty catalog through the
// library, as choosing a folder does, and prints files per second until every
// item is in the catalog and until every item's details are read, beside one
// "exiftool -fast -j -r" run over the same folder.
//
//   bench_add_run [files=2000] [size=4000x3000]
#include "PicturesWithoutSweep.h"
#include "catalog/CatalogWork.h"
#include "library/ImageLibrary.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace vt;

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(
            stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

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

// Smooth shading with a little grain, so the JPEG is about as large as a camera's.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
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
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const QStringList size
        = (argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("4000x3000")).split(QLatin1Char('x'));
    const int width = std::max(1, size.value(0).toInt());
    const int height = std::max(1, size.value(1).toInt());
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));

    // One picture with a camera's metadata, copied under many names with a capture time of
    // its own each. Copies, not hard links: links are one file to the catalog.
    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder);
    const QString base = scratch.filePath(QStringLiteral("base.jpg"));
    QElapsedTimer timer;
    timer.start();
    if (!picture(width, height).save(base, "JPEG", 90)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(base));
        return 1;
    }
    const QByteArray stamp = "2024:06:01 12:00:00";
    if (!exiftool.isEmpty()
        && !run(exiftool,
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
    std::printf("add run: %d JPEGs of %dx%d, %lld bytes each, in %s (made in %.1f s, not timed); "
                "the add makes no pictures yet (previews come later): it finds the files and reads "
                "their details\n",
        count, width, height, static_cast<long long>(bytes.size()), qPrintable(folder),
        double(timer.nsecsElapsed()) / 1e9);
    if (exiftool.isEmpty())
        std::printf("(no exiftool: the files carry no camera metadata)\n");

    QStringList phases;
    Log::setDiagnosticSink([&phases](const QString& line) {
        if (line.startsWith(QStringLiteral("VT-PHASES")))
            phases << line;
    });
    double inCatalog = 0;
    double detailsRead = 0;
    qsizetype items = 0;
    int read = 0;
    {
        ImageLibrary library;
        // Wired as a catalog's: the add's pictures are made as in the application,
        // but for the whole-catalog pass that follows the add.
        CatalogWork work(library);
        PicturesWithoutSweep pictures(library, work.pictures());
        timer.restart();
        library.load({ folder }, {}, QStringLiteral("Bench"));
        if (!runUntil([&] { return library.scanRunning() == 0 && !library.isScanning.get(); })) {
            std::fprintf(stderr, "the add did not end\n");
            return 1;
        }
        inCatalog = double(timer.nsecsElapsed()) / 1e9;
        items = library.assets->size();
        const bool done = runUntil([&] {
            if (library.detailsPassActive())
                return false;
            for (const ImageAsset& item : library.assets.get())
                if (!item.metadata() || item.metadata()->detailsPending.value_or(false))
                    return false;
            return true;
        });
        detailsRead = double(timer.nsecsElapsed()) / 1e9;
        if (!done) {
            std::fprintf(stderr, "the details were not all read\n");
            return 1;
        }
        for (const ImageAsset& item : library.assets.get())
            if (item.metadata() && item.metadata()->pixelWidth == width)
                ++read;
        // The phase summary follows the end of the details pass.
        runUntil([&] { return !phases.isEmpty(); }, std::chrono::seconds(2));
    }
    Log::setDiagnosticSink({});

    std::printf("items in the catalog: %8.1f files/s (%.2f s from the start, %lld of %d)\n",
        count / inCatalog, inCatalog, static_cast<long long>(items), count);
    std::printf("details read:         %8.1f files/s (%.2f s from the start, %d of %d with their size)\n",
        count / detailsRead, detailsRead, read, count);
    for (const QString& line : phases)
        std::printf("%s\n", qPrintable(line));

    if (exiftool.isEmpty()) {
        std::printf("exiftool -fast -j -r: skipped, exiftool is not installed\n");
    } else {
        timer.restart();
        if (!run(exiftool, { QStringLiteral("-fast"), QStringLiteral("-j"), QStringLiteral("-r"), folder }))
            return 1;
        const double toolSeconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("exiftool -fast -j -r: %8.1f files/s (%.2f s)\n", count / toolSeconds, toolSeconds);
        std::printf("files/s: catalog %.1f, details %.1f, exiftool %.1f; exiftool time over add time: "
                    "catalog %.2f, details %.2f\n",
            count / inCatalog, count / detailsRead, count / toolSeconds, toolSeconds / inCatalog,
            toolSeconds / detailsRead);
    }
    return items == count && read == count ? 0 : 1;
}
