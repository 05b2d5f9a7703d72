// A large catalog written by Python's plistlib in its window, at several sizes:
// how long the window takes to show, the longest turn of its event loop
// afterwards while the work that follows an opening runs (what a key press
// waits for), and Select All, a rating on every item, Deselect All and
// ratings of one selected item, each until the window shows it. Each figure is
// printed beside plistlib's load of the same file in the same run, with its
// growth from the first size to the second.
//   QT_QPA_PLATFORM=offscreen bench_catalog_window [--items N,N,...] [--settle S] [--files DIR]
//   (10000,100000 by default; the window is watched for at most S seconds after
//   it shows, 60 by default; with --files the catalogs written are kept in DIR
//   and reused by later runs). One size alone, without the table:
//   bench_catalog_window --measure FILE.plist [--settle S]
#include "ItemCounts.h"
#include "PlistlibBeside.h"
#include "capture/CaptureMoments.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogWork.h"
#include "content/ui/ContentView.h"
#include "library/ImageLibrary.h"
#include "support/PrivateHome.h"
#include "window/ui/CatalogContent.h"
#include "window/ui/CatalogWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace vt;
using namespace vt::bench;

namespace {

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The longest turn of the event loop while `done` is false: the gap between two
// runs of a timer that asks to run every 5 ms, less those 5 ms.
template <class Condition> double longestTurnUntil(Condition done, double limitSeconds)
{
    QElapsedTimer limit;
    limit.start();
    QElapsedTimer gap;
    gap.start();
    double longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, ms(gap) - 5);
        gap.restart();
    });
    tick.start();
    while (!done() && limit.elapsed() < limitSeconds * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    longest = std::max(longest, ms(gap) - 5);
    return std::max(0.0, longest);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs `change` and waits until the window has caught up: two turns of the loop.
template <class Change> double millisecondsToShow(Change change)
{
    QElapsedTimer timer;
    timer.start();
    change();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return ms(timer);
}

int measure(const QString& file, double settleSeconds)
{
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    const auto removable = qScopeGuard([&] { makeRemovable(folder.path()); });
    const QString package = folder.filePath(QStringLiteral("Bench.vantorelle"));
    QDir().mkpath(package);
    if (!QFile::copy(file, package + QStringLiteral("/catalog.plist")))
        return 1;
    QElapsedTimer timer;
    timer.start();
    Catalog catalog(CaptureMoments::libraryServices());
    catalog.open(package, QString::fromLatin1(Catalog::typeName));
    // As the application makes a catalog's window.
    CatalogWindow window(catalog);
    window.setContentView(CatalogContent::make(catalog.library(), catalog.work().pictures()).view);
    catalog.makeWindowControllers();
    window.show();
    QCoreApplication::processEvents();
    report("shown", ms(timer));

    ImageLibrary& library = catalog.library();
    // The work that follows an opening: the checks until edits are taken, and
    // the picture pass over the whole catalog.
    QElapsedTimer settle;
    settle.start();
    const double longest = longestTurnUntil(
        [&] { return catalog.isReadyForEdits() && !library.thumbnailsLoading; }, settleSeconds);
    report("longestTurn", longest);
    report("settled", settle.elapsed() / 1000.0);

    auto* list = window.findChild<QAbstractItemView*>();
    const qsizetype count = library.cachedDisplayedAssets().size();
    report("selectAll", millisecondsToShow([&] { library.selectAll(); }));
    if (list && list->selectionModel() && list->selectionModel()->selectedRows().size() != count)
        std::printf("the list does not show Select All\n");
    const ImageLibrary::IDSet all = library.selectedIDs.get();
    report("rateAll", millisecondsToShow([&] { library.setRating(4, all); }));
    report("rateAllLongest", longestTurnUntil([&] { return catalog.isDocumentEdited(); }, settleSeconds));
    report("deselectAll", millisecondsToShow([&] { library.deselectAll(); }));
    const QUuid one = library.cachedDisplayedAssets().at(count / 2).id();
    report("selectOne", millisecondsToShow([&] { library.selectSingle(one); }));
    // Ratings of the one selected item, as keys give them, with the info pane
    // showing it: the edit alone, and until the window shows it. Medians.
    std::vector<double> edits;
    std::vector<double> shownEdits;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer edit;
        shownEdits.push_back(millisecondsToShow([&] {
            edit.start();
            library.setRating(i % 2 == 0 ? std::optional<int>(5) : std::nullopt, { one });
            edits.push_back(edit.nsecsElapsed() / 1e6);
        }));
    }
    report("rateOne", median(edits));
    report("rateOneShown", median(shownEdits));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QApplication app(argc, argv);
    QList<qint64> sizes { 10000, 100000 };
    double settleSeconds = 60;
    QString file;
    QString keptFiles;
    bool measuring = false;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--items") && i + 1 < arguments.size()) {
            sizes = vt::bench::itemCountsFrom(arguments[++i]);
        } else if (arguments[i] == QLatin1String("--settle") && i + 1 < arguments.size()) {
            settleSeconds = arguments[++i].toDouble();
        } else if (arguments[i] == QLatin1String("--files") && i + 1 < arguments.size()) {
            keptFiles = arguments[++i];
        } else if (arguments[i] == QLatin1String("--measure")) {
            measuring = true;
        } else {
            file = arguments[i];
        }
    }
    if (measuring)
        return measure(file, settleSeconds);

    QTemporaryDir folder;
    Row shown { QStringLiteral("window shown"), QStringLiteral("ms"), {}, {}, QStringLiteral("load") };
    Row longest { QStringLiteral("longest loop turn after it shows"), QStringLiteral("ms"), {}, {},
        QStringLiteral("load") };
    Row settled { QStringLiteral("  opening work ended after"), QStringLiteral("s"), {}, {},
        QStringLiteral("load") };
    Row selectAll { QStringLiteral("Select All"), QStringLiteral("ms"), {}, {}, QStringLiteral("load") };
    Row rateAll { QStringLiteral("a rating on all"), QStringLiteral("ms"), {}, {}, QStringLiteral("load") };
    Row rateAllLongest { QStringLiteral("  longest loop turn after it"), QStringLiteral("ms"), {}, {},
        QStringLiteral("load") };
    Row deselectAll { QStringLiteral("Deselect All"), QStringLiteral("ms"), {}, {}, QStringLiteral("load") };
    Row selectOne { QStringLiteral("select one"), QStringLiteral("ms"), {}, {}, QStringLiteral("load") };
    Row rateOne { QStringLiteral("a rating of the selected item"), QStringLiteral("ms"), {}, {},
        QStringLiteral("load") };
    Row rateOneShown { QStringLiteral("  until the window shows it"), QStringLiteral("ms"), {}, {},
        QStringLiteral("load") };
    for (qint64 size : std::as_const(sizes)) {
        const QString name = QStringLiteral("catalog-%1.plist").arg(size);
        const QString path = keptFiles.isEmpty() ? folder.filePath(name) : QDir(keptFiles).filePath(name);
        if (keptFiles.isEmpty() || !QFile::exists(path)) {
            std::printf("writing %lld items with plistlib...\n", static_cast<long long>(size));
            std::fflush(stdout);
            if (!keptFiles.isEmpty())
                QDir().mkpath(keptFiles);
            if (!writeCatalogFile(path, size, false))
                return 1;
        }
        const std::optional<Plistlib> plain = plistlibTimes(path, 1);
        if (!plain)
            return 1;
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--measure"), path, QStringLiteral("--settle"),
                QString::number(settleSeconds) });
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            std::fprintf(stderr, "measuring %lld items failed\n", static_cast<long long>(size));
        const Figures figures = parseFigures(child.readAllStandardOutput());
        auto value = [&](const char* name) {
            return figures.contains(QLatin1String(name))
                ? std::optional<double>(figures.value(QLatin1String(name)))
                : std::nullopt;
        };
        shown.values << value("shown");
        longest.values << value("longestTurn");
        settled.values << value("settled");
        selectAll.values << value("selectAll");
        rateAll.values << value("rateAll");
        rateAllLongest.values << value("rateAllLongest");
        deselectAll.values << value("deselectAll");
        selectOne.values << value("selectOne");
        rateOne.values << value("rateOne");
        rateOneShown.values << value("rateOneShown");
        for (Row* row : { &shown, &longest, &settled, &selectAll, &rateAll, &rateAllLongest, &deselectAll,
                 &selectOne, &rateOne, &rateOneShown })
            row->beside << plain->load;
    }
    printTable(sizes,
        { shown, longest, settled, selectAll, rateAll, rateAllLongest, deselectAll, selectOne, rateOne,
            rateOneShown });
    return 0;
}
