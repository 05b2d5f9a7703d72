// Sorting and filtering a large catalog: prints milliseconds per operation.
//   bench_library_sort [items]     (default 100000)
#include "library/ImageLibrary.h"
#include "library/ItemOrder.h"
#include "library/LibraryServices.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>
#include <sys/resource.h>

using namespace vt;

namespace {

ImageLibrary::Items makeItems(int count)
{
    QRandomGenerator random(42);
    ImageLibrary::Items items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(random.bounded(1000000));
        ImageAsset asset(
            QUuid::createUuid(), QStringLiteral("/photos/%1/").arg(i % 97) + name, QStringLiteral("jpg"));
        AssetMetadata record;
        record.sizeBytes = random.bounded(1 << 24);
        record.pixelWidth = 6000;
        record.pixelHeight = 4000;
        ExtendedMetadata ext;
        ext.setMake(QStringLiteral("Acme"));
        ext.setModel(QStringLiteral("Model %1").arg(i % 7));
        ext.setCaptureDate(PlistDate { double(random.bounded(800000000)) });
        record.extendedMetadata = ext;
        asset.setMetadata(record);
        if (i % 3 == 0)
            asset.setLabel(LabelColors::allCases[i % 9]);
        items << asset;
    }
    return items;
}

template <class F> double millisecondsOf(F&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const ImageLibrary::Items items = makeItems(count);

    // The capture moment comes from the time-zone and capture subsystem; until
    // it is installed, stand in with the record's original date.
    LibraryServices services;
    services.captureMoment = [](const ExtendedMetadata* m) -> std::optional<CaptureMomentKeys> {
        if (!m || !m->captureDate())
            return std::nullopt;
        CaptureMomentKeys keys;
        keys.utc = qint64(m->captureDate()->secondsSince2001);
        return keys;
    };

    std::printf("items: %d\n", count);
    // The sorted lists are kept: letting go of them is not part of a sort.
    ImageLibrary::Items byCaptureResult;
    const double byCapture = millisecondsOf([&] {
        byCaptureResult = ItemOrder::sorted(items, SortField::captureDate, true, EditSnapshot {}, services);
    });
    std::printf("sort by capture date: %.1f ms\n", byCapture);
    // The first sort makes the items' name keys; the items keep them.
    ImageLibrary::Items byNameResult;
    const double byName = millisecondsOf(
        [&] { byNameResult = ItemOrder::sorted(items, SortField::name, true, EditSnapshot {}, services); });
    std::printf("sort by file name:    %.1f ms (keys made meanwhile)\n", byName);
    ImageLibrary::Items byNameAgainResult;
    const double byNameAgain = millisecondsOf([&] {
        byNameAgainResult = ItemOrder::sorted(items, SortField::name, false, EditSnapshot {}, services);
    });
    std::printf("sort by file name:    %.1f ms (keys kept, descending)\n", byNameAgain);

    // Sorts by a column of the list: a number, a text most items share, a text each has.
    for (const auto& column : { std::pair { SortField::size, "size" }, std::pair { SortField::type, "type" },
             std::pair { SortField::pathName, "path" } }) {
        const SortField field = column.first;
        ImageLibrary::Items result;
        const double took = millisecondsOf(
            [&] { result = ItemOrder::sorted(items, field, true, EditSnapshot {}, services); });
        std::printf("sort by %-13s %.1f ms\n", (std::string(column.second) + ":").c_str(), took);
    }

    ImageLibrary library(services);
    library.assets.set(items);
    const double filtering = millisecondsOf([&] { library.hiddenLabelClasses.set({ 1, 2, 3 }); });
    std::printf("filter by label:      %.1f ms (%lld shown)\n", filtering,
        static_cast<long long>(library.cachedDisplayedAssets().size()));
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %.0f MB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
