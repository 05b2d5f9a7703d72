// Taking out items whose files are gone, which keeps their stored pictures for
// undo. A catalog of N such items, each with a picture of about `kilobytes` in
// its package, is opened and every item taken out at once; then Undo. Timed on
// the main thread, beside the same pictures read by hand in the same run (what
// the main thread paid when it read them itself), and the time until the
// pictures were read in the background. With --cold (root), the page cache is
// dropped before the removal and again before the reference, as after a
// restart.
//
//   bench_removal [items=20000] [kilobytes=30] [runs=3] [--cold]
#include "StepTimes.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogFormat.h"
#include "catalog/PackageWrites.h"
#include "edits/UndoRunner.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"
#include "library/ThumbnailStore.h"
#include "library/UndoableAction.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace vt;

namespace {

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool dropPageCache()
{
    ::sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    return drop.open(QIODevice::WriteOnly) && drop.write("1") == 1;
}

// A package of `count` items under a folder that does not exist, each with a picture.
QString makePackage(const QString& place, int count, int kilobytes)
{
    const QString package = place + QStringLiteral("/Gone.vantorelle");
    QDir().mkpath(package + QStringLiteral("/Thumbnails"));
    CatalogData data;
    data.catalogID = idText(QUuid::createUuid());
    data.tiles = QList<CatalogTile>();
    QRandomGenerator random(11);
    QByteArray bytes(kilobytes * 1024, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const QUuid id = QUuid::createUuid();
        CatalogTile tile;
        tile.id = idText(id);
        tile.path = place + QStringLiteral("/gone/IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
        data.tiles->append(tile);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QFile picture(
            package + QStringLiteral("/Thumbnails/") + ThumbnailStore::fileName(id, ThumbnailStore::jpg()));
        if (!picture.open(QIODevice::WriteOnly) || picture.write(bytes) != bytes.size())
            return {};
    }
    QFile plist(package + QStringLiteral("/catalog.plist"));
    if (!plist.open(QIODevice::WriteOnly) || plist.write(CatalogFormat::encode(data)) <= 0)
        return {};
    return package;
}

// Whether every picture the last removal kept has been read.
bool keptPicturesRead(const ImageLibrary& library)
{
    const std::optional<UndoableAction>& undo = library.undoAction.get();
    const auto* removal = undo ? undo->as<UndoableAction::RemoveFromGrid>() : nullptr;
    if (!removal)
        return false;
    for (const RestorableAsset& record : removal->restorables)
        if (record.thumbnail && record.thumbnail->inPackage && !record.thumbnail->inPackage->done())
            return false;
    return true;
}

struct Run {
    double removal = 0; // ms on the main thread
    double readInBackground = 0; // ms from the removal until its pictures were read
    double undo = 0;
    double byHand = 0; // ms to read the same pictures on this thread
};

std::optional<Run> once(const QString& package, bool cold)
{
    auto catalog = std::make_unique<Catalog>();
    catalog->open(package, QString::fromLatin1(Catalog::typeName));
    catalog->makeWindowControllers();
    if (!bench::waitFor([&] { return catalog->isReadyForEdits(); }, 600000))
        return std::nullopt;
    ImageLibrary& library = catalog->library();
    ImageLibrary::IDSet all;
    for (const ImageAsset& item : library.assets.get())
        all.insert(item.id());
    // As the window's check finds them.
    library.missingIDs.set(all);
    if (cold && !dropPageCache())
        return std::nullopt;
    Run run;
    QElapsedTimer clock;
    clock.start();
    LibraryRemoval::removeFromCatalog(library, all, QStringLiteral("bench"));
    run.removal = bench::millisecondsOf(clock);
    if (!library.assets->isEmpty() || !bench::waitFor([&] { return keptPicturesRead(library); }, 600000))
        return std::nullopt;
    run.readInBackground = bench::millisecondsOf(clock);
    run.undo = bench::millisecondsOf([&] { UndoRunner::performUndo(library); });
    if (library.assets->size() != all.size())
        return std::nullopt;
    catalog.reset();
    PackageWrites::waitBeforeQuitting();

    if (cold && !dropPageCache())
        return std::nullopt;
    const QStringList names = QDir(package + QStringLiteral("/Thumbnails")).entryList(QDir::Files);
    qint64 read = 0;
    run.byHand = bench::millisecondsOf([&] {
        for (const QString& name : names) {
            QFile file(package + QStringLiteral("/Thumbnails/") + name);
            if (file.open(QIODevice::ReadOnly))
                read += file.readAll().size();
        }
    });
    if (read == 0)
        return std::nullopt;
    return run;
}

void print(const char* what, const std::vector<Run>& runs, double Run::*field)
{
    std::vector<double> values;
    for (const Run& run : runs)
        values.push_back(run.*field);
    std::sort(values.begin(), values.end());
    std::printf(
        "%-44s %9.1f / %9.1f / %9.1f ms\n", what, values.front(), values[values.size() / 2], values.back());
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    bool cold = false;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cold") == 0)
            cold = true;
        else
            numbers.push_back(std::max(1, atoi(argv[i])));
    }
    const int items = numbers.size() > 0 ? numbers[0] : 20000;
    const int kilobytes = numbers.size() > 1 ? numbers[1] : 30;
    const int runs = numbers.size() > 2 ? numbers[2] : 3;

    QTemporaryDir scratch;
    qputenv("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")).toUtf8());
    const QString package = makePackage(scratch.path(), items, kilobytes);
    if (package.isEmpty()) {
        std::fprintf(stderr, "the package could not be made\n");
        return 1;
    }
    std::vector<Run> measured;
    for (int i = 0; i < runs; ++i) {
        const std::optional<Run> run = once(package, cold);
        if (!run) {
            std::fprintf(stderr, "run %d failed%s\n", i + 1, cold ? " (--cold needs root)" : "");
            return 1;
        }
        std::printf("run %d: removal %.1f ms on the main thread, its pictures read %.1f ms after it began, "
                    "undo %.1f ms; by hand %.1f ms\n",
            i + 1, run->removal, run->readInBackground, run->undo, run->byHand);
        measured.push_back(*run);
    }
    std::printf("\n%d items, pictures of %d KB%s; min / median / max of %d runs:\n", items, kilobytes,
        cold ? ", page cache dropped" : "", runs);
    print("taking every item out (main thread)", measured, &Run::removal);
    print("undo (main thread)", measured, &Run::undo);
    print("its pictures read in the background, done", measured, &Run::readInBackground);
    print("the same pictures read by hand", measured, &Run::byHand);
    return 0;
}
