// The list view over a large catalog, each figure beside a reference taken in
// the same run:
//   - a header click sorting the rows, until the table shows the new order,
//     beside the same sort of a library that no view follows;
//   - paging through the rows with Page Down, every page drawn, in pages a
//     second, beside the thumbnail grid paging through the same items;
//   - the list made and first drawn, beside the grid made and first drawn,
//     with how many row heights the list worked out for it.
// It measures two lists, each in a process of its own so that neither meets
// the picture work the other left: photos all of one shape, whose rows are all
// one height, and landscape and portrait photos mixed, whose rows each take
// their picture's shape. Pictures are made at once (a plain picture of the
// size asked for): what is measured is the views, not the decoding.
//   QT_QPA_PLATFORM=offscreen bench_list_view [items]          (default 100000)
//   bench_list_view [items] --open     the open only, mixed shapes (for 1000000)
//   bench_list_view [items] --show     shows the mixed list with 20 columns and stays open
//   bench_list_view [items] --one-height | --mixed-shapes      measures one list
#include "grid/ui/CollectionGridView.h"
#include "library/ImageLibrary.h"
#include "library/LibraryViewSettings.h"
#include "list/ui/KeyTableView.h"
#include "list/ui/ListTableModel.h"
#include "list/ui/ListView.h"
#include "previews/CatalogPictures.h"
#include "previews/ThumbnailService.h"
#include "support/PrivateHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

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

