// The info pane over a large selection: Select All, a rating on every selected
// item, and Deselect All, each beside the same on a small catalog in the same run.
// Each figure is the time from the command until the pane shows the new values,
// and the longest turn of the event loop meanwhile (what the window's user waits
// for a key); beside it, the library's own part of the command (its Select All,
// its rating of every item), which the pane cannot be faster than. The pane
// alone, with the list's column texts as the window installs them; the grid and
// the list themselves are left out. Medians of three rounds, each from one
// selected item. With --catalog, the large run is over the
// items of a catalog file opened as the application opens it (a copy; such as
// one written by scripts/make-large-catalog.py), once the work that follows the
// opening is done.
//   QT_QPA_PLATFORM=offscreen bench_info_pane [items ...]     (default 1000 100000)
//   QT_QPA_PLATFORM=offscreen bench_info_pane --catalog FILE.plist [small items]
#include "capture/CaptureMoments.h"
#include "catalog/Catalog.h"
#include "infopane/ui/EditRows.h"
#include "infopane/ui/InfoPane.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "support/PrivateHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

using namespace vt;

namespace {

// Camera photos with the facts a real catalog holds (as scripts/make-large-catalog.py
// writes them): the camera, picture details, a position for half, keywords for a
// third, a label and rating for a tenth.
ImageLibrary::Items makeItems(int count)
{
    QRandomGenerator random(20240601);
    const QString makes[] = { QStringLiteral("Canon"), QStringLiteral("NIKON CORPORATION"),
        QStringLiteral("SONY"), QStringLiteral("FUJIFILM"), QStringLiteral("Apple") };
    const QString keywords[] = { QStringLiteral("holiday"), QStringLiteral("family"), QStringLiteral("sea") };
    ImageLibrary::Items items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        ImageAsset item(QUuid::createUuid(),
            QStringLiteral("/home/user/Pictures/%1/IMG_%2.JPG").arg(i / 500).arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("jpg"));
        AssetMetadata meta;
        meta.sizeBytes = 2000000 + random.bounded(23000000);
        meta.created = PlistDate { 500000000.0 + random.bounded(300000000) };
        meta.modified = PlistDate { meta.created->secondsSince2001 + 100 };
        meta.typeDescription = QStringLiteral("JPEG image");
        meta.pixelWidth = i % 2 ? 6000 : 4032;
        meta.pixelHeight = i % 2 ? 4000 : 3024;
        meta.contentTypeID = QStringLiteral("public.jpeg");
        ExtendedMetadata ext;
        ext.set<ExtendedField::make>(makes[i % 5]);
        ext.set<ExtendedField::model>(QStringLiteral("Model %1").arg(i % 5));
        ext.set<ExtendedField::iso>(100 << (i % 6));
        ext.set<ExtendedField::aperture>(2.8);
        ext.set<ExtendedField::shutter>(1.0 / 250);
        ext.set<ExtendedField::focalLength>(35.0);
        ext.set<ExtendedField::captureDate>(*meta.created);
        ext.set<ExtendedField::colorProfile>(QStringLiteral("sRGB IEC61966-2.1"));
        ext.set<ExtendedField::bitDepth>(8);
        ext.set<ExtendedField::dpi>(72);
        ext.set<ExtendedField::orientation>(1);
        if (i % 2 == 0) {
            ext.set<ExtendedField::latitude>(48.0 + random.bounded(1.0));
            ext.set<ExtendedField::longitude>(11.0 + random.bounded(1.0));
        }
        if (i % 3 == 0)
            ext.set<ExtendedField::keywords>(QStringList { keywords[i % 3], keywords[(i + 1) % 3] });
        if (i % 10 == 0)
            ext.set<ExtendedField::rating>(i % 6);
        meta.extendedMetadata = ext;
        item.setMetadata(meta);
        if (i % 10 == 0)
            item.setLabel(LabelColors::fromRawValue(i % 9 + 1));
        items << item;
    }
    return items;
}

struct Timing {
    double total = 0; // ms until the pane shows the new values
    double longestTurn = 0; // ms of the longest turn of the event loop meanwhile
    double cpu = 0; // ms of this thread's CPU meanwhile, which a busy machine does not stretch
};

double threadCPU()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs `change` and turns the event loop until `shown` holds.
Timing measure(const std::function<void()>& change, const std::function<bool()>& shown)
{
    Timing timing;
    QElapsedTimer total;
    total.start();
    QElapsedTimer turn;
    turn.start();
    const double cpu = threadCPU();
    change();
    do {
        QCoreApplication::processEvents();
        timing.longestTurn = std::max(timing.longestTurn, double(turn.nsecsElapsed()) / 1e6);
        turn.restart();
        if (total.elapsed() > 120000) {
            std::fprintf(stderr, "the pane never showed the change\n");
            std::exit(1);
        }
    } while (!shown());
    timing.total = double(total.nsecsElapsed()) / 1e6;
    timing.cpu = threadCPU() - cpu;
    return timing;
}

QString shownText(InfoPane& pane, const QString& label)
{
    QWidget* row = pane.rowFor(label);
    if (!row)
        return {};
    const QList<QLabel*> labels = row->findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.last()->text();
}

std::optional<qint64> shownRating(InfoPane& pane)
{
    auto* row = qobject_cast<RatingEditRow*>(pane.rowFor(QStringLiteral("Rating")));
    return row ? row->shownRating() : std::nullopt;
}

