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

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

double findSeconds(const QString& root)
{
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), { root, QStringLiteral("-printf"), QStringLiteral("%s %T@ %p\\n") });
    find.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace vt;
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const int missing = argc > 2 ? std::max(0, atoi(argv[2])) : 1000;
    const int folders = argc > 3 ? std::max(1, atoi(argv[3])) : 100;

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
    findSeconds(root);
    const double reference = findSeconds(root);

    QElapsedTimer timer;
    timer.start();
    StopFlag stop;
    const QList<LocateMissing::Candidate> found
        = LocateMissing::list(root, ImageLibrary::supportedExtensions(), stop, [](int) {});
    const double scan = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    const auto verdicts = LocateMissing::match(targets, found, {});
    const double matching = double(timer.nsecsElapsed()) / 1e9;
    int byName = 0;
    for (const auto& verdict : verdicts)
        byName += verdict.kind == LocateMissing::Match::Kind::byName ? 1 : 0;

    std::printf("locate missing: %d files, %lld missing items, %d found by name\n", files,
        static_cast<long long>(targets.size()), byName);
    std::printf("  folder scan      %8.3f s  (%.0f files/s)\n", scan, files / scan);
    std::printf("  matching         %8.3f s\n", matching);
    std::printf("  find -printf     %8.3f s  (reference, same folder)\n", reference);
    std::printf("  scan / find      %8.2f\n", scan / reference);
    return byName == targets.size() ? 0 : 2;
}