// Each call makes items of their own, so that no sort finds another's keys made.
ImageLibrary::Items makeItems(int count, bool mixedShapes)
{
    ImageLibrary::Items items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items << item(i, mixedShapes);
    return items;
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

constexpr int kWidth = 1500;
constexpr int kHeight = 900;

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Until the sort running in the background is applied and, with a view,
// until the view took the new order; what the pictures of the new rows bring
// afterwards is not waited for.
template <class Shown> void waitForSort(const ImageLibrary& library, Shown&& shown)
{
    while (library.sortsBeingApplied() > 0 || !shown())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

ImageLibrary::Items libraryItems(int count, bool mixedShapes, ImageLibrary& library)
{
    library.listColumns.set(twentyColumns);
    library.listSize.set(ListSize::small);
    LibraryViewSettings::setThumbnailSize(library, 160);
    ImageLibrary::Items items = makeItems(count, mixedShapes);
    library.assets.set(items);
    return items;
}

struct Opened {
    double list = 0;
    double grid = 0;
    int heights = 0;
};

// The list, then the grid over items of their own, each made and first drawn.
Opened open(int count, bool mixedShapes)
{
    Opened opened;
    {
        ImageLibrary library;
        libraryItems(count, mixedShapes, library);
        QElapsedTimer timer;
        timer.start();
        CatalogPictures pictures(library);
        ListView view(library, pictures);
        view.resize(kWidth, kHeight);
        view.show();
        QCoreApplication::processEvents();
        view.table()->viewport()->repaint();
        opened.list = ms(timer);
        opened.heights = view.rowHeightsWorkedOut();
    }
    {
        ImageLibrary library;
        libraryItems(count, mixedShapes, library);
        QElapsedTimer timer;
        timer.start();
        CatalogPictures pictures(library);
        CollectionGridView grid(library, pictures);
        grid.resize(kWidth, kHeight);
        grid.show();
        QCoreApplication::processEvents();
        grid.viewport()->repaint();
        opened.grid = ms(timer);
    }
    return opened;
}

void printOpen(int count, const Opened& opened)
{
    std::printf("%d items: list made and drawn in %.1f ms (%d row heights worked out); the grid %.1f ms\n",
        count, opened.list, opened.heights, opened.grid);
}

// The main thread's own time: on a busy machine the pages a second follow the
// other work, this much less.
double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Paging {
    double pagesASecond = 0;
    double threadMsAPage = 0;
};

// Over `pages` pages, each scrolled and drawn by `page`, with the pictures
// that arrived meanwhile taken in between.
template <class Page> Paging paging(int pages, Page&& page)
{
    QElapsedTimer timer;
    timer.start();
    const double thread = threadMs();
    for (int i = 0; i < pages; ++i) {
        page();
        QCoreApplication::processEvents();
    }
    const int counted = std::max(1, pages);
    return { counted / std::max(ms(timer) / 1000.0, 1e-9), (threadMs() - thread) / counted };
}

// One list of `count` items, measured; with `show` it stays open.
int run(QApplication& app, int count, bool mixedShapes, bool show)
{
    std::printf("---- %s\n", mixedShapes ? "rows as tall as their pictures' shapes" : "rows all one height");
    if (!show)
        printOpen(count, open(count, mixedShapes));

    ImageLibrary library;
    const ImageLibrary::Items items = libraryItems(count, mixedShapes, library);
    CatalogPictures pictures(library);
    ListView view(library, pictures);
    view.resize(kWidth, kHeight);
    view.setWindowTitle(QStringLiteral("List — %1 items").arg(count));
    view.show();
    QCoreApplication::processEvents();
    if (show) {
        library.selectedIDs.set({ items[3].id(), items[4].id() });
        return app.exec();
    }
    // The same sorts of a library no view follows, over items of its own.
    ImageLibrary alone;
    libraryItems(count, mixedShapes, alone);

    KeyTableView& table = *view.table();
    QHeaderView& header = *table.horizontalHeader();
    for (const auto& [id, field] :
        { std::pair { "size", SortField::size }, std::pair { "name", SortField::name },
            std::pair { "dateCreated", SortField::dateCreated }, std::pair { "city", SortField::city } }) {
        QElapsedTimer timer;
        timer.restart();
        alone.setSort(field, true);
        waitForSort(alone, [] { return true; });
        (void)alone.cachedDisplayedAssets();
        const double reference = ms(timer);

        const int column = int(view.model()->columns().indexOf(QString::fromLatin1(id)));
        const int heightsBefore = view.rowHeightsWorkedOut();
        const int textsBefore = view.model()->textsMade();
        timer.restart();
        Q_EMIT header.sectionClicked(column);
        waitForSort(library,
            [&] { return view.model()->rows().constData() == library.cachedDisplayedAssets().constData(); });
        table.viewport()->repaint();
        const double sorted = ms(timer);
        std::printf("sort by %s: header %.1f ms, the library alone %.1f ms (%+.1f ms); "
                    "%d row heights and %d cell texts worked out\n",
            id, sorted, reference, sorted - reference, view.rowHeightsWorkedOut() - heightsBefore,
            view.model()->textsMade() - textsBefore);
    }

    // The texts of one screenful of cells, without drawing.
    {
        const int rows = table.viewport()->height() / std::max(1, table.rowHeight(0));
        const int columns = view.model()->columnCount();
        QElapsedTimer timer;
        timer.start();
        for (int pass = 0; pass < 20; ++pass) {
            for (int r = 0; r < rows; ++r) {
                for (int c = 1; c < columns; ++c)
                    (void)view.model()->index(r + pass * rows, c).data(Qt::DisplayRole);
            }
        }
        std::printf("texts of a screen (%d x %d cells): %.2f ms\n", rows, columns - 1, ms(timer) / 20);
    }

    // Paging: Page Down through the first 2000 pages, every page drawn, and
    // the grid over the same items the same way.
    QScrollBar& bar = *table.verticalScrollBar();
    const int pages = std::min(2000, bar.maximum() / std::max(1, table.viewport()->height()));
    const int textsBefore = view.model()->textsMade();
    const Paging listPages = paging(pages, [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&table, &press);
        table.viewport()->repaint();
    });
    const int rowsAPage = table.rowAt(table.viewport()->height() - 1) - table.rowAt(0) + 1;
    const double textsAPage = double(view.model()->textsMade() - textsBefore) / std::max(1, pages);
    Paging gridPages;
    {
        CatalogPictures gridPictures(alone);
        CollectionGridView grid(alone, gridPictures);
        grid.resize(kWidth, kHeight);
        grid.show();
        QCoreApplication::processEvents();
        QScrollBar& gridBar = *grid.verticalScrollBar();
        const int gridPage = grid.viewport()->height();
        gridPages = paging(std::min(pages, gridBar.maximum() / std::max(1, gridPage)), [&] {
            gridBar.setValue(gridBar.value() + gridPage);
            grid.viewport()->repaint();
        });
    }
    std::printf("paging (%d pages of about %d rows, %.0f cell texts a page): %.0f pages a second, "
                "%.2f ms of the main thread a page; the grid %.0f pages a second, %.2f ms a page\n",
        pages, rowsAPage, textsAPage, listPages.pagesASecond, listPages.threadMsAPage, gridPages.pagesASecond,
        gridPages.threadMsAPage);

    QElapsedTimer timer;
    timer.start();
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
    ThumbnailService::shared().maker = [](const ThumbnailService::Request& request, bool*) {
        ThumbnailService::Result result;
        const int side = int(std::min(request.maxPixel, 384.0));
        result.image = QImage(side, side * 3 / 4, QImage::Format_RGB32);
        result.image.fill(QColor::fromHsv(int(qHash(request.path) % 360), 150, 210));
        result.ext = QStringLiteral("jpg");
        return std::optional<ThumbnailService::Result>(result);
    };
    const int count = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 100000;
    const char* mode = argc > 2 ? argv[2] : "";
    if (std::strcmp(mode, "--show") == 0)
        return run(app, count, true, true);
    if (std::strcmp(mode, "--one-height") == 0)
        return run(app, count, false, false);
    if (std::strcmp(mode, "--mixed-shapes") == 0)
        return run(app, count, true, false);
    if (std::strcmp(mode, "--open") == 0) {
        printOpen(count, open(count, true));
        return 0;
    }
    std::fflush(stdout);
    int failed = 0;
    for (const char* one : { "--one-height", "--mixed-shapes" })
        failed |= QProcess::execute(
            QCoreApplication::applicationFilePath(), { QString::number(count), QString::fromLatin1(one) });
    return failed;
}