struct Figures {
    int count = 0;
    Timing selectAll;
    double selectLibrary = 0; // ms of the library's Select All alone
    Timing rateAll;
    double rateLibrary = 0; // ms of the rating in the library alone
    Timing deselectAll;
};

// Runs the library's part of a command, timing it.
std::function<void()> timed(const std::function<void()>& command, double& ms)
{
    return [command, &ms] {
        QElapsedTimer timer;
        timer.start();
        command();
        ms = double(timer.nsecsElapsed()) / 1e6;
    };
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Timing median(const QList<Timing>& timings)
{
    QList<double> totals;
    QList<double> turns;
    QList<double> cpu;
    for (const Timing& t : timings) {
        totals << t.total;
        turns << t.longestTurn;
        cpu << t.cpu;
    }
    return { median(totals), median(turns), median(cpu) };
}

// The pane over the library's items, one of them selected first in each round.
Figures paneOver(ImageLibrary& library, const QString& kind)
{
    const ImageLibrary::Items& items = library.assets.get();
    const int count = int(items.size());
    ImageLibrary::IDSet all;
    all.reserve(count);
    for (const ImageAsset& item : items)
        all.insert(item.id());

    InfoPane pane(library);
    pane.resize(320, 900);
    pane.show();
    QList<Timing> selectAll, rateAll, deselectAll;
    QList<double> selectLibrary, rateLibrary;
    for (int round = 0; round < 3; ++round) {
        library.selectedIDs.set({ items.first().id() });
        while (pane.selected().size() != 1 || pane.workingOut())
            QCoreApplication::processEvents();

        double ms = 0;
        selectAll << measure(timed([&] { library.selectAll(); }, ms), [&] {
            return pane.selected().size() == count && shownText(pane, QStringLiteral("Kind")) != QString();
        });
        selectLibrary << ms;
        if (shownText(pane, QStringLiteral("Kind")) != kind)
            std::fprintf(stderr, "the pane shows the wrong kind: %s\n",
                qPrintable(shownText(pane, QStringLiteral("Kind"))));

        const int stars = 3 + round % 2;
        rateAll << measure(
            timed([&] { library.setRating(stars, all); }, ms), [&] { return shownRating(pane) == stars; });
        rateLibrary << ms;

        deselectAll << measure([&] { library.selectedIDs.set({}); },
            [&] { return pane.selected().isEmpty() && pane.rowFor(QStringLiteral("Kind")); });
    }
    return { count, median(selectAll), median(selectLibrary), median(rateAll), median(rateLibrary),
        median(deselectAll) };
}

Figures run(int count)
{
    ImageLibrary library;
    library.assets.set(makeItems(count));
    return paneOver(library, QStringLiteral("JPEG image"));
}

// The items of a copy of the catalog file, opened as the application opens it.
std::optional<Figures> runCatalog(const QString& file)
{
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    const QString package = folder.filePath(QStringLiteral("Bench.vantorelle"));
    QDir().mkpath(package + QStringLiteral("/Thumbnails"));
    if (!QFile::copy(file, package + QStringLiteral("/catalog.plist")))
        return std::nullopt;
    Catalog catalog(CaptureMoments::libraryServices());
    catalog.open(package, QString::fromLatin1(Catalog::typeName));
    // As the application makes a catalog's window, which takes in what was read.
    catalog.makeWindowControllers();
    ImageLibrary& library = catalog.library();
    QElapsedTimer limit;
    limit.start();
    while (!(catalog.isReadyForEdits() && !library.thumbnailsLoading) && limit.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (library.assets->isEmpty())
        return std::nullopt;
    return paneOver(library, library.assets->first().effectiveType());
}

void print(const char* what, const Timing& small, const Timing& large, int smallCount, int largeCount)
{
    std::printf("%-14s %6d items: %7.1f ms (CPU %6.1f, longest turn %6.1f)   %6d items: %7.1f ms (CPU "
                "%6.1f, longest turn %6.1f)   growth %5.1fx\n",
        what, smallCount, small.total, small.cpu, small.longestTurn, largeCount, large.total, large.cpu,
        large.longestTurn, small.total > 0 ? large.total / small.total : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QApplication app(argc, argv);
    QList<int> counts;
    QString catalog;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--catalog" && i + 1 < argc)
            catalog = QString::fromLocal8Bit(argv[++i]);
        else
            counts << std::atoi(argv[i]);
    }
    if (counts.isEmpty())
        counts = { 1000 };
    if (counts.size() < 2 && catalog.isEmpty())
        counts << 100000;
    const Figures small = run(counts.first());
    QList<Figures> runs;
    if (!catalog.isEmpty()) {
        const std::optional<Figures> opened = runCatalog(catalog);
        if (!opened) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(catalog));
            return 1;
        }
        runs << *opened;
    }
    for (qsizetype i = 1; i < counts.size(); ++i)
        runs << run(counts[i]);
    for (const Figures& large : std::as_const(runs)) {
        print("select all", small.selectAll, large.selectAll, small.count, large.count);
        std::printf("  the library's Select All alone: %.1f ms and %.1f ms\n", small.selectLibrary,
            large.selectLibrary);
        print("rating on all", small.rateAll, large.rateAll, small.count, large.count);
        std::printf(
            "  the library's rating alone: %.1f ms and %.1f ms\n", small.rateLibrary, large.rateLibrary);
        print("deselect all", small.deselectAll, large.deselectAll, small.count, large.count);
    }
    return 0;
}
