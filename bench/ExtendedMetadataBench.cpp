// Memory and speed of the extended metadata record: its size, the heap bytes of an
// empty, a typical camera (25 fields) and a full record, the heap growth per item
// of a catalog of such items held as the library holds them, and the time of
// setting, coding and sorting by a field.
//
//   bench_extended_metadata [items=100000]
#include "library/ExtendedMetadata.h"
#include "library/SharedRecord.h"
#include "support/PrivateHome.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

namespace {

using namespace vt;

// The fields a camera picture usually has; texts are shared between the items,
// as they are when many pictures come from one camera.
ExtendedMetadata typicalRecord(int n)
{
    // Static, so that each record takes a reference to the same text and the heap growth per item
    // does not count the texts again.
    static const QString make = QStringLiteral("Maker");
    static const QString model = QStringLiteral("Body Mark IV");
    static const QString lens = QStringLiteral("24-70mm f/2.8");
    static const QString clock = QStringLiteral("2024:06:01 10:11:12");
    static const QString offset = QStringLiteral("+02:00");
    static const QString source = QStringLiteral("EXIF:DateTimeOriginal");
    static const QString profile = QStringLiteral("sRGB IEC61966-2.1");
    static const QString colorModel = QStringLiteral("RGB");
    static const QString software = QStringLiteral("Firmware 1.2");
    static const QString exif = QStringLiteral("0232");
    static const QStringList keywords { QStringLiteral("sea"), QStringLiteral("holiday") };
    ExtendedMetadata r;
    r.setMake(make);
    r.setModel(model);
    r.setLens(lens);
    // The values repeat: n = 3200 gives 100 again, so a large set holds many equal keys when it is
    // sorted by this field.
    r.setIso(100 + n % 3200);
    r.setAperture(2.8);
    // Runs from 1/50 at n = 0 down to 1/1049 at n = 999, then starts over.
    r.setShutter(1.0 / (50 + n % 1000));
    r.setFocalLength(24.0 + n % 46);
    r.setFocalLength35mm(24 + n % 46);
    r.setCaptureDate(PlistDate { 7.4e8 + n });
    r.setCaptureClock(clock);
    r.setCaptureOffset(offset);
    r.setCaptureSource(source);
    r.setLatitude(48.0 + n * 1e-6);
    r.setLongitude(2.0 + n * 1e-6);
    r.setAltitude(35.0);
    r.setColorProfile(profile);
    r.setColorModel(colorModel);
    r.setBitDepth(8);
    r.setDpi(72);
    r.setOrientation(1);
    r.setSoftware(software);
    r.setExifVersion(exif);
    r.setFlash(16);
    r.setWhiteBalance(0);
    r.setKeywords(keywords);
    return r;
}

// Gives every field a value through the compile-time field list, so a field added to that list is
// filled here without a change, as long as its held type fits one of the branches.
ExtendedMetadata fullRecord()
{
    ExtendedMetadata r;
    ExtendedMetadata::forEachField([&](auto field) {
        // The field number is carried by the argument's type, not its value, which lets it serve
        // as a template argument below.
        constexpr ExtendedField number = decltype(field)::value;
        using Type = typename ExtendedFieldInfo<number>::Type;
        using Held = typename ExtendedFieldTypes::Held<Type>::Type;
        // The choice has to be made at compile time: a text passed to a field of another type
        // would not compile, and the branches not taken are dropped for each field. Texts and
        // containers get one entry so that they are not empty; other types fall to the last branch
        // and get their default value, zero for a number.
        if constexpr (std::is_same_v<Held, QString>)
            r.set<number>(QStringLiteral("text"));
        else if constexpr (std::is_same_v<Held, QStringList>)
            r.set<number>(QStringList { QStringLiteral("entry") });
        else if constexpr (std::is_same_v<Held, QList<ShownPlace>>)
            r.set<number>(QList<ShownPlace> { ShownPlace {} });
        else if constexpr (std::is_same_v<Held, QMap<QString, QString>>)
            r.set<number>(QMap<QString, QString> { { QStringLiteral("k"), QStringLiteral("v") } });
        else
            r.set<number>(Held {});
    });
    return r;
}

// Bytes in blocks handed out by malloc, with its headers and rounding, so a difference of two
// readings shows what the items really cost. The call belongs to glibc.
std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    // At least one item, which also keeps the division for the bytes per item from being by zero.
    const int items = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;

