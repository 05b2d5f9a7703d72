// A full check run of a catalog of files on the local drive, as opening the
// catalog starts it (identity and change stamp recorded, a tenth of the files
// touched since and a tenth removed): the time until its result is applied,
// beside "find -printf" of each file's inode, size and time over the same tree
// in the same run, and the longest stretch the main thread was kept from its
// events meanwhile (a 1 ms timer measures the gaps). Then the same catalog
// as if made on another machine: its drive not mounted here, its folders not
// there, each file offline, beside the check of the files that are there.
//
//   bench_file_check_run [files=100000] [folders=100]
#include "FileTree.h"
#include "filecheck/FileCheckRun.h"
#include "library/ImageLibrary.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Runs the event loop until `done` holds; the longest gap between two ticks
// of a 1 ms timer, in milliseconds.
double longestStretch(const std::function<bool()>& done)
{
    QElapsedTimer sinceTick;
    sinceTick.start();
    double longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    tick.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return longest;
}

} // namespace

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
    const std::optional<QStringList> paths = bench::makeEmptyFiles(root, files, folders);
    if (!paths)
        return 1;
    ImageLibrary::Items items;
    items.reserve(files);
    for (const QString& name : *paths) {
        ImageAsset item(QUuid::createUuid(), name, QStringLiteral("jpg"));
        item.setIdentity(FileIdentity::of(name));
        item.setFileStamp(FileStamp::of(name));
        items.append(item);
    }
    bench::changeAndRemoveSome(*paths);
    bench::printMade(files, folders, timer);

    ImageLibrary library;
    library.assets.set(items);
    FileCheckRun run(library);
    for (int pass = 1; pass <= 2; ++pass) {
        timer.restart();
        library.checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
        const double stretch = longestStretch([&run] { return !run.running(); });
        const double seconds = bench::secondsOf(timer);
        std::printf("check run %d in %.2f s: %.0f files/s; %lld missing, %lld noted; longest main-thread "
                    "stretch %.1f ms\n",
            pass, seconds, bench::perSecond(files, seconds), qint64(library.missingIDs->size()),
            qint64(library.fileNotes->size()), stretch);
    }

    // The same files on a drive that was never mounted here, under a folder
    // left empty, as a drive's mount point is once the drive is gone.
    const QString away = scratch.filePath(QStringLiteral("Away"));
    QDir().mkpath(away);
    ImageLibrary::Items offline;
    offline.reserve(files);
    for (const ImageAsset& item : std::as_const(items)) {
        ImageAsset there(QUuid::createUuid(), away + item.path().mid(root.size()), QStringLiteral("jpg"));
        there.setIdentity(FileIdentity { QStringLiteral("0badf00d-0000-4000-8000-00000000cafe"), 1 });
        there.setFileStamp(item.fileStamp());
        offline.append(there);
    }
    ImageLibrary elsewhere;
    elsewhere.assets.set(offline);
    FileCheckRun awayRun(elsewhere);
    timer.restart();
    elsewhere.checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
    const double awayStretch = longestStretch([&awayRun] { return !awayRun.running(); });
    const double awaySeconds = bench::secondsOf(timer);
    std::printf(
        "check run of the same files on a drive not mounted here in %.2f s: %.0f files/s; %lld offline "
        "on \"%s\"; longest main-thread stretch %.1f ms\n",
        awaySeconds, bench::perSecond(files, awaySeconds), qint64(elsewhere.fileNotes->size()),
        qPrintable(elsewhere.fileNotes->value(offline.first().id()).driveName), awayStretch);

    const double findSeconds = bench::findPrintfSeconds(root);
    std::printf("find -printf in %.2f s: %.0f files/s\n", findSeconds, bench::perSecond(files, findSeconds));
    return 0;
}
