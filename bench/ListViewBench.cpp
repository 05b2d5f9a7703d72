// The list view over a large catalog: prints milliseconds for sorting by a
// header click until the table shows the new order, for scrolling through the
// rows a page at a time with every page drawn (and the pages a second that
// gives), and for a selection change. It measures two lists, each in a process
// of its own so that neither meets the picture work the other left: photos all
// of one shape, whose rows are all one height, and landscape and portrait
// photos mixed, whose rows each take their picture's shape.
//   QT_QPA_PLATFORM=offscreen bench_list_view [items]          (default 100000)
//   bench_list_view [items] --show     shows the mixed list with 20 columns and stays open
//   bench_list_view [items] --one-height | --mixed-shapes      measures one list
#include "library/ImageLibrary.h"
#include "list/ui/KeyTableView.h"
#include "list/ui/ListTableModel.h"
#include "list/ui/ListView.h"
#include "previews/CatalogPictures.h"
#include "support/PrivateHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace vt;

namespace {

// Two in three photos are landscape when the shapes are mixed; all are
// portrait otherwise.
ImageAsset item(int i, bool mixedShapes)
{
    static const char* const cities[] = { "Bergen", "Lyon", "Kyoto", "Quito", "Perth", "Tromsø" };
    static const char* const makes[] = { "Canon", "Nikon", "Sony", "Fujifilm" };
    ImageAsset asset(QUuid::createUuid(),
        QStringLiteral("/photos/2024/trip/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')),
        QStringLiteral("jpg"));
    AssetMetadata record;
    record.sizeBytes = 1000000 + (i * 7919) % 9000000;
    const bool landscape = mixedShapes && i % 3;
    record.pixelWidth = landscape ? 6000 : 4000;
    record.pixelHeight = landscape ? 4000 : 6000;
    record.typeDescription = QStringLiteral("JPEG image");
    record.created = PlistDate { 700000000.0 + i * 37 };
    record.modified = PlistDate { 700000000.0 + i * 41 };
    ExtendedMetadata ext;
    ext.setMake(QString::fromLatin1(makes[i % 4]));
    ext.setModel(QStringLiteral("Model %1").arg(i % 11));
    ext.setIso(100 << (i % 6));
    ext.setAperture(1.4 + (i % 9) * 0.7);
    ext.setShutter(1.0 / (30 << (i % 5)));
    ext.setFocalLength(24 + i % 100);
    ext.setCity(QString::fromUtf8(cities[i % 6]));
    ext.setCountry(QStringLiteral("Somewhere"));
    ext.setTitle(QStringLiteral("Frame %1").arg(i));
    ext.setKeywords({ QStringLiteral("travel"), QStringLiteral("day %1").arg(i % 30) });
    ext.setRating(i % 6);
    ext.setLatitude(40 + (i % 1000) / 100.0);
    ext.setLongitude(-3 + (i % 700) / 100.0);
    ext.setCaptureClock(QStringLiteral("2024:05:%1 10:%2:00")
                            .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                            .arg(i % 60, 2, 10, QLatin1Char('0')));
    record.extendedMetadata = ext;
    asset.setMetadata(record);
    if (i % 7 == 0)
        asset.setLabel(LabelColor(1 + i % 9));
    return asset;
}

const QList<ListColumnSpec> twentyColumns {
    { "name", 200 },
    { "size", 80 },
    { "fileType", 60 },
    { "width", 60 },
    { "height", 60 },
    { "dimensions", 100 },
    { "dateCreated", 170 },
    { "dateModified", 170 },
    { "make", 80 },
    { "model", 90 },
    { "iso", 60 },
    { "aperture", 70 },
    { "shutter", 80 },
    { "focalLength", 80 },
    { "city", 90 },
    { "country", 90 },
    { "title", 110 },
    { "keywords", 140 },
    { "rating", 110 },
    { "latitude", 100 },
};

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// One list of `count` items, measured; with `show` it stays open.
int run(QApplication& app, int count, bool mixedShapes, bool show)
{
    std::printf("---- %s\n", mixedShapes ? "rows as tall as their pictures' shapes" : "rows all one height");
    ImageLibrary library;
    library.listColumns.set(twentyColumns);
    library.listSize.set(ListSize::small);
    ImageLibrary::Items items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items << item(i, mixedShapes);
    library.assets.set(items);

    QElapsedTimer timer;
    timer.start();
    CatalogPictures pictures(library);
    ListView view(library, pictures);
    view.resize(1500, 900);
    view.setWindowTitle(QStringLiteral("List — %1 items").arg(count));
    view.show();
    QCoreApplication::processEvents();
    std::printf("%d items: list made and shown in %.1f ms\n", count, ms(timer));
    if (show) {
        library.selectedIDs.set({ items[3].id(), items[4].id() });
        return app.exec();
    }

    KeyTableView& table = *view.table();
    QHeaderView& header = *table.horizontalHeader();
    for (const char* id : { "size", "name", "dateCreated", "city" }) {
        const int column = int(view.model()->columns().indexOf(QString::fromLatin1(id)));
        timer.restart();
        Q_EMIT header.sectionClicked(column);
        while (library.sortsBeingApplied() > 0 || library.keepInViewPending())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        table.viewport()->repaint();
        std::printf("sort by %s header: %.1f ms\n", id, ms(timer));
    }

    // The texts of one screenful of cells, without drawing.
    {
        const int rows = table.viewport()->height() / std::max(1, table.rowHeight(0));
        const int columns = view.model()->columnCount();
        timer.restart();
        for (int pass = 0; pass < 20; ++pass) {
            for (int r = 0; r < rows; ++r) {
                for (int c = 1; c < columns; ++c)
                    (void)view.model()->index(r + pass * rows, c).data(Qt::DisplayRole);
            }
        }
        std::printf("texts of a screen (%d x %d cells): %.2f ms\n", rows, columns - 1, ms(timer) / 20);
    }

    // Scrolling: a page at a time through the first 2000 pages, every page drawn.
    QScrollBar& bar = *table.verticalScrollBar();
    const int page = table.viewport()->height();
    const int pages = std::min(2000, bar.maximum() / std::max(1, page));
    timer.restart();
    for (int i = 0; i < pages; ++i) {
        bar.setValue(bar.value() + page);
        table.viewport()->repaint();
    }
    const double scrolled = ms(timer);
    const double perPage = scrolled / std::max(1, pages);
    const int rowsAPage = table.rowAt(page - 1) - table.rowAt(0) + 1;
    std::printf("scroll %d pages of about %d rows: %.1f ms (%.2f ms a page, %.0f pages a second)\n", pages,
        rowsAPage, scrolled, perPage, 1000.0 / std::max(perPage, 0.001));
    timer.restart();
    bar.setValue(bar.maximum());
    table.viewport()->repaint();
    bar.setValue(0);
    table.viewport()->repaint();
    std::printf("jump to the end and back: %.1f ms\n", ms(timer));

    for (int i = 0; i < 3; ++i) {
        timer.restart();
        library.selectedIDs.set({ items[count / 2 + i].id() });
        const double set = ms(timer);
        timer.restart();
        view.update();
        const double follow = ms(timer);
        timer.restart();
        table.viewport()->repaint();
        std::printf(
            "select one: library %.1f ms, list follows %.1f ms, drawn %.1f ms\n", set, follow, ms(timer));
        QCoreApplication::processEvents();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QApplication app(argc, argv);
    const int count = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 100000;
    const char* mode = argc > 2 ? argv[2] : "";
    if (std::strcmp(mode, "--show") == 0)
        return run(app, count, true, true);
    if (std::strcmp(mode, "--one-height") == 0)
        return run(app, count, false, false);
    if (std::strcmp(mode, "--mixed-shapes") == 0)
        return run(app, count, true, false);
    std::fflush(stdout);
    int failed = 0;
    for (const char* one : { "--one-height", "--mixed-shapes" })
        failed |= QProcess::execute(
            QCoreApplication::applicationFilePath(), { QString::number(count), QString::fromLatin1(one) });
    return failed;
}
