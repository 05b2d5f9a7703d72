// Makes the stored pictures (1024 pixels, HEIC) of generated 12-megapixel
// JPEGs with the picture maker at its normal ceiling, and prints pictures per
// second and peak memory beside ImageMagick's "convert -thumbnail" over the
// same files, run as many at once.
//
//   bench_thumbnails [files=1000] [side=1024]
#include "ReadingRuns.h"
#include "library/ThumbnailStore.h"
#include "previews/PictureEncoding.h"
#include "previews/ThumbnailService.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

// The kernel's high-water mark for `who`, which Linux gives in KiB. It never falls, so for
// RUSAGE_SELF the figure covers all this process has done up to the call, the single picture
// measured first included.
long peakKiB(int who)
{
    struct rusage usage { };
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    // Text that is no number reads as 0 and becomes 1 here, and 64 for the side below.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const double side = argc > 2 ? std::max(64, atoi(argv[2])) : 1024;
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        std::fprintf(stderr, "needs convert (scripts/install-deps.sh)\n");
        return 1;
    }
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.jpg"));
    // A camera-like picture: smooth colour with grain, so it compresses like a photo.
    if (!vt::bench::run(convert,
            { QStringLiteral("-size"), QStringLiteral("4000x3000"),
                QStringLiteral("gradient:#8a4020-#204a8a"), QStringLiteral("-attenuate"),
                QStringLiteral("0.4"), QStringLiteral("+noise"), QStringLiteral("Gaussian"),
                QStringLiteral("-quality"), QStringLiteral("90"), source }))
        return 1;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // Five digits with leading zeros: i = 7 gives IMG_00007.JPG. The base names differ, so the
        // thumbnails made from them later do not overwrite one another.
        const QString path = folder.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
        if (!QFile::copy(source, path))
            return 1;
        files << path;
    }
    // Also the limit on convert processes further down, so both sides work on equally many
    // pictures at once.
    const int ceiling = vt::ThumbnailService::shared().maxConcurrent();
    std::printf("%d JPEGs of 4000x3000 (%lld bytes each), pictures of %.0f pixels, %d at once\n", count,
        QFile(source).size(), side, ceiling);

    // One picture alone, by step.
    {
        QElapsedTimer step;
        step.start();
        const auto picture = vt::ThumbnailService::decodeImageFile(source, side);
        const double decodeMs = double(step.nsecsElapsed()) / 1e6;
        // The fastest of a few encodings: the first one also starts the encoder's library.
        std::optional<vt::PictureEncoding::Encoded> encoded;
        double encodeMs = 0;
        // When the decode gave no picture the loop never runs: the time stays 0 and the line below
        // prints "none" and 0 bytes.
        for (int i = 0; i < 4 && picture; ++i) {
            step.restart();
            encoded = vt::PictureEncoding::encode(*picture);
            const double ms = double(step.nsecsElapsed()) / 1e6;
            // The first round sets the value; a minimum taken against the initial 0 would stay 0.
            encodeMs = i == 0 ? ms : std::min(encodeMs, ms);
        }
        std::printf("one picture: decode %.1f ms, encode %.1f ms (%s, %lld bytes)\n", decodeMs, encodeMs,
            encoded ? qPrintable(encoded->ext) : "none", encoded ? (long long)encoded->data.size() : 0LL);
    }

    // Ours.
    std::mutex lock;
    std::condition_variable finished;
    int done = 0, made = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : files)
        vt::ThumbnailService::shared().generate(
            path, side, false, [&](std::optional<vt::ThumbnailService::Result> r) {
                // The callback writes to locals of main by reference, under the lock. `done`
                // counts failures too, so a picture that could not be made still ends the wait
                // below; `made` grows only when there is a result.
                std::lock_guard guard(lock);
                ++done;
                made += r.has_value();
                finished.notify_all();
            });
    {
        std::unique_lock guard(lock);
        // The condition is tested before sleeping, so callbacks that all ran earlier are not
        // missed. This blocks the thread without running its event loop: a callback delivered
        // through that loop would never arrive.
        finished.wait(guard, [&] { return done == count; });
    }
    const double ours = double(timer.nsecsElapsed()) / 1e9;
    // The peak is read before any convert process starts.
    std::printf("picture maker:      %7.1f pictures/s (%d made in %.2f s), peak memory %ld MiB\n",
        made / ours, made, ours, peakKiB(RUSAGE_SELF) / 1024);

    // The reference: as many convert processes at once, each making one thumbnail.
    const QString out = folder.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    timer.restart();
    qsizetype next = 0;
    int running = 0, converted = 0;
    long convertPeakKiB = 0;
    QList<QProcess*> processes;
    // Each process's own peak comes from time(1): the children's figure of
    // getrusage would count our own memory, copied at the fork.
    const QString timeTool = QStringLiteral("/usr/bin/time");
    const bool measured = QFileInfo::exists(timeTool);
    // Needs next < files.size(), which the loop below checks before each call.
    auto startNext = [&] {
        QProcess* process = new QProcess;
        const QString path = files.at(next++);
        const QStringList arguments { path, QStringLiteral("-thumbnail"), QStringLiteral("%1x%1").arg(side),
            out + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".jpg") };
        // time writes the peak in KiB to standard error after the command's own messages, and
        // passes on the command's exit code.
        if (measured)
            process->start(
                timeTool, QStringList { QStringLiteral("-f"), QStringLiteral("%M"), convert } + arguments);
        else
            process->start(convert, arguments);
        processes << process;
        ++running;
    };
    while (next < files.size() || running > 0) {
        while (running < ceiling && next < files.size())
            startNext();
        for (qsizetype i = 0; i < processes.size(); ++i) {
            QProcess* process = processes[i];
            // Waits up to 5 ms for this process, which also keeps the outer loop from spinning;
            // one still running is looked at again in the next round.
            if (!process->waitForFinished(5))
                continue;
            converted += process->exitCode() == 0;
            if (measured) {
                // Only the last line is the figure: "some warning\n51200\n" gives 51200, printed
                // as 50 MiB. Text that is no number gives 0 and leaves the maximum as it was.
                const QList<QByteArray> lines = process->readAllStandardError().trimmed().split('\n');
                convertPeakKiB
                    = std::max(convertPeakKiB, lines.isEmpty() ? 0L : lines.last().trimmed().toLong());
            }
            --running;
            // The next process moves into the freed slot, so the index steps back: after removing
            // 2, the old 3 is looked at as 2.
            processes.removeAt(i--);
            delete process;
        }
    }
    const double theirs = double(timer.nsecsElapsed()) / 1e9;
    std::printf("convert -thumbnail: %7.1f pictures/s (%d made in %.2f s), peak memory %s per process\n",
        converted / theirs, converted, theirs,
        measured ? qPrintable(QStringLiteral("%1 MiB").arg(convertPeakKiB / 1024)) : "not measured");
    // A ratio of rates of pictures really made: 50 against 20 pictures/s prints 2.5 x. Failures
    // lower the rate of their own side.
    std::printf("speed-up: %.1f x\n", (made / ours) / (converted / theirs));
    return 0;
}
