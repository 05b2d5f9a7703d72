// Reads the details of generated camera-sized JPEGs with the in-process item
// readers from four threads, and prints items per second beside one
// "exiftool -fast -j" run over the same folder.
//
//   bench_item_details [files=2000] [threads=4]
#include "ReadingRuns.h"
#include "capture/MakerNoteZone.h"
#include "details/ItemReader.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

// Runs in one fixed order: make one JPEG, copy it, warm the page cache, time the item readers,
// then time exiftool over the same folder. An early return with 1 means the set-up or the exiftool
// run failed, before any figures are printed.
int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    // With SIGPIPE ignored, writing to a pipe whose reader has gone fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so "abc", "0" and "-5" all become 1 here; the
    // default of 2000 holds only when the argument is left out.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const int threads = argc > 2 ? std::max(1, atoi(argv[2])) : 4;
    const QString convert = vt::bench::tool("convert");
    const QString exiftool = vt::bench::tool("exiftool");
    if (convert.isEmpty() || exiftool.isEmpty()) {
        std::fprintf(stderr, "needs convert and exiftool (scripts/install-deps.sh)\n");
        return 1;
    }

    // One 24-megapixel picture of camera-like size in bytes, with a camera's metadata, copied under many
    // names.
    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder);
    // Kept beside the photos folder, not in it, so that exiftool's run over that folder does not
    // count it as an extra picture.
    const QString base = scratch.filePath(QStringLiteral("base.jpg"));
    // The order matters: convert creates the file and exiftool then tags it in place, which the
    // short-circuit skips if convert failed. The width of 6000 is checked again when the copies
    // are read.
    if (!vt::bench::run(convert,
            { QStringLiteral("-size"), QStringLiteral("6000x4000"), QStringLiteral("plasma:fractal"),
                QStringLiteral("-quality"), QStringLiteral("85"), base })
        || !vt::bench::run(exiftool,
            { QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-Make=Canon"),
                QStringLiteral("-Model=Canon EOS R5"), QStringLiteral("-LensModel=RF24-105mm F4 L IS USM"),
                QStringLiteral("-ISO=400"), QStringLiteral("-FNumber=4"),
                QStringLiteral("-ExposureTime=1/250"),
                QStringLiteral("-DateTimeOriginal=2024:06:01 12:00:00"),
                QStringLiteral("-OffsetTimeOriginal=+02:00"), QStringLiteral("-GPSLatitude=48.1"),
                QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude=11.5"),
                QStringLiteral("-GPSLongitudeRef=E"), QStringLiteral("-IPTC:Keywords=sea"),
                QStringLiteral("-XMP-dc:Subject=sea"), QStringLiteral("-XMP-xmp:Rating=3"), base }))
        return 1;
    QFile baseFile(base);
    baseFile.open(QIODevice::ReadOnly);
    const QByteArray bytes = baseFile.readAll();
    const std::vector<QString> files = vt::bench::copies(bytes, folder, count);
    if (files.empty())
        return 1;
    std::printf(
        "%d JPEGs of %lld bytes in %s\n", count, static_cast<long long>(bytes.size()), qPrintable(folder));

    // Both readers then start from the same page cache: every file's head read once.
    for (const QString& path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            file.read(256 * 1024);
    }

    // Atomic because the reading threads raise it at the same time.
    std::atomic<int> read = 0;
    const double ownSeconds = vt::bench::readOnThreads(files, threads, [&](const QString& path) {
        const vt::ItemReader::Read one = vt::ItemReader::readMetadataAndLabel(path, false, false);
        // A picture that fails this test only lowers the count; the run goes on and the exit code
        // tells of it.
        if (one.contentRead && one.metadata && one.metadata->pixelWidth == 6000)
            ++read;
    });
    vt::MakerNoteZone::endOfRun();

    // This time includes exiftool's own start and the collecting of its JSON.
    QElapsedTimer timer;
    timer.start();
    QByteArray json;
    if (!vt::bench::run(exiftool, { QStringLiteral("-fast"), QStringLiteral("-j"), folder }, &json))
        return 1;
    const double toolSeconds = double(timer.nsecsElapsed()) / 1e9;

    std::printf("item readers, %d threads: %8.1f items/s (%.2f s, %d of %d read)\n", threads,
        count / ownSeconds, ownSeconds, read.load(), count);
    std::printf("exiftool -fast -j:        %8.1f files/s (%.2f s, %lld bytes of JSON)\n", count / toolSeconds,
        toolSeconds, static_cast<long long>(json.size()));
    // Above 1 the item readers were faster: 12 s against 0.5 s prints 24.0.
    std::printf("ratio: %.1f\n", toolSeconds / ownSeconds);
    // The figures are printed either way, but 1999 of 2000 read still exits with 1.
    return read == count ? 0 : 1;
}
