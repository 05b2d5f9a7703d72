// A large catalog written by Python's plistlib, at several sizes: the file
// format alone (decoding and encoding), and the running document (opening into
// the library, one edit, saving, the first sorts), each beside plistlib's own
// load or dump of the same file in the same run, and the same catalog holding
// keys this version does not know.
//
// bench_large_catalog [--items N,N,...] [--runs R]     (10000,100000 by default)
// bench_large_catalog FILE [--runs R]                  (one given file)
// Each size is measured in processes of their own, so that memory figures count
// only what that catalog takes: the format alone in one, the document in
// another, so that the peak while opening holds nothing the format's own runs
// left on the heap. Format figures are the best of R runs (3 by default); the
// document figures are of one opening, and the edit, the save and the sorts
// are timed once the opening's background passes have ended; the resident size
// per item is taken then, less the process's before the opening, beside the
// peak of plistlib's load less its interpreter's.
//
// bench_large_catalog --measure FILE [--runs R] [--only format|document]
// measures one file in this process and prints "figure NAME VALUE" lines: the
// document first, then the format.

#include "ItemCounts.h"
#include "PicturesWithoutSweep.h"
#include "PlistlibBeside.h"
#include "StepTimes.h"
#include "capture/CaptureMoments.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogData.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogWork.h"
#include "library/ImageLibrary.h"
#include "platform/BinaryPlist.h"
#include "platform/HeapGrowth.h"
#include "platform/ReleaseElsewhere.h"
#include "platform/WorkPool.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

using namespace vt;
using namespace vt::bench;

namespace {

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The passes that follow an opening run on the pool and hand their results to
// the main thread: waits until the pool has been idle for half a second.
bool runUntilBackgroundWorkEnds()
{
    QElapsedTimer limit;
    limit.start();
    QElapsedTimer idle;
    while (limit.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (vt::WorkPool::shared()->activeThreadCount() > 0) {
            idle.invalidate();
        } else if (!idle.isValid()) {
            idle.start();
        } else if (idle.elapsed() >= 500) {
            return true;
        }
    }
    return false;
}

// The file format alone: bytes to record and back.
void measureFormat(const QByteArray& bytes, int runs)
{
    // As a catalog reads its record.
    const HeapGrowth::LargeSteps steps;
    double load = std::numeric_limits<double>::infinity();
    std::optional<CatalogData> data;
    for (int run = 0; run < runs; ++run) {
        data.reset();
        malloc_trim(0);
        QElapsedTimer timer;
        timer.start();
        CatalogFormat::Loaded loaded = CatalogFormat::load(bytes);
        load = std::min(load, seconds(timer));
        data = std::move(loaded.data);
    }
    double check = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        BinaryPlist::View view;
        view.open(bytes);
        check = std::min(check, seconds(timer));
    }
    double save = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray saved = CatalogFormat::encode(*data);
        save = std::min(save, seconds(timer));
    }
    report("decode", load);
    report("check", check);
    report("encode", save);
}

