// Saving the new pictures of a catalog. A catalog of N items written by
// plistlib is opened, each item gets a stored picture as the picture pass
// stores one (in memory up to the store's bound, then in its spill folder),
// and the catalog is saved in place; the same catalog is then saved to a new
// place. Each save is timed, with the bytes this process sent to the disk
// while the pictures were stored and while it saved, beside the same files
// written by this process in the same run, each to a temporary name renamed
// into place: once with no flush but the catalog file's and the folder's, once
// with a flush of every file.
//
//   bench_catalog_save [pictures=2000] [kilobytes=90] [runs=3]
#include "PicturesWithoutSweep.h"
#include "PlistlibBeside.h"
#include "StepTimes.h"
#include "capture/CaptureMoments.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogWork.h"
#include "library/ImageLibrary.h"
#include "library/ThumbnailStore.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace vt;
using namespace vt::bench;

namespace {

// Bytes this process has caused to be sent to the disk so far.
qint64 writtenBytes()
{
    // The kernel counts from the start of the process, so callers take the difference of two
    // readings. Where the file cannot be read both are -1 and the difference is 0.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("write_bytes:"))
            return line.mid(12).trimmed().toLongLong();
    return -1;
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// Pictures of about the size given, each its own bytes (as encoded pictures are).
std::vector<QByteArray> pictures(int count, int kilobytes)
{
    std::vector<QByteArray> made;
    made.reserve(std::size_t(count));
    // The fixed seed gives the same sizes and contents in each run of the program. Random bytes
    // also leave a compressing file system nothing to shrink.
    QRandomGenerator random(7);
    for (int i = 0; i < count; ++i) {
        // With 90 kilobytes the sizes lie between 92160 and 96255 bytes.
        QByteArray bytes(kilobytes * 1024 + int(random.bounded(4096)), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        made.push_back(std::move(bytes));
    }
    return made;
}

bool writeFile(const QString& path, const QByteArray& bytes, bool flush)
{
    // O_EXCL refuses a name that exists, so the caller must start from a new folder.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // One call must take all the bytes; a short write counts as a failure and is not continued.
    bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // The flush and the close stand before "&& ok" so that they run even after a failed write; the
    // other way round, the descriptor would stay open.
    if (flush)
        ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

bool flushFolder(const QString& path)
{
    // A rename changes the folder, not the file, so the new name is on the disk for certain only
    // after the folder itself is flushed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// The reference: the pictures and a catalog file of the same size written into
// a new folder by hand, each to a temporary name and renamed.
struct Plain {
    // Stays -1 when a step failed, since plainWrites then returns an empty Plain; a real time
    // cannot be negative.
    double seconds = -1;
    qint64 written = 0;
};

Plain plainWrites(
    const QString& folder, const std::vector<QByteArray>& bytes, const QByteArray& catalog, bool flushEach)
{
    // Read before the folder is made, whereas the timer starts after it: making the folder counts
    // in the bytes but not in the time.
    const qint64 before = writtenBytes();
    QDir().mkpath(folder + QStringLiteral("/Thumbnails"));
    QElapsedTimer timer;
    timer.start();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const QString name = folder + QStringLiteral("/Thumbnails/P%1.jpg").arg(i);
        if (!writeFile(name + QStringLiteral(".part"), bytes[i], flushEach)
            || ::rename(QFile::encodeName(name + QStringLiteral(".part")).constData(),
                   QFile::encodeName(name).constData())
                != 0)
            return {};
    }
    // With flushing, the pictures and their names reach the disk before the catalog file is
    // written, so a catalog in place has its pictures beside it. Keep this order when changing the
    // steps.
    if (flushEach && !flushFolder(folder + QStringLiteral("/Thumbnails")))
        return {};
    const QString plist = folder + QStringLiteral("/catalog.plist");
    // The catalog file is flushed in both variants, before its rename, so that the final name
    // cannot stand for a file whose contents are not yet on the disk.
    if (!writeFile(plist + QStringLiteral(".part"), catalog, true)
        || ::rename(QFile::encodeName(plist + QStringLiteral(".part")).constData(),
               QFile::encodeName(plist).constData())
            != 0
        || !flushFolder(folder))
        return {};
    // Braces are evaluated from left to right, so the time is taken before the counter is read.
    return { seconds(timer), writtenBytes() - before };
}

struct Run {
    double store = 0;
    qint64 storeWritten = 0;
    double save = 0;
    qint64 saveWritten = 0;
    double saveAs = 0;
    qint64 saveAsWritten = 0;
    qint64 packageBytes = 0;
    // Resident size (bytes): before the opening, once open, and the peak of
    // each save above the resident size as it began.
    qint64 empty = 0;
    // Read after the pictures are stored and the rating is set, so it includes what the store
    // keeps in memory, not just the opened catalog.
    qint64 open = 0;
    qint64 savePeak = 0;
    qint64 saveAsPeak = 0;
};

qint64 residentBytes(const char* field)
{
    // The kernel gives kilobytes; the result is bytes, unlike the function it calls. A missing
    // field gives -1024, and two of them cancel out in a difference.
    return statusKB(field).value_or(-1) * 1024;
}

qint64 folderBytes(const QString& folder)
{
    qint64 total = 0;
    // Looks at one level only, which is why measure adds the Thumbnails folder separately. Hidden
    // files count too, so leftovers under a dotted name would show in the package size.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries)
        total += entry.size();
    return total;
}

// Does one whole run in a folder of its own: open, store, save in place, store again, save
// elsewhere. Any step that fails or outlasts its ten minutes gives nullopt, and main then ends the
// program.
std::optional<Run> measure(const QString& file, const std::vector<QByteArray>& bytes, const QString& place)
{
    const QString package = place + QStringLiteral("/Bench.vantorelle");
    QDir().mkpath(package);
    if (!QFile::copy(file, package + QStringLiteral("/catalog.plist")))
        return std::nullopt;
    Run run;
    // The process is not bare at this point: main already holds all the pictures, about 180 MiB
    // with the default arguments. Only the growth from here is the catalog's.
    run.empty = residentBytes("VmRSS");
    auto catalog = std::make_unique<Catalog>(CaptureMoments::libraryServices());
    // Declared after the catalog, so it is destroyed before the catalog whose parts it was given.
    PicturesWithoutSweep noSweep(catalog->library(), catalog->work().pictures());
    catalog->open(package, QString::fromLatin1(Catalog::typeName));
    catalog->makeWindowControllers();
    if (!vt::bench::waitFor([&] { return catalog->isReadyForEdits(); }, 600000))
        return std::nullopt;
    ImageLibrary& library = catalog->library();

    // The pictures, as the picture pass stores them.
    const qint64 beforeStore = writtenBytes();
    QElapsedTimer timer;
    timer.start();
    // Pairs pictures with items by position. The loop ends with whichever runs out first, so in a
    // catalog larger than the number of pictures the later items get none.
    std::size_t next = 0;
    for (const ImageAsset& item : library.assets.get()) {
        if (next == bytes.size())
            break;
        library.thumbnailStore.put(bytes[next++], ThumbnailStore::jpg(), item.id(), false);
    }
    run.store = seconds(timer);
    run.storeWritten = writtenBytes() - beforeStore;

    // Shared by both saves so that they are measured alike. The time is the result and the peak
    // goes out through the reference, which is set only on success.
    const auto save
        = [&](const QString& url, Document::SaveOperation operation, qint64& peak) -> std::optional<double> {
        bool saved = false;
        const qint64 before = residentBytes("VmRSS");
        // A peak left from the storing or from an earlier save could hide this one, so a run whose
        // peak cannot be reset is given up.
        if (!resetPeak())
            return std::nullopt;
        std::exception_ptr error;
        QElapsedTimer saving;
        saving.start();
        catalog->save(url, catalog->fileType(), operation, [&](std::exception_ptr failure) {
            saved = true;
            error = failure;
        });
        if (!vt::bench::waitFor([&] { return saved; }, 600000) || error)
            return std::nullopt;
        const double took = seconds(saving);
        // The peak is given as growth over the size just before the save: 260 MiB at most from a
        // start of 200 gives 60.
        peak = residentBytes("VmHWM") - before;
        return took;
    };
    // A rating, so that the save has a change of the user's to write.
    library.setRating(4, { library.assets->first().id() });
    // The rating must have been recognized as a change first, so that this work does not fall into
    // the save's time or bytes.
    if (!vt::bench::waitFor([&] { return catalog->isDocumentEdited(); }, 600000))
        return std::nullopt;
    run.open = residentBytes("VmRSS");
    const qint64 beforeSave = writtenBytes();
    const std::optional<double> inPlace = save(package, Document::SaveOperation::save, run.savePeak);
    if (!inPlace)
        return std::nullopt;
    run.save = *inPlace;
    run.saveWritten = writtenBytes() - beforeSave;
    run.packageBytes = folderBytes(package) + folderBytes(package + QStringLiteral("/Thumbnails"));

    // The same pictures again, unsaved, for a save to a new place.
    next = 0;
    for (const ImageAsset& item : library.assets.get()) {
        if (next == bytes.size())
            break;
        library.thumbnailStore.put(bytes[next++], ThumbnailStore::jpg(), item.id(), false);
    }
    // Read after the second round of storing, so that what the store itself wrote is not charged
    // to the save.
    const qint64 beforeSaveAs = writtenBytes();
    const std::optional<double> elsewhere = save(
        place + QStringLiteral("/Elsewhere.vantorelle"), Document::SaveOperation::saveAs, run.saveAsPeak);
    if (!elsewhere)
        return std::nullopt;
    run.saveAs = *elsewhere;
    run.saveAsWritten = writtenBytes() - beforeSaveAs;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const int kilobytes = argc > 2 ? std::max(1, atoi(argv[2])) : 90;
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    // A fourth argument is either an existing catalog file to use or a number of items. The file
    // is tried first, so a file named like a number in the current folder wins.
    const QString given = argc > 4 && QFile::exists(QString::fromLocal8Bit(argv[4]))
        ? QString::fromLocal8Bit(argv[4])
        : QString();
    // At least one item for each picture: 2000 pictures with 100000 items leave 98000 without one,
    // while 500 items are raised to 2000.
    const int items = argc > 4 && given.isEmpty() ? std::max(count, atoi(argv[4])) : count;

    QTemporaryDir scratch;
    qputenv("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")).toUtf8());
    const QString file = scratch.filePath(QStringLiteral("catalog.plist"));
    // Both branches are negated, so the condition is true when no catalog file could be made or
    // copied.
    if (given.isEmpty() ? !writeCatalogFile(file, items, false) : !QFile::copy(given, file)) {
        std::fprintf(stderr, "make-large-catalog.py failed\n");
        return 1;
    }
    QFile catalogFile(file);
    if (!catalogFile.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray catalogBytes = catalogFile.readAll();
    const std::vector<QByteArray> bytes = pictures(count, kilobytes);
    qint64 pictureBytes = 0;
    for (const QByteArray& picture : bytes)
        pictureBytes += picture.size();
    std::printf("%s, %d pictures of about %d KB (%.1f MiB), a catalog file of %.1f MiB; store bound "
                "%.0f MiB\n",
        given.isEmpty() ? qPrintable(QStringLiteral("%1 items").arg(items)) : qPrintable(given), count,
        kilobytes, mib(pictureBytes), mib(catalogBytes.size()), mib(ThumbnailStore::kMemoryCeiling));

    std::vector<Run> measured;
    std::vector<Plain> plain;
    std::vector<Plain> flushedEach;
    // Each run starts from the same catalog file and the same pictures in a new folder, so the
    // runs can be compared.
    for (int i = 0; i < runs; ++i) {
        const QString place = scratch.filePath(QStringLiteral("run%1").arg(i));
        QDir().mkpath(place);
        const std::optional<Run> run = measure(file, bytes, place);
        if (!run) {
            std::fprintf(stderr, "the save failed\n");
            return 1;
        }
        measured.push_back(*run);
        // The catalog of this run is already closed when the files are written by hand, since
        // measure owned it. Each variant needs a folder of its own because writeFile refuses
        // existing names.
        plain.push_back(plainWrites(place + QStringLiteral("/plain"), bytes, catalogBytes, false));
        flushedEach.push_back(plainWrites(place + QStringLiteral("/flushed"), bytes, catalogBytes, true));
        makeRemovable(place);
        // Removed after each run, so the disk holds the two packages and two hand-written folders
        // of one run at a time.
        QDir(place).removeRecursively();
        std::printf(
            "run %d: store %.2f s (%.1f MiB written), save %.2f s (%.1f MiB written, package %.1f MiB), "
            "save as %.2f s (%.1f MiB written); by hand: %.2f s plain (%.1f MiB written), %.2f s flushing "
            "each (%.1f MiB written)\n",
            i + 1, run->store, mib(run->storeWritten), run->save, mib(run->saveWritten),
            mib(run->packageBytes), run->saveAs, mib(run->saveAsWritten), plain.back().seconds,
            mib(plain.back().written), flushedEach.back().seconds, mib(flushedEach.back().written));
        // The percentage sets the save's extra memory against the open catalog's own: a peak of 50
        // MiB over a catalog of 200 prints 25%.
        std::printf("  resident: %.1f MiB open (%.1f MiB above the empty process), save peak +%.1f MiB "
                    "(%.0f%% of the open catalog's), save as peak +%.1f MiB\n",
            mib(run->open), mib(run->open - run->empty), mib(run->savePeak),
            100.0 * double(run->savePeak) / double(run->open - run->empty), mib(run->saveAsPeak));
    }
    // Takes a copy because it sorts. An even number of values gives the upper of the middle two:
    // with 4 it is the third. The list must not be empty, which holds as there is at least one
    // run.
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const auto secondsOf = [](const std::vector<Plain>& runs) {
        std::vector<double> values;
        for (const Plain& run : runs)
            values.push_back(run.seconds);
        return values;
    };
    // Takes a pointer to a member of Run, so times and byte counts share one path as doubles. Each
    // field gets its own median, so figures printed on one line may come from different runs.
    const auto of = [&](auto field) {
        std::vector<double> values;
        for (const Run& run : measured)
            values.push_back(double(run.*field));
        return median(values);
    };
    std::printf("\nmedian of %d runs:\n", runs);
    std::printf("storing the pictures:   %7.2f s, %7.1f MiB written (to the spill folder)\n", of(&Run::store),
        mib(qint64(of(&Run::storeWritten))));
    std::printf("save in place:          %7.2f s, %7.1f MiB written [by hand, renamed, no flush but the "
                "catalog's: %.2f s; flushing each: %.2f s]\n",
        of(&Run::save), mib(qint64(of(&Run::saveWritten))), median(secondsOf(plain)),
        median(secondsOf(flushedEach)));
    std::printf("save to a new place:    %7.2f s, %7.1f MiB written\n", of(&Run::saveAs),
        mib(qint64(of(&Run::saveAsWritten))));
    // For the byte fields only, since it converts to MiB. It prints without a line end, which the
    // callers add.
    const auto spread = [&](auto field) {
        std::vector<double> values;
        for (const Run& run : measured)
            values.push_back(mib(run.*field));
        std::sort(values.begin(), values.end());
        std::printf("%.1f / %.1f / %.1f MiB", values.front(), values[values.size() / 2], values.back());
    };
    std::printf("resident, open catalog above the empty process (min / median / max): ");
    // Worked out by hand because the figure is a difference of two fields, which spread cannot
    // take as one member.
    std::vector<double> opened;
    for (const Run& run : measured)
        opened.push_back(mib(run.open - run.empty));
    std::sort(opened.begin(), opened.end());
    std::printf("%.1f / %.1f / %.1f MiB\n", opened.front(), opened[opened.size() / 2], opened.back());
    std::printf("peak above resident, save in place:    ");
    spread(&Run::savePeak);
    std::printf("\npeak above resident, save to a new place: ");
    spread(&Run::saveAsPeak);
    std::printf("\n");
    // The total is the sum of two medians, not the median of the sums. A total near the pictures'
    // own size means they were written once; near twice that, once to the spill folder and once
    // more by the save.
    std::printf(
        "bytes of the pictures:  %7.1f MiB; written in all by storing and saving in place: %.1f MiB\n",
        mib(pictureBytes), mib(qint64(of(&Run::storeWritten) + of(&Run::saveWritten))));
    return 0;
}
