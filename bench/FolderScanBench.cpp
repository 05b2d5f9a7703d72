// Walks a generated tree of empty files (a tenth of them without a media
// extension) through the scan stream, as an add does, and prints files per
// second and batches beside "find -type f | wc -l" over the same tree, run
// after each walk; the medians of the runs and the time of the stream over
// the time of find. That find reads no file's status (the listing's types
// tell it what is a file); the walk reads one for each file it adds, so a
// second reference, find printing each file's number, size and time, which
// reads one status for each file, runs beside the first. The first walk of
// the process is printed on its own, and one walk that judges every entry on
// the walk's own thread beside them.
//
//   bench_folder_scan [files=100000] [folders=100] [runs=5]
#include "FileTree.h"
#include "StepTimes.h"
#include "adding/FolderScan.h"
#include "adding/ScanAhead.h"
#include "adding/ScanStream.h"
#include "adding/SkipCollector.h"
#include "library/FoundCounter.h"
#include "metadata/MediaFormats.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using namespace vt;

struct Walked {
    double seconds = 0;
    qsizetype items = 0;
    qsizetype batches = 0;
    qsizetype notAdded = 0;
    qint64 found = 0;
};

Walked walkStream(const QString& root)
{
    auto skips = std::make_shared<SkipCollector>();
    auto found = std::make_shared<FoundCounter>();
    QElapsedTimer timer;
    timer.start();
    auto stream = ScanStream::start(
        root, MediaFormats::extensions(MediaFormats::AddGroup::photos), skips, found, nullptr, {});
    stream->waitFinished(std::chrono::hours(1));
    Walked walked;
    walked.seconds = bench::secondsOf(timer);
    const auto batches = stream->take();
    for (const auto& batch : batches)
        walked.items += batch.size();
    walked.batches = batches.size();
    walked.notAdded = skips->urls().size();
    walked.found = found->value();
    return walked;
}

// The walk with no helpers: every entry judged on the walk's own thread.
double walkAlone(const QString& root)
{
    FolderScan::Control control;
    control.cancelled = [] { return false; };
    control.deliver = [](FolderScan::Batch) {};
    control.now = [] { return FolderScan::Clock::now(); };
    control.pause = [](std::chrono::milliseconds) {};
    control.helpers = 0;
    QElapsedTimer timer;
    timer.start();
    FolderScan::walk(
        root, MediaFormats::extensions(MediaFormats::AddGroup::photos), nullptr, nullptr, control);
    return bench::secondsOf(timer);
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    const int files = bench::argument(argc, argv, 1, 100000, 1);
    const int folders = bench::argument(argc, argv, 2, 100, 1);
    const int runs = bench::argument(argc, argv, 3, 5, 1);

    QTemporaryDir scratch;
    const QString root = scratch.filePath(QStringLiteral("Tree"));
    QElapsedTimer timer;
    timer.start();
    if (!bench::makeEmptyFiles(root, files, folders, [](int i) {
            return (i % 10 == 9 ? QStringLiteral("n%1.zzz") : QStringLiteral("p%1.jpg")).arg(i);
        }))
        return 1;
    bench::printMade(files, folders, timer);
    std::printf("%d threads judging entries beside the walk\n", ScanAhead::defaultHelpers());

    std::vector<double> walks;
    std::vector<double> finds;
    std::vector<double> statusFinds;
    bool complete = true;
    for (int run = 0; run < runs; ++run) {
        const Walked walked = walkStream(root);
        // The same tree, now as warm in the caches as it was for the walk.
        const bench::TimedRun find = bench::runTimed(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("find \"$1\" -type f | wc -l"), QStringLiteral("sh"),
                root },
            true);
        if (!find.ok) {
            std::fprintf(stderr, "find failed: %s\n", find.errors.constData());
            return 1;
        }
        const long long listed = find.output.trimmed().toLongLong();
        const double statusFind = bench::findPrintfSeconds(root);
        std::printf("walk %d in %.3f s: %.0f files/s, %lld items in %lld batches, %lld not added, found %lld;"
                    " find -type f | wc -l in %.3f s: %.0f files/s, %lld files; with a status each"
                    " (find -printf) in %.3f s; time over find's %.2f, over find -printf's %.2f\n",
            run + 1, walked.seconds, bench::perSecond(files, walked.seconds), qlonglong(walked.items),
            qlonglong(walked.batches), qlonglong(walked.notAdded), qlonglong(walked.found), find.seconds,
            bench::perSecond(files, find.seconds), listed, statusFind,
            bench::timesAsLong(walked.seconds, find.seconds), bench::timesAsLong(walked.seconds, statusFind));
        complete = complete && walked.items + walked.notAdded == files && listed == files;
        walks.push_back(walked.seconds);
        finds.push_back(find.seconds);
        statusFinds.push_back(statusFind);
    }
    const double alone = walkAlone(root);
    const double walk = bench::median(walks);
    const double find = bench::median(finds);
    std::printf("first walk %.3f s, time over find's %.2f\n", walks.front(),
        bench::timesAsLong(walks.front(), finds.front()));
    std::printf("judged on the walk's thread alone %.3f s: %.0f files/s, time over find's %.2f\n", alone,
        bench::perSecond(files, alone), bench::timesAsLong(alone, find));
    const double statusFind = bench::median(statusFinds);
    std::printf(
        "files/s (medians of %d): scan stream %.0f, find %.0f, time of the stream over time of find %.2f;"
        " find -printf %.0f, time of the stream over its time %.2f\n",
        runs, bench::perSecond(files, walk), bench::perSecond(files, find), bench::timesAsLong(walk, find),
        bench::perSecond(files, statusFind), bench::timesAsLong(walk, statusFind));
    return complete ? 0 : 1;
}