// The running document: open, one edit, save, the first sorts.
int measureDocument(const QString& file)
{
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    const auto removable = qScopeGuard([&] { makeRemovable(folder.path()); });
    const QString package = folder.filePath(QStringLiteral("Bench.vantorelle"));
    QDir().mkpath(package);
    if (!QFile::copy(file, package + QStringLiteral("/catalog.plist")))
        return 1;
    malloc_trim(0);
    const bool peakReset = resetPeak();
    const std::optional<qint64> before = statusKB("VmRSS");
    const struct mallinfo2 heapAtStart = mallinfo2();
    const double heapBefore = double(heapAtStart.uordblks + heapAtStart.hblkhd);
    // Resident and heap in use per item now, less before the opening.
    auto reportMemory = [&](const char* resident, const char* heap, qsizetype count) {
        const std::optional<qint64> now = statusKB("VmRSS");
        if (before && now && count > 0)
            report(resident, double(*now - *before) * 1024 / double(count));
        const struct mallinfo2 used = mallinfo2();
        if (count > 0)
            report(heap, (double(used.uordblks + used.hblkhd) - heapBefore) / double(count));
    };
    QElapsedTimer timer;
    timer.start();
    auto catalog = std::make_unique<Catalog>(CaptureMoments::libraryServices());
    // Opening is timed without the whole-catalog picture pass that follows it.
    PicturesWithoutSweep pictures(catalog->library(), catalog->work().pictures());
    catalog->open(package, QString::fromLatin1(Catalog::typeName));
    const double read = seconds(timer);
    catalog->makeWindowControllers();
    const double applied = seconds(timer);
    if (!vt::bench::waitFor([&] { return catalog->isReadyForEdits(); }, 600000))
        return 1;
    const double ready = seconds(timer);
    const std::optional<qint64> peak = statusKB("VmHWM");
    // Once the heap the opening let go of has gone back, on the releasing thread.
    auto givenBack = std::make_shared<std::atomic<bool>>(false);
    ReleaseElsewhere::run([givenBack] { givenBack->store(true); });
    if (!vt::bench::waitFor([&] { return givenBack->load(); }, 600000))
        return 1;
    reportMemory("readyResidentPerItem", "readyHeapPerItem", catalog->library().assets->size());
    report("open", applied);
    report("openRead", read);
    report("openReady", ready);
    if (peakReset && before && peak)
        report("openPeak", double(*peak) / 1024);
    // The edit and the save are timed alone, after the opening's own passes.
    if (!runUntilBackgroundWorkEnds())
        return 1;
    report("openSettled", seconds(timer));

    ImageLibrary& library = catalog->library();
    const qsizetype count = library.assets->size();
    // What the opened catalog holds once its passes have ended, as the system
    // counts it: nothing is trimmed here that the document does not trim
    // itself. What the heap holds beyond its blocks in use is free memory the
    // system cannot have back while blocks in use share its pages.
    reportMemory("residentPerItem", "heapPerItem", count);
    // Ratings on one item, each until the document knows whether it is edited.
    const QUuid id = library.assets->at(count / 2 + 1).id();
    const int edits = 50;
    timer.restart();
    for (int i = 0; i < edits; ++i) {
        library.setRating(5, { id });
        if (!vt::bench::waitFor([&] { return catalog->isDocumentEdited(); }, 600000))
            return 1;
        library.setRating(std::nullopt, { id });
        if (!vt::bench::waitFor([&] { return !catalog->isDocumentEdited(); }, 600000))
            return 1;
    }
    report("edit", seconds(timer) * 1000 / (2 * edits));

    library.setRating(3, { id });
    vt::bench::waitFor([&] { return catalog->isDocumentEdited(); }, 600000);
    malloc_trim(0);
    const bool savePeakReset = resetPeak();
    const std::optional<qint64> beforeSave = statusKB("VmRSS");
    bool saved = false;
    std::exception_ptr error;
    timer.restart();
    catalog->save(*catalog->fileURL(), catalog->fileType(), Document::SaveOperation::save,
        [&](std::exception_ptr failure) {
            saved = true;
            error = failure;
        });
    if (!vt::bench::waitFor([&] { return saved; }, 600000) || error)
        return 1;
    report("save", seconds(timer));
    const std::optional<qint64> savePeak = statusKB("VmHWM");
    if (savePeakReset && beforeSave && savePeak)
        report("savePeak", double(*savePeak - *beforeSave) / 1024);

    // The first sort by each key, until the window has the new order.
    auto sortBy = [&](SortField field) {
        QElapsedTimer sortTimer;
        sortTimer.start();
        library.setSort(field, true);
        vt::bench::waitFor([&] { return library.sortsBeingApplied() == 0; }, 600000);

        return seconds(sortTimer) * 1000;
    };
    // The catalog's items stand in name order: the first sort by name moves
    // none of them, the one after the capture sort moves them all.
    report("sortName", sortBy(SortField::name));
    report("sortCapture", sortBy(SortField::captureDate));
    report("sortNameMoving", sortBy(SortField::name));
    report("sortCaptureAgain", sortBy(SortField::captureDate));
    return 0;
}

