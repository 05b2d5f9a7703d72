// Walks a generated tree of empty files (a tenth of them without a media
// extension) through the scan stream and prints files per second and batches,
// beside "find -type f | wc -l" over the same tree in the same run.
//
//   bench_folder_scan [files=100000] [folders=100]
#include "FileTree.h"
#include "adding/ScanStream.h"
#include "adding/SkipCollector.h"
#include "library/FoundCounter.h"
#include "metadata/MediaFormats.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    using namespace vt;
    QCoreApplication app(argc, argv);
    const int files = bench::argument(argc, argv, 1, 100000, 1);
    const int folders = bench::argument(argc, argv, 2, 100, 1);

    QTemporaryDir scratch;
    const QString root = scratch.filePath(QStringLiteral("Tree"));
    QElapsedTimer timer;
    timer.start();
    if (!bench::makeEmptyFiles(root, files, folders, [](int i) {
            return (i % 10 == 9 ? QStringLiteral("n%1.zzz") : QStringLiteral("p%1.jpg")).arg(i);
        }))
        return 1;
    bench::printMade(files, folders, timer);

    auto skips = std::make_shared<SkipCollector>();
    auto found = std::make_shared<FoundCounter>();
    timer.restart();
    auto stream = ScanStream::start(
        root, MediaFormats::extensions(MediaFormats::AddGroup::photos), skips, found, nullptr, {});
    stream->waitFinished(std::chrono::hours(1));
    const double seconds = bench::secondsOf(timer);
    qsizetype items = 0;
    const auto batches = stream->take();
    for (const auto& batch : batches)
        items += batch.size();
    std::printf("walked in %.2f s: %.0f files/s, %lld items in %lld batches, %lld not added, found %lld\n",
        seconds, bench::perSecond(files, seconds), qlonglong(items), qlonglong(batches.size()),
        qlonglong(skips->urls().size()), qlonglong(found->value()));

    // The same tree, now as warm in the caches as it was for the walk above.
    const bench::TimedRun find = bench::runTimed(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("find \"$1\" -type f | wc -l"), QStringLiteral("sh"), root },
        true);
    if (!find.ok) {
        std::fprintf(stderr, "find failed: %s\n", find.errors.constData());
        return 1;
    }
    const double findSeconds = find.seconds;
    const long long listed = find.output.trimmed().toLongLong();
    std::printf("find -type f | wc -l in %.2f s: %.0f files/s, %lld files\n", findSeconds,
        bench::perSecond(files, findSeconds), listed);
    std::printf("files/s: scan stream %.0f, find %.0f, time of the stream over time of find %.2f\n",
        bench::perSecond(files, seconds), bench::perSecond(files, findSeconds),
        bench::timesAsLong(seconds, findSeconds));
    return items + skips->urls().size() == files && listed == files ? 0 : 1;
}
