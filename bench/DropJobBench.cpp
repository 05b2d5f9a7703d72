// Drops a generated set of photo-sized files from the local drive into a
// folder on another file system (/dev/shm by default) through a drop job, six
// files at a time as a drag-out delivers them, and prints files per second
// beside "cp" of the same files into another folder there, in the same run.
//
//   bench_drop_job [files=2000] [kilobytes=256] [other drive=/dev/shm]
#include "fileops/DropMove.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <sys/stat.h>

// Both copies read the same source files and write to separate folders under one target, so the
// two rates can be compared. The generated files are flushed before the clock starts, and the drop
// job runs first.
int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    using namespace vt;
    QCoreApplication app(argc, argv);
    // A count that is not a number reads as 0 and is raised to 1, so "abc" gives one file.
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const int kilobytes = argc > 2 ? std::max(1, atoi(argv[2])) : 256;
    const QString otherDrive = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/dev/shm");

    QTemporaryDir here;
    QTemporaryDir there(otherDrive + QStringLiteral("/vt-drop-bench-XXXXXX"));
    if (!here.isValid() || !there.isValid()) {
        std::fprintf(stderr, "cannot make the folders\n");
        return 1;
    }
    struct stat a { };
    struct stat b { };
    ::stat(QFile::encodeName(here.path()).constData(), &a);
    ::stat(QFile::encodeName(there.path()).constData(), &b);
    // A shared device only earns a warning: the run goes on, but its figures no longer describe a
    // copy between file systems.
    if (a.st_dev == b.st_dev)
        std::printf("warning: %s is on the same file system as %s\n", qPrintable(there.path()),
            qPrintable(here.path()));

    const QString source = here.filePath(QStringLiteral("Photos"));
    QDir().mkpath(source);
    QByteArray bytes(kilobytes * 1024, Qt::Uninitialized);
    // The bytes vary with the position, and every file gets the same ones. At i = 7 the sum is 917
    // + 1 = 918, which the cast cuts to its low byte, 150 unsigned.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 131 + i / 7);
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        const QString path = source + QStringLiteral("/IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        paths << path;
    }
    ::sync();
    // Turned into a double first, so sizes below a megabyte keep their fraction; the defaults give
    // 2000 * 256 / 1024 = 500.
    const double megabytes = double(files) * kilobytes / 1024.0;
    std::printf("%d files of %d KB (%.0f MB) from %s to %s\n", files, kilobytes, megabytes,
        qPrintable(here.path()), qPrintable(there.path()));

    const QString dropped = there.filePath(QStringLiteral("Dropped"));
    QDir().mkpath(dropped);
    DropJob job(1, files, 6);
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : std::as_const(paths)) {
        // The task holds the job by reference, so the job must outlive the queue's work; the path
        // and folder are copied into it. The target keeps the source's name, the part after the
        // last slash.
        job.queue().start([&job, path, dropped] {
            DropMove::perform(job, path, dropped + QLatin1Char('/') + path.mid(path.lastIndexOf('/') + 1));
        });
    }
    // Part of the timed span, since the loop above only queues the work.
    job.queue().waitForDone();
    const double dropSeconds = timer.elapsed() / 1000.0;
    int copied = 0;
    {
        // The block ends the lock before cp is started and timed.
        std::lock_guard guard(job.lock);
        copied = job.copied;
    }

    const QString cpTarget = there.filePath(QStringLiteral("cp"));
    QDir().mkpath(cpTarget);
    timer.restart();
    QProcess cp;
    // The trailing "/." makes cp copy what is in the folder rather than the folder itself, so the
    // files land directly in the target as the dropped ones do.
    cp.start(QStringLiteral("cp"),
        { QStringLiteral("-p"), QStringLiteral("-r"), source + QStringLiteral("/."), cpTarget });
    cp.waitForFinished(-1);
    const double cpSeconds = timer.elapsed() / 1000.0;

    std::printf("drop job: %d of %d copied in %.2f s: %.0f files/s (%.0f MB/s)\n", copied, files, dropSeconds,
        files / dropSeconds, megabytes / dropSeconds);
    std::printf("cp -pr:   %d files in %.2f s: %.0f files/s (%.0f MB/s)\n", files, cpSeconds,
        files / cpSeconds, megabytes / cpSeconds);
    // Both sides handle the same files, so the inverted seconds equal the ratio of the rates: 4 s
    // for cp and 2 s for the job print 2.00, and above 1 the job was faster.
    std::printf("drop job / cp: %.2f\n", cpSeconds / dropSeconds);
    return copied == files && cp.exitCode() == 0 ? 0 : 1;
}
