// Selection changes in the catalog window's list of a large catalog: prints
// milliseconds from the library's new selection until the list shows it.
//   QT_QPA_PLATFORM=offscreen bench_catalog_window [items]     (default 200000)
#include "window/ui/CatalogWindow.h"
#include "catalog/Catalog.h"
#include "library/ImageLibrary.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>

#include <cstdio>
#include <cstdlib>

using namespace vt;

namespace {

// Sets the selection and lets the window catch up on its next turn.
double millisecondsToShow(ImageLibrary& library, QAbstractItemView& list, const ImageLibrary::IDSet& ids)
{
    QElapsedTimer timer;
    timer.start();
    library.selectedIDs.set(ids);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (list.selectionModel()->selectedRows().size() != ids.size())
        std::fprintf(stderr, "the list does not show the selection\n");
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    Catalog catalog;
    ImageLibrary::Items items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items << ImageAsset(
            QUuid::createUuid(), QStringLiteral("/photos/IMG_%1.jpg").arg(i), QStringLiteral("jpg"));
    catalog.library().assets.set(items);

    QElapsedTimer timer;
    timer.start();
    CatalogWindow window(catalog);
    std::printf("%d items: window made in %.1f ms\n", count, double(timer.nsecsElapsed()) / 1e6);
    auto* list = window.findChild<QAbstractItemView*>();

    ImageLibrary& library = catalog.library();
    ImageLibrary::IDSet all;
    ImageLibrary::IDSet everyHundredth;
    for (int i = 0; i < count; ++i) {
        all.insert(items[i].id());
        if (i % 100 == 0)
            everyHundredth.insert(items[i].id());
    }
    std::printf("select one: %.1f ms\n", millisecondsToShow(library, *list, { items[count / 2].id() }));
    std::printf("select all: %.1f ms\n", millisecondsToShow(library, *list, all));
    // Each selected row is a range of its own: the selection model's cost grows
    // faster than the number of ranges.
    std::printf("select every hundredth: %.1f ms\n", millisecondsToShow(library, *list, everyHundredth));
    std::printf("select none: %.1f ms\n", millisecondsToShow(library, *list, {}));
    return 0;
}
