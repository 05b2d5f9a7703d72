#include "capture/GPSCensus.h"

#include "capture/GPSDevices.h"
#include "capture/GPSFacts.h"
#include "library/LibraryFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::picture;
using test::unread;

TEST(GPSCensusTest, DevicesWhosePositionsAreAllFlagged)
{
    auto positioned = [](const QString& model, std::optional<bool> flagged) {
        return picture(model, [model, flagged](ExtendedMetadata& m) {
            m.setMake(QStringLiteral(" Acme\n"));
            m.setModel(model);
            m.setLatitude(48.1);
            m.setLongitude(11.5);
            m.setGpsFixInvalid(flagged);
        });
    };
    ImageLibrary::Items items;
    for (int i = 0; i < 10; ++i)
        items << positioned(QStringLiteral("Ten"), true);
    for (int i = 0; i < 9; ++i)
        items << positioned(QStringLiteral("Nine"), true);
    for (int i = 0; i < 9; ++i)
        items << positioned(QStringLiteral("Mixed"), true);
    items << positioned(QStringLiteral("Mixed"), false);
    items << positioned(QStringLiteral("Unmarked"), std::nullopt);
    items << picture(
        QStringLiteral("NoPosition"), [](ExtendedMetadata& m) { m.setModel(QStringLiteral("Cam")); });
    items << unread(QStringLiteral("unread.jpg"));

    const auto key = [](const char* model) {
        return GPSDevices::key(QStringLiteral("Acme"), QString::fromLatin1(model));
    };
    const GPSCensus::Counts census = GPSCensus::count(items, true, 10);
    EXPECT_EQ(census.allVoid, (QSet<QString> { key("Ten") }));
    EXPECT_EQ(census.notAllVoid, (QSet<QString> { key("Mixed"), key("Unmarked") }));
    EXPECT_TRUE(census.seen.contains(key("Nine")));
    EXPECT_TRUE(census.seen.contains(GPSDevices::key(std::nullopt, QStringLiteral("Cam"))));
    EXPECT_TRUE(census.seen.contains(GPSDevices::kUnknownKey));
    // Positions without GPS time or status look added later by another app.
    EXPECT_TRUE(census.seen.contains(GPSDevices::kAddedLaterKey));

    const GPSCensus::Counts labelOnly = GPSCensus::count(items, false, 10);
    EXPECT_TRUE(labelOnly.seen.isEmpty());
    EXPECT_EQ(labelOnly.allVoid, census.allVoid);

    ImageLibrary library;
    const auto flagged
        = [&](const ImageAsset& item) { return GPSFacts::fixFlagged(item, library.gpsFlagIgnoredModels()); };
    EXPECT_TRUE(flagged(items[0])); // before the first census comes back
    EXPECT_FALSE(flagged(items.last()));
    const ImageAsset drone = picture(QStringLiteral("dji.jpg"), [](ExtendedMetadata& m) {
        m.setMake(QStringLiteral("DJI"));
        m.setModel(QStringLiteral("FC3582"));
        m.setGpsFixInvalid(true);
    });
    EXPECT_FALSE(flagged(drone));

    // The catalog's census counts the items whenever they change.
    GPSCensus running(library);
    library.assets.set(items);
    ASSERT_TRUE(test::waitUntil([&] { return !flagged(items[0]); }));
    EXPECT_EQ(library.gpsFlagIgnoredModels(), census.allVoid);
    EXPECT_TRUE(flagged(items[10])); // a Nine: too few to tell
}

TEST(GPSCensusTest, ABurstOfChangesIsCountedOnceMoreFromTheNewestItems)
{
    auto flaggedPhotos = [](const QString& model) {
        ImageLibrary::Items items;
        for (int i = 0; i < GPSCensus::kMinPhotos; ++i)
            items << picture(model, [model](ExtendedMetadata& m) {
                m.setMake(QStringLiteral("Acme"));
                m.setModel(model);
                m.setLatitude(48.1);
                m.setLongitude(11.5);
                m.setGpsFixInvalid(true);
            });
        return items;
    };
    ImageLibrary library;
    GPSCensus running(library);
    // All in one turn: the first count starts, the rest wait for it.
    for (int i = 0; i < 20; ++i)
        library.assets.set(flaggedPhotos(QStringLiteral("Model%1").arg(i)));
    const QSet<QString> newest { GPSDevices::key(QStringLiteral("Acme"), QStringLiteral("Model19")) };
    ASSERT_TRUE(test::waitUntil([&] { return library.gpsFlagIgnoredModels() == newest; }));
    // The first count and the newest items' count; perhaps one more, when the
    // trust store, told of the devices, has the library show its items again.
    // Without waiting, each of the 20 changes would start a count.
    EXPECT_GE(running.runs(), 2U);
    EXPECT_LE(running.runs(), 3U);
}

