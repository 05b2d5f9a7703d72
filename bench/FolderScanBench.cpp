// Walks a generated tree of empty files (a tenth of them without a media
// extension) through the scan stream and prints files per second and batches,
// beside "find -type f | wc -l" over the same tree in the same run.
//
//   bench_folder_scan [files=100000] [folders=100]
#include "adding/ScanStream.h"
#include "adding/SkipCollector.h"
#include "library/FoundCounter.h"
#include "metadata/MediaFormats.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    using namespace vt;
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const int folders = argc > 2 ? std::max(1, atoi(argv[2])) : 100;

    QTemporaryDir scratch;
    const QString root = scratch.filePath(QStringLiteral("Tree"));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < files; ++i) {
        const QString folder = root + QStringLiteral("/f%1").arg(i % folders);
        if (i < folders)
            QDir().mkpath(folder);
        const QString name
            = folder + (i % 10 == 9 ? QStringLiteral("/n%1.zzz") : QStringLiteral("/p%1.jpg")).arg(i);
        const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(name));
            return 1;
        }
        ::close(fd);
    }
    std::printf("made %d files in %d folders in %.2f s\n", files, folders, timer.elapsed() / 1000.0);

    auto skips = std::make_shared<SkipCollector>();
    auto found = std::make_shared<FoundCounter>();
    timer.restart();
    auto stream = ScanStream::start(
        root, MediaFormats::extensions(MediaFormats::AddGroup::photos), skips, found, nullptr, {});
    stream->waitFinished(std::chrono::hours(1));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    qsizetype items = 0;
    const auto batches = stream->take();
    for (const auto& batch : batches)
        items += batch.size();
    std::printf("walked in %.2f s: %.0f files/s, %lld items in %lld batches, %lld not added, found %lld\n",
        seconds, files / std::max(seconds, 1e-9), qlonglong(items), qlonglong(batches.size()),
        qlonglong(skips->urls().size()), qlonglong(found->value()));

    // The same tree, now as warm in the caches as it was for the walk above.
    timer.restart();
    QProcess find;
    find.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("find \"$1\" -type f | wc -l"), QStringLiteral("sh"), root });
    if (!find.waitForFinished(-1) || find.exitStatus() != QProcess::NormalExit || find.exitCode() != 0) {
        std::fprintf(stderr, "find failed: %s\n", find.readAllStandardError().constData());
        return 1;
    }
    const double findSeconds = double(timer.nsecsElapsed()) / 1e9;
    const long long listed = find.readAllStandardOutput().trimmed().toLongLong();
    std::printf("find -type f | wc -l in %.2f s: %.0f files/s, %lld files\n", findSeconds,
        files / std::max(findSeconds, 1e-9), listed);
    std::printf("files/s: scan stream %.0f, find %.0f, time of the stream over time of find %.2f\n",
        files / std::max(seconds, 1e-9), files / std::max(findSeconds, 1e-9),
        seconds / std::max(findSeconds, 1e-9));
    return items + skips->urls().size() == files && listed == files ? 0 : 1;
}
