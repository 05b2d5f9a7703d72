// Finds files by their numbers in a generated tree that stands for a drive,
// as a check run does after a move outside the catalog's folders: off the
// main thread, asking again on each news of the walk. Prints the first walk
// (nothing known yet), a later walk after another move, and a number no walk
// finds; the index's heap bytes per file; and the longest the main thread,
// which takes the index's lock every millisecond meanwhile, went without
// running. Beside "find -xdev -printf '%i %p\n'" over the same tree in the same
// run.
//
//   bench_file_numbers [files=100000] [folders=files/50]
//   (cmake --build build --target bench_file_numbers_million for 1,000,000)
#include "FileTree.h"
#include "filestate/FileNumberIndex.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <cstdio>
#include <future>
#include <malloc.h>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace vt;

quint64 numberOf(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

struct Lookup {
    FileNumberIndex::Answer answer;
    double seconds = 0;
    int asked = 0;
    double mainLongestMs = 0;
};

// Asks on a worker thread until the answer is known, while the main thread
// runs its event loop and takes the index's lock on a 1 ms timer.
Lookup lookUp(FileNumberIndex& index, const QString& root, quint64 number)
{
    Lookup result;
    std::atomic<bool> done { false };
    QElapsedTimer timer;
    timer.start();
    std::thread worker([&] {
        for (;;) {
            ++result.asked;
            result.answer = index.path(root, number);
            if (!result.answer.searching)
                break;
            std::promise<void> news;
            index.whenWalked([&news] { news.set_value(); });
            news.get_future().wait();
        }
        result.seconds = bench::secondsOf(timer);
        done = true;
    });

    const QUuid catalog = QUuid::createUuid();
    const QStringList roots { root + QStringLiteral("/f0") };
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        result.mainLongestMs = std::max(result.mainLongestMs, double(sinceTick.nsecsElapsed()) / 1e6);
        index.setRoots(catalog, roots);
        sinceTick.restart();
    });
    tick.start(1);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    return result;
}

void print(const char* what, const Lookup& lookup, const QString& expected, int files)
{
    const bool right = expected.isEmpty() ? !lookup.answer.path : lookup.answer.path == expected;
    std::printf("%-34s %8.3f s  (%.0f files/s), asked %d times, %s; main thread's longest wait %.1f ms\n",
        what, lookup.seconds, bench::perSecond(files, lookup.seconds), lookup.asked,
        right ? "right answer" : "WRONG ANSWER", lookup.mainLongestMs);
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    const int files = bench::argument(argc, argv, 1, 100000, 10);
    const int folders = bench::argument(argc, argv, 2, std::max(4, files / 50), 4);

    QTemporaryDir scratch;
    const QString root = scratch.filePath(QStringLiteral("Drive"));
    QElapsedTimer timer;
    timer.start();
    const std::optional<QStringList> paths = bench::makeEmptyFiles(root, files, folders);
    if (!paths)
        return 1;
    bench::printMade(files, folders, timer);
    // Folders read within moments of a change are read again by the next walk;
    // a drive's folders are mostly older than that.
    std::this_thread::sleep_for(std::chrono::seconds(DriveWalk::kSettleSeconds + 1));

    // The catalog's folder is f0; the files go far from it.
    const auto moveAway = [&](int i, const QString& to) {
        const QString target = root + u'/' + to;
        QDir().mkpath(target.section(u'/', 0, -2));
        const quint64 number = numberOf(paths->at(i));
        return QFile::rename(paths->at(i), target) ? std::optional<quint64>(number) : std::nullopt;
    };
    const QString first = QStringLiteral("f%1/deep/er/first.jpg").arg(folders - 1);
    const QString second = QStringLiteral("f%1/new/second.jpg").arg(folders / 2);
    const std::optional<quint64> firstNumber = moveAway(1, first);
    if (!firstNumber)
        return 1;

    // Walks are held back for a while after each; the bench moves its clock
    // past that instead of waiting.
    std::atomic<qint64> skipped { 0 };
    FileNumberIndex::Seams seams;
    seams.now = [&skipped] { return FileNumberIndex::Clock::now() + std::chrono::seconds(skipped.load()); };
    const auto skipWindow = [&skipped] { skipped += FileNumberIndex::kWalkGap.count(); };

    const size_t heapBefore = heapInUse();
    FileNumberIndex index(seams);
    struct stat info { };
    ::lstat(QFile::encodeName(root).constData(), &info);
    const quint64 device = quint64(info.st_dev);

    const Lookup cold = lookUp(index, root, *firstNumber);
    const size_t heapAfter = heapInUse();
    const DriveFileNumbers::Counts held = index.counts(device);
    print("first walk, file moved", cold, root + u'/' + first, files);
    std::printf("  index: %lld files in %lld folders, %.1f heap bytes per file\n", qlonglong(held.files),
        qlonglong(held.folders), double(heapAfter - heapBefore) / double(std::max<qsizetype>(1, held.files)));

    const std::optional<quint64> secondNumber = moveAway(2, second);
    if (!secondNumber)
        return 1;
    skipWindow();
    const Lookup warm = lookUp(index, root, *secondNumber);
    const DriveWalk::Counts counts = index.lastWalkCounts(device);
    print("later walk, another file moved", warm, root + u'/' + second, files);
    std::printf("  that walk looked at %lld folders and read %lld\n", qlonglong(counts.visited),
        qlonglong(counts.read));

    const quint64 goneNumber = numberOf(paths->at(3));
    QFile::remove(paths->at(3));
    skipWindow();
    const Lookup gone = lookUp(index, root, goneNumber);
    print("later walk, file deleted", gone, QString(), files);

    const double find = bench::findSeconds(
        root, { QStringLiteral("-xdev"), QStringLiteral("-printf"), QStringLiteral("%i %p\\n") });
    std::printf("%-34s %8.3f s  (%.0f files/s); the first walk takes %.2f times as long\n",
        "find -xdev -printf '%i %p\\n'", find, bench::perSecond(files, find),
        bench::timesAsLong(cold.seconds, find));
    return 0;
}
