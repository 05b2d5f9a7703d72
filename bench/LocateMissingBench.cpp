// Locate Missing over a generated folder: lists every file below it with its
// size and dates, as the folder scan does, and matches the missing items
// against them; printed beside "find -printf" of each file's size, time and
// path over the same folder in the same run.
//
//   bench_locate_missing [files=100000] [missing=1000] [folders=100]
#include "FileTree.h"
#include "library/ImageLibrary.h"
#include "relocate/LocateMissing.h"
#include "relocate/StopFlag.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    using namespace vt;
    QCoreApplication app(argc, argv);
    const int files = bench::argument(argc, argv, 1, 100000, 1);
    const int missing = bench::argument(argc, argv, 2, 1000, 0);
    const int folders = bench::argument(argc, argv, 3, 100, 1);

    QTemporaryDir scratch;
    const QString root = scratch.filePath(QStringLiteral("Card"));
    const std::optional<QStringList> paths = bench::makeEmptyFiles(root, files, folders);
    if (!paths)
        return 1;
    // Sizes tell the files apart, as real photos' do.
    for (qsizetype i = 0; i < paths->size(); ++i)
        if (::truncate(QFile::encodeName(paths->at(i)).constData(), 1000 + i) != 0)
            return 1;

    QList<LocateMissing::Target> targets;
    const qsizetype step = missing > 0 ? std::max<qsizetype>(1, paths->size() / missing) : 1;
    for (qsizetype i = 0; i < paths->size() && targets.size() < missing; i += step) {
        LocateMissing::Target target;
        target.id = QUuid::createUuid();
        target.name = QStringLiteral("p%1.jpg").arg(i);
        target.size = 1000 + i;
        targets.append(target);
    }

    // Warm the drive's caches for both.
    const QStringList listing { QStringLiteral("-printf"), QStringLiteral("%s %T@ %p\\n") };
    bench::findSeconds(root, listing);
    const double reference = bench::findSeconds(root, listing);

    QElapsedTimer timer;
    timer.start();
    StopFlag stop;
    const QList<LocateMissing::Candidate> found
        = LocateMissing::list(root, ImageLibrary::supportedExtensions(), stop, [](int) {}).found;
    const double scan = bench::secondsOf(timer);
    timer.restart();
    const auto verdicts = LocateMissing::match(targets, found, {});
    const double matching = bench::secondsOf(timer);
    int byName = 0;
    for (const auto& verdict : verdicts)
        byName += verdict.kind == LocateMissing::Match::Kind::byName ? 1 : 0;

    std::printf("locate missing: %d files, %lld missing items, %d found by name\n", files,
        static_cast<long long>(targets.size()), byName);
    std::printf("  folder scan      %8.3f s  (%.0f files/s)\n", scan, bench::perSecond(files, scan));
    std::printf("  matching         %8.3f s\n", matching);
    std::printf("  find -printf     %8.3f s  (reference, same folder)\n", reference);
    std::printf("  scan / find      %8.2f\n", bench::timesAsLong(scan, reference));
    return byName == targets.size() ? 0 : 2;
}
