// Walks a generated tree of empty files (a tenth of them without a media
// extension) through the scan stream and prints files per second and batches.
//
//   bench_folder_scan [files=100000] [folders=100]
#include "adding/FoundCounter.h"
#include "adding/ScanStream.h"
#include "adding/SkipCollector.h"
#include "metadata/MediaFormats.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    const double seconds = timer.elapsed() / 1000.0;
    qsizetype items = 0;
    const auto batches = stream->take();
    for (const auto& batch : batches)
        items += batch.size();
    std::printf("walked in %.2f s: %.0f files/s, %lld items in %lld batches, %lld not added, found %lld\n",
        seconds, files / std::max(seconds, 1e-9), qlonglong(items), qlonglong(batches.size()),
        qlonglong(skips->urls().size()), qlonglong(found->value()));
    return items + skips->urls().size() == files ? 0 : 1;
}