    int typicalFields = 0;
    // Counted from the record itself, so the printed number follows any change to typicalRecord.
    typicalRecord(0).forEachPresent([&](auto) { ++typicalFields; });
    std::printf("sizeof(ExtendedMetadata): %zu bytes\n", sizeof(ExtendedMetadata));
    std::printf("heap block, empty record: %zu bytes\n", ExtendedMetadata().heapBytes());
    std::printf(
        "heap block, typical record (%d fields): %zu bytes\n", typicalFields, typicalRecord(0).heapBytes());
    std::printf("heap block, full record (%d fields): %zu bytes\n", ExtendedMetadata::fieldCount,
        fullRecord().heapBytes());

    // Held as the library holds them: one shared record per item.
    {
        typicalRecord(0); // the shared texts, made once
        std::vector<SharedRecord<ExtendedMetadata>> held;
        held.reserve(items);
        // Read after the vector has its room and the shared texts exist, so neither is counted as
        // growth of the items.
        const std::size_t reserved = heapInUse();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < items; ++i)
            held.emplace_back(typicalRecord(i));
        // Taken before the heap is read, which keeps that reading out of the build time.
        const qint64 buildMs = timer.elapsed();
        const std::size_t after = heapInUse();
        std::printf("%d typical items: %.1f heap bytes per item beyond the holder's slot "
                    "(record, shared-pointer block and value block, with allocator overhead); "
                    "built in %lld ms\n",
            items, double(after - reserved) / items, static_cast<long long>(buildMs));

        // The sorts move plain pointers and leave the records in place. The pointers are borrowed
        // from the holders, so those must stay unchanged while this list is used.
        std::vector<const ExtendedMetadata*> order;
        order.reserve(items);
        for (const auto& record : held)
            order.push_back(record.get());
        timer.restart();
        // An item without the field counts as 0 and comes first.
        std::sort(order.begin(), order.end(), [](const ExtendedMetadata* a, const ExtendedMetadata* b) {
            return a->iso().value_or(0) < b->iso().value_or(0);
        });
        std::printf("sort by iso(): %lld ms\n", static_cast<long long>(timer.elapsed()));
        timer.restart();
        // Starts from the order the previous sort left, not from the order the items were built
        // in.
        std::sort(order.begin(), order.end(), [](const ExtendedMetadata* a, const ExtendedMetadata* b) {
            return a->shutter().value_or(0) < b->shutter().value_or(0);
        });
        std::printf("sort by shutter(): %lld ms\n", static_cast<long long>(timer.elapsed()));
        timer.restart();
        // Each typical item has the same lens, so all comparisons find equal texts and the stable
        // sort leaves the shutter order as it was. The time is that of fetching and comparing the
        // texts, not of moving items.
        std::stable_sort(
            order.begin(), order.end(), [](const ExtendedMetadata* a, const ExtendedMetadata* b) {
                return a->lens().value_or(QString()) < b->lens().value_or(QString());
            });
        std::printf("stable sort by lens(): %lld ms\n", static_cast<long long>(timer.elapsed()));

        // Room is made before the clock restarts, so growing the vector is not part of the coding
        // time.
        std::vector<PlistValue> coded;
        coded.reserve(items);
        timer.restart();
        for (const auto& record : held)
            coded.push_back(record->toPlist());
        std::printf("toPlist: %lld ms\n", static_cast<long long>(timer.elapsed()));
        timer.restart();
        // Adds 1 for each value that decodes; the count printed equals the number of items when
        // all of them could be read back. The decoded records themselves are dropped at once.
        int decoded = 0;
        for (const PlistValue& value : coded)
            decoded += ExtendedMetadata::fromPlist(value).ok();
        std::printf("fromPlist: %lld ms (%d read)\n", static_cast<long long>(timer.elapsed()), decoded);
    }
    return 0;
}
