// The info pane over a large selection: Select All, a rating on every selected
// item, and Deselect All, each beside the same on a small catalog in the same run.
// Each figure is the time from the command until the pane shows the new values,
// and the longest turn of the event loop meanwhile (what the window's user waits
// for a key); beside it, the library's own part of the command (its Select All,
// its rating of every item), which the pane cannot be faster than. The pane
// alone, with the list's column texts as the window installs them; the grid and
// the list themselves are left out.
//   QT_QPA_PLATFORM=offscreen bench_info_pane [items ...]     (default 1000 100000)
#include "infopane/InfoPaneColumns.h"
#include "infopane/InfoPaneListTexts.h"
#include "infopane/ui/EditRows.h"
#include "infopane/ui/InfoPane.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "support/PrivateHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>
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
};

// Runs `change` and turns the event loop until `shown` holds.
Timing measure(const std::function<void()>& change, const std::function<bool()>& shown)
{
    Timing timing;
    QElapsedTimer total;
    total.start();
    QElapsedTimer turn;
    turn.start();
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

Figures run(int count)
{
    Figures figures;
    figures.count = count;
    ImageLibrary library;
    const ImageLibrary::Items items = makeItems(count);
    library.assets.set(items);
    ImageLibrary::IDSet all;
    all.reserve(count);
    for (const ImageAsset& item : items)
        all.insert(item.id());

    InfoPane pane(library);
    pane.resize(320, 900);
    pane.show();
    library.selectedIDs.set({ items.first().id() });
    QCoreApplication::processEvents();

    figures.selectAll = measure(timed([&] { library.selectAll(); }, figures.selectLibrary), [&] {
        return pane.selected().size() == count && shownText(pane, QStringLiteral("Kind")) != QString();
    });
    if (shownText(pane, QStringLiteral("Kind")) != QLatin1String("JPEG image"))
        std::fprintf(stderr, "the pane shows the wrong kind: %s\n",
            qPrintable(shownText(pane, QStringLiteral("Kind"))));

    figures.rateAll = measure(timed([&] { library.setRating(4, all); }, figures.rateLibrary),
        [&] { return shownRating(pane) == 4; });

    figures.deselectAll = measure([&] { library.selectedIDs.set({}); },
        [&] { return pane.selected().isEmpty() && pane.rowFor(QStringLiteral("Kind")); });
    return figures;
}

void print(const char* what, const Timing& small, const Timing& large, int smallCount, int largeCount)
{
    std::printf("%-16s %6d items: %8.1f ms (longest turn %7.1f ms)   %6d items: %8.1f ms (longest turn "
                "%7.1f ms)   growth %5.1fx\n",
        what, smallCount, small.total, small.longestTurn, largeCount, large.total, large.longestTurn,
        small.total > 0 ? large.total / small.total : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QApplication app(argc, argv);
    // The list's column texts, as the catalog window installs them.
    InfoPaneColumns::installListTexts();
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << std::atoi(argv[i]);
    if (counts.size() < 2)
        counts = { 1000, 100000 };
    const Figures small = run(counts.first());
    for (qsizetype i = 1; i < counts.size(); ++i) {
        const Figures large = run(counts[i]);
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