std::optional<Figures> runChild(const QString& file, int runs)
{
    Figures figures;
    for (const char* part : { "document", "format" }) {
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--measure"), file, QStringLiteral("--runs"), QString::number(runs),
                QStringLiteral("--only"), QString::fromLatin1(part) });
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit
            || child.exitCode() != 0) {
            std::fprintf(stderr, "measuring %s (%s) failed\n", qPrintable(file), part);
            return std::nullopt;
        }
        figures.insert(parseFigures(child.readAllStandardOutput()));
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    QString file;
    QList<qint64> sizes { 10000, 100000 };
    int runs = 3;
    bool measure = false;
    QString only;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--items") && i + 1 < arguments.size()) {
            sizes = vt::bench::itemCountsFrom(arguments[++i]);
        } else if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size()) {
            runs = std::max(1, arguments[++i].toInt());
        } else if (arguments[i] == QLatin1String("--measure")) {
            measure = true;
        } else if (arguments[i] == QLatin1String("--only") && i + 1 < arguments.size()) {
            only = arguments[++i];
        } else {
            file = arguments[i];
        }
    }
    if (measure) {
        // The document first: its peak is then that of the opening alone.
        if (only != QLatin1String("format"))
            if (const int failed = measureDocument(file))
                return failed;
        if (only != QLatin1String("document")) {
            QFile input(file);
            if (!input.open(QIODevice::ReadOnly))
                return 1;
            measureFormat(input.readAll(), runs);
        }
        return 0;
    }

    QTemporaryDir folder;
    QList<QPair<QString, QString>> files; // plain, with unknown keys
    if (!file.isEmpty()) {
        sizes = { 0 };
        files.append({ file, QString() });
    } else {
        for (qint64 size : std::as_const(sizes)) {
            const QString plain = folder.filePath(QStringLiteral("catalog-%1.plist").arg(size));
            const QString unknown = folder.filePath(QStringLiteral("unknown-%1.plist").arg(size));
            std::printf("writing %lld items with plistlib...\n", static_cast<long long>(size));
            std::fflush(stdout);
            if (!writeCatalogFile(plain, size, false) || !writeCatalogFile(unknown, size, true)) {
                std::fprintf(stderr, "make-large-catalog.py failed\n");
                return 1;
            }
            files.append({ plain, unknown });
        }
    }

    Row decode { QStringLiteral("decode, the format alone"), QStringLiteral("s"), {}, {},
        QStringLiteral("load") };
    Row check { QStringLiteral("  of which checking the structure"), QStringLiteral("s"), {}, {},
        QStringLiteral("load") };
    Row encode { QStringLiteral("encode, the format alone"), QStringLiteral("s"), {}, {},
        QStringLiteral("dump") };
    Row open { QStringLiteral("open into the library"), QStringLiteral("s"), {}, {}, QStringLiteral("load") };
    Row ready { QStringLiteral("  until ready for edits"), QStringLiteral("s"), {}, {},
        QStringLiteral("load") };
    Row openPeak { QStringLiteral("  peak resident while opening"), QStringLiteral("MB"), {}, {},
        QStringLiteral("load") };
    Row openRead { QStringLiteral("  of which reading the package"), QStringLiteral("s"), {}, {},
        QStringLiteral("load") };
    Row openSettled { QStringLiteral("  until its background passes ended"), QStringLiteral("s"), {}, {},
        QStringLiteral("load") };
    Row readyResident { QStringLiteral("  resident when ready, per item"), QStringLiteral("B"), {}, {},
        QStringLiteral("load peak"), QStringLiteral("B") };
    Row readyHeap { QStringLiteral("    of which heap blocks in use"), QStringLiteral("B"), {}, {}, {} };
    Row residentPerItem { QStringLiteral("  resident once settled, per item"), QStringLiteral("B"), {}, {},
        QStringLiteral("load peak"), QStringLiteral("B") };
    Row heapPerItem { QStringLiteral("    of which heap blocks in use"), QStringLiteral("B"), {}, {}, {} };
    Row openUnknown { QStringLiteral("open, file with unknown keys"), QStringLiteral("s"), {}, {},
        QStringLiteral("load") };
    Row edit { QStringLiteral("one rating until edited state known"), QStringLiteral("ms"), {}, {},
        QStringLiteral("load") };
    Row save { QStringLiteral("save"), QStringLiteral("s"), {}, {}, QStringLiteral("dump") };
    Row savePeak { QStringLiteral("  peak above resident while saving"), QStringLiteral("MB"), {}, {},
        QStringLiteral("dump") };
    Row saveUnknown { QStringLiteral("save, file with unknown keys"), QStringLiteral("s"), {}, {},
        QStringLiteral("dump") };
    Row sortName { QStringLiteral("first sort by name"), QStringLiteral("ms"), {}, {},
        QStringLiteral("load") };
    Row sortCapture { QStringLiteral("first sort by capture date"), QStringLiteral("ms"), {}, {},
        QStringLiteral("load") };
    Row sortNameMoving { QStringLiteral("  by name again, from capture order"), QStringLiteral("ms"), {}, {},
        QStringLiteral("load") };
    Row sortCaptureAgain { QStringLiteral("  by capture date again"), QStringLiteral("ms"), {}, {},
        QStringLiteral("load") };

    auto figure = [](const std::optional<Figures>& figures, const char* name) -> std::optional<double> {
        if (!figures || !figures->contains(QLatin1String(name)))
            return std::nullopt;
        return figures->value(QLatin1String(name));
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const std::optional<Plistlib> plain = plistlibTimes(files[i].first, runs);
        if (!plain)
            return 1;
        if (sizes[i] == 0)
            sizes[i] = plain->items;
        std::printf("%lld items (%s):\n", static_cast<long long>(plain->items), qPrintable(files[i].first));
        const std::optional<Figures> figures = runChild(files[i].first, runs);
        decode.values << figure(figures, "decode");
        check.values << figure(figures, "check");
        encode.values << figure(figures, "encode");
        open.values << figure(figures, "open");
        ready.values << figure(figures, "openReady");
        openRead.values << figure(figures, "openRead");
        residentPerItem.values << figure(figures, "residentPerItem");
        residentPerItem.beside << plain->loadBytesPerItem;
        heapPerItem.values << figure(figures, "heapPerItem");
        readyResident.values << figure(figures, "readyResidentPerItem");
        readyResident.beside << plain->loadBytesPerItem;
        readyHeap.values << figure(figures, "readyHeapPerItem");
        openPeak.values << figure(figures, "openPeak");
        openSettled.values << figure(figures, "openSettled");
        edit.values << figure(figures, "edit");
        save.values << figure(figures, "save");
        savePeak.values << figure(figures, "savePeak");
        sortName.values << figure(figures, "sortName");
        sortCapture.values << figure(figures, "sortCapture");
        sortNameMoving.values << figure(figures, "sortNameMoving");
        sortCaptureAgain.values << figure(figures, "sortCaptureAgain");
        for (Row* row : { &decode, &check, &open, &openRead, &ready, &openPeak, &openSettled, &edit,
                 &sortName, &sortCapture, &sortNameMoving, &sortCaptureAgain })
            row->beside << plain->load;
        for (Row* row : { &encode, &save, &savePeak })
            row->beside << plain->dump;
        if (!files[i].second.isEmpty()) {
            const std::optional<Plistlib> unknown = plistlibTimes(files[i].second, 1);
            std::printf("%lld items with unknown keys:\n", static_cast<long long>(sizes[i]));
            const std::optional<Figures> unknownFigures = runChild(files[i].second, 1);
            openUnknown.values << figure(unknownFigures, "open");
            saveUnknown.values << figure(unknownFigures, "save");
            openUnknown.beside << (unknown ? std::optional<double>(unknown->load) : std::nullopt);
            saveUnknown.beside << (unknown ? std::optional<double>(unknown->dump) : std::nullopt);
        }
    }
    std::printf("\n%d threads; format figures best of %d runs\n", QThread::idealThreadCount(), runs);
    printTable(sizes,
        { decode, check, encode, open, openRead, ready, openPeak, readyResident, readyHeap, openSettled,
            residentPerItem, heapPerItem, openUnknown, edit, save, savePeak, saveUnknown, sortName,
            sortCapture, sortNameMoving, sortCaptureAgain });
    return 0;
}
