// Classifies a generated tree of small files on the local drive, as a
// missing-file check does (identity and change stamp recorded, a tenth of the
// files touched since and a tenth removed), and prints files per second beside
// "find -printf" of each file's inode, size and time over the same tree in the
// same run.
//
//   bench_file_state [files=100000] [folders=100]
#include "FileTree.h"
#include "filestate/FileStateCheck.h"
#include "platform/FileIdentity.h"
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

    struct Item {
        QString path;
        std::optional<FileIdentity> identity;
        std::optional<FileStamp> stamp;
    };
    QList<Item> items;
    items.reserve(files);
    QTemporaryDir scratch;
    const QString root = scratch.filePath(QStringLiteral("Tree"));
    QElapsedTimer timer;
    timer.start();
    const std::optional<QStringList> paths = bench::makeEmptyFiles(root, files, folders);
    if (!paths)
        return 1;
    for (const QString& name : *paths)
        items.append({ name, FileIdentity::of(name), FileStamp::of(name) });
    bench::changeAndRemoveSome(*paths);
    bench::printMade(files, folders, timer);

    timer.restart();
    const VolumeTable volumes = VolumeTable::current();
    const QSet<QString> extensions { QStringLiteral("jpg") };
    int present = 0, changed = 0, missing = 0, other = 0;
    for (const Item& item : std::as_const(items)) {
        const FileState state
            = FileStateCheck::classify(item.path, item.identity, volumes, true, extensions, item.stamp);
        switch (state.kind) {
        case FileState::Kind::present:
            ++present;
            break;
        case FileState::Kind::changed:
            ++changed;
            break;
        case FileState::Kind::missing:
            ++missing;
            break;
        default:
            ++other;
        }
    }
    const double seconds = bench::secondsOf(timer);
    std::printf("classified in %.2f s: %.0f files/s; %d present, %d changed, %d missing, %d other\n", seconds,
        bench::perSecond(files, seconds), present, changed, missing, other);

    const double findSeconds = bench::findPrintfSeconds(root);
    std::printf("find -printf in %.2f s: %.0f files/s; the classifier takes %.1f times as long\n",
        findSeconds, bench::perSecond(files, findSeconds), bench::timesAsLong(seconds, findSeconds));
    return 0;
}
