// Reads the maker-note zone of generated JPEGs through the ExifTool reading pool
// from four threads, and prints files per second beside one "exiftool -fast -j"
// run over the same folder.
//
//   bench_reading_pool [files=1000] [threads=4]
#include "ReadingRuns.h"
#include "capture/MakerNoteZone.h"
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

// Both timings run over the same generated files, and the exit code tells whether the pool
// answered for every one of them.
int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    // Writing to a pipe whose reading process has gone would otherwise end the whole benchmark;
    // ignored, the write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number, so such an argument becomes 1, not the default. At
    // least one file also means that an empty list from copies() can only be a failed write.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int threads = argc > 2 ? std::max(1, atoi(argv[2])) : 4;
    const QString convert = vt::bench::tool("convert");
    const QString exiftool = vt::bench::tool("exiftool");
    if (convert.isEmpty() || exiftool.isEmpty()) {
        std::fprintf(stderr, "needs convert and exiftool (scripts/install-deps.sh)\n");
        return 1;
    }

    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder);
    // Kept beside the photos folder, not in it, so that the run over the folder reads exactly
    // `count` files.
    const QString base = scratch.filePath(QStringLiteral("base.jpg"));
    if (!vt::bench::run(convert,
            { QStringLiteral("-size"), QStringLiteral("1024x768"), QStringLiteral("plasma:fractal"),
                QStringLiteral("-quality"), QStringLiteral("85"), base })
        || !vt::bench::run(exiftool,
            { QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-Make=Canon"),
                QStringLiteral("-Model=Canon EOS R5"),
                QStringLiteral("-DateTimeOriginal=2024:06:01 12:00:00"), base }))
        return 1;
    QFile baseFile(base);
    baseFile.open(QIODevice::ReadOnly);
    const QByteArray bytes = baseFile.readAll();
    const std::vector<QString> files = vt::bench::copies(bytes, folder, count);
    if (files.empty())
        return 1;
    std::printf(
        "%d JPEGs of %lld bytes in %s\n", count, static_cast<long long>(bytes.size()), qPrintable(folder));

    // Through the pool: sessions start on demand, so their start is in the figure.
    std::atomic<int> answered = 0;
    // The lambda runs on all the reader threads at once, hence the atomic counter. They are joined
    // before the seconds come back, so the count is final from here on.
    const double poolSeconds = vt::bench::readOnThreads(files, threads, [&](const QString& path) {
        if (vt::ReadingPool::shared().ask(
                path, vt::MakerNoteZone::tags(), vt::MakerNoteZone::defaultOptions()))
            ++answered;
    });
    // The pool's seconds are already taken, so this adds nothing to them.
    vt::MakerNoteZone::endOfRun();

    // One ExifTool process over the whole folder.
    QElapsedTimer timer;
    timer.start();
    QByteArray json;
    // Asking for the output makes run() collect the JSON in memory, within the time measured.
    if (!vt::bench::run(exiftool, { QStringLiteral("-fast"), QStringLiteral("-j"), folder }, &json))
        return 1;
    const double oneRunSeconds = double(timer.nsecsElapsed()) / 1e9;

    // The rate counts every file, answered or not: 1000 files in 2.5 s print as 400.0 files/s even
    // if some got no answer.
    std::printf("reading pool, %d threads: %8.1f files/s (%.2f s, %d of %d answered)\n", threads,
        count / poolSeconds, poolSeconds, answered.load(), count);
    std::printf("exiftool -fast -j:        %8.1f files/s (%.2f s, %lld bytes of JSON)\n",
        count / oneRunSeconds, oneRunSeconds, static_cast<long long>(json.size()));
    return answered == count ? 0 : 1;
}