// The marks keep no item: a record the library changes after a count is
// changed in place, never copied because the marks still held the old one.
TEST(GPSCensusTest, TheMarksHoldNoItemOfTheCountedList)
{
    ImageLibrary::Items items;
    for (int i = 0; i < 3; ++i)
        items << picture(QStringLiteral("p%1.jpg").arg(i), [](ExtendedMetadata& m) {
            m.setLatitude(48.1);
            m.setLongitude(11.5);
        });
    GPSCensusMarks marks;
    GPSCensus::count(items, true, 10, marks);
    const ExtendedMetadata* record = items.at(1).extendedMetadata();
    ASSERT_TRUE(record);
    items[1].updateMetadata(
        [](std::optional<AssetMetadata>& m) { m->extendedMetadata.edit().setGpsFixInvalid(true); });
    EXPECT_EQ(items.at(1).extendedMetadata(), record);
    // The changed record is read again at the next count.
    const std::uint64_t made = marks.made();
    GPSCensus::count(items, true, 10, marks);
    EXPECT_EQ(marks.made(), made + 1);
}

TEST(GPSCensusTest, ACountReadsOnlyTheRecordsChangedSinceTheOneBefore)
{
    ImageLibrary::Items items;
    for (int i = 0; i < 12; ++i)
        items << picture(QStringLiteral("p%1.jpg").arg(i), [](ExtendedMetadata& m) {
            m.setMake(QStringLiteral("Acme"));
            m.setModel(QStringLiteral("Ten"));
            m.setLatitude(48.1);
            m.setLongitude(11.5);
            m.setGpsFixInvalid(true);
        });
    items << unread(QStringLiteral("unread.jpg"));
    const QString ten = GPSDevices::key(QStringLiteral("Acme"), QStringLiteral("Ten"));
    const auto unflagFirst = [](ImageLibrary::Items list) {
        list[0].updateMetadata(
            [](std::optional<AssetMetadata>& m) { m->extendedMetadata.edit().setGpsFixInvalid(false); });
        return list;
    };

    GPSCensusMarks marks;
    const GPSCensus::Counts first = GPSCensus::count(items, true, 10, marks);
    EXPECT_EQ(marks.made(), 13U);
    EXPECT_EQ(first.allVoid, QSet<QString> { ten });
    const GPSCensus::Counts again = GPSCensus::count(items, true, 10, marks);
    EXPECT_EQ(marks.made(), 13U);
    EXPECT_EQ(again.seen, first.seen);
    EXPECT_EQ(again.allVoid, first.allVoid);
    // One record changed: only it is read, and it counts as it is now.
    const ImageLibrary::Items changed = unflagFirst(items);
    const GPSCensus::Counts after = GPSCensus::count(changed, true, 10, marks);
    EXPECT_EQ(marks.made(), 14U);
    const GPSCensus::Counts fresh = GPSCensus::count(changed, true, 10);
    EXPECT_EQ(after.allVoid, fresh.allVoid);
    EXPECT_EQ(after.notAllVoid, (QSet<QString> { ten }));
    EXPECT_EQ(after.seen, fresh.seen);

    // The catalog's census keeps its marks from count to count.
    ImageLibrary library;
    GPSCensus running(library);
    library.assets.set(items);
    ASSERT_TRUE(test::waitUntil([&] { return library.gpsFlagIgnoredModels() == QSet<QString> { ten }; }));
    library.assets.set(unflagFirst(library.assets.get()));
    ASSERT_TRUE(test::waitUntil([&] { return library.gpsFlagIgnoredModels().isEmpty(); }));
    EXPECT_EQ(running.recordsRead(), 14U);
}

} // namespace
} // namespace vt
