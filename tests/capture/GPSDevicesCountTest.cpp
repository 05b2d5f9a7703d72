/*
 * Checks how photos are counted per GPS device, first by a direct census over metadata records,
 * then by the counter that recounts on the shared thread pool and hands its rows to onRows. The
 * trust store feeds both: it supplies the notes, and for the counter the known devices too. Rows
 * arrive some time after refresh returns, so the counter tests wait for them, or drain the pool
 * and then the event loop, before they judge the number of deliveries.
 */
#include "capture/GPSDevicesCount.h"
#include "capture/GPSDevices.h"
#include "capture/GPSTrust.h"

#include "library/ExtendedMetadata.h"
#include "library/LibraryFixtures.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace vt {
namespace {

using Row = GPSDevices::Row;
// The apostrophe and quotation marks are the curly characters, so straight ones in the note would
// not compare equal.
const QString kNote = QStringLiteral("Ignores this device\u2019s \u201Cno fix\u201D flag");

ExtendedMetadata camera(const QString& make, const QString& model)
{
    ExtendedMetadata m;
    m.setMake(make);
    m.setModel(model);
    return m;
}

// A position with neither GPS time nor status is what makes a record count as added later. Such a
// record counts twice, once for its camera and once in the added-later row.
ExtendedMetadata addedLater(const QString& make, const QString& model)
{
    ExtendedMetadata m = camera(make, model);
    m.setLatitude(10);
    m.setLongitude(20);
    return m;
}

class GPSDevicesCountTest : public ::testing::Test {
protected:
    // Runs the census on pointers into the caller's list, followed by one null pointer for each
    // item without a metadata record. The loop must bind by reference, since pointers to copies
    // would dangle by the time the census reads them.
    QList<Row> census(
        const QList<ExtendedMetadata>& records, const QSet<QString>& known = {}, int withoutRecord = 0)
    {
        QList<const ExtendedMetadata*> items;
        for (const ExtendedMetadata& m : records)
            items.append(&m);
        for (int i = 0; i < withoutRecord; ++i)
            items.append(nullptr);
        return GPSDevices::census(items, known, trust);
    }

    // The order of these members matters: the defaults need the folder's path and the trust store
    // needs the defaults. They are destroyed in reverse.
    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("Defaults.json")) };
    GPSTrust trust { defaults };
};

TEST_F(GPSDevicesCountTest, NothingOpenAndNothingKnown)
{
    EXPECT_TRUE(census({}).isEmpty());
    // An item without a record and, below, a record without make and model both land in the
    // unknown row.
    EXPECT_EQ(census({}, {}, 1), (QList<Row> { { GPSDevices::kUnknownKey, "Unknown device", 1, "" } }));
    EXPECT_EQ(census({ ExtendedMetadata {} }),
        (QList<Row> { { GPSDevices::kUnknownKey, "Unknown device", 1, "" } }));
}

TEST_F(GPSDevicesCountTest, CountsKnownDevicesAndAddedLaterPositions)
{
    const QString canon = GPSDevices::key(QStringLiteral("Canon"), QStringLiteral("EOS R5"));
    const QString nikon = GPSDevices::key(QStringLiteral("Nikon"), QStringLiteral("Z 6"));
    // Stray spaces do not split a device: the two plain Canon records and the added-later one
    // share a key and give 3. Nikon is known but has no photo here, so it keeps a row with 0.
    const QList<Row> rows
        = census({ camera("Canon", "EOS R5"), camera(" Canon", "EOS R5 "), addedLater("Canon", "EOS R5") },
            { nikon, GPSDevices::kAddedLaterKey });
    EXPECT_EQ(rows,
        (QList<Row> {
            { canon, "Canon EOS R5", 3, "" },
            { nikon, "Nikon Z 6", 0, "" },
            { GPSDevices::kAddedLaterKey, "GPS added later by another app", 1, "" },
        }));
}

TEST_F(GPSDevicesCountTest, KnownAddedLaterKeyAloneGivesItsRow)
{
    EXPECT_EQ(census({}, { GPSDevices::kAddedLaterKey }),
        (QList<Row> { { GPSDevices::kAddedLaterKey, "GPS added later by another app", 0, "" } }));
}

TEST_F(GPSDevicesCountTest, OrderAndNotes)
{
    const QString quirky = GPSDevices::key(QStringLiteral("Acme"), QStringLiteral("Camera 10"));
    // The key in the first set gets the note. The DJI row below has the same note without any
    // evidence being recorded for it.
    trust.noteVoidEvidence({ quirky }, {});
    const QList<Row> rows = census({ addedLater("Zeta", "Z"), camera("Acme", "Camera 10"),
        ExtendedMetadata {}, camera("Acme", "Camera 2"), camera("DJI", "FC3582") });
    QStringList names;
    for (const Row& row : rows)
        names << row.name;
    // Numbers in names compare by value, so Camera 2 comes before Camera 10. The unknown and
    // added-later rows stay last whatever their names, or "GPS added later" would come before
    // "Zeta Z".
    EXPECT_EQ(names,
        (QStringList { "Acme Camera 2", "Acme Camera 10", "DJI FC3582", "Zeta Z", "Unknown device",
            "GPS added later by another app" }));
    EXPECT_EQ(rows[0].note, QString());
    EXPECT_EQ(rows[1].note, kNote);
    EXPECT_EQ(rows[2].note, kNote);
}

TEST_F(GPSDevicesCountTest, CounterRecountsOnlyWhenSomethingChanged)
{
    GPSDevicesCounter counter(trust);
    int deliveries = 0;
    QList<Row> last;
    counter.onRows = [&](const QList<Row>& rows) {
        ++deliveries;
        last = rows;
    };
    // The 7 is the revision, by which the counter can tell that a source has changed.
    GPSDevicesCounter::Source source { 1, 7, { test::picture("a.jpg", [](ExtendedMetadata& m) {
                                          m.setMake(QStringLiteral("Canon"));
                                          m.setModel(QStringLiteral("R5"));
                                      }) } };
    counter.refresh({ source }, false);
    counter.refresh({ source }, false);
    // The second refresh brought the same source at the same revision, so it started nothing, even
    // if the first recount was still running.
    EXPECT_EQ(counter.generation(), 1u);
    ASSERT_TRUE(test::waitUntil([&] { return deliveries == 1; }));
    EXPECT_EQ(last,
        (QList<Row> {
            { GPSDevices::key(QStringLiteral("Canon"), QStringLiteral("R5")), "Canon R5", 1, "" } }));

    // Passing true forces a recount although nothing has changed.
    counter.refresh({ source }, true);
    EXPECT_EQ(counter.generation(), 2u);
    ASSERT_TRUE(test::waitUntil([&] { return deliveries == 2; }));

    // A new revision, a trust change or a newly known device recounts.
    source.revision = 8;
    counter.refresh({ source }, false);
    EXPECT_EQ(counter.generation(), 3u);
    trust.set(QStringLiteral("x"), false);
    counter.refresh({ source }, false);
    EXPECT_EQ(counter.generation(), 4u);
    trust.noteSeen({ QStringLiteral("y") });
    counter.refresh({ source }, false);
    EXPECT_EQ(counter.generation(), 5u);
    // One more source is a change too, even with no items in it.
    counter.refresh({ source, GPSDevicesCounter::Source { 2, 1, {} } }, false);
    EXPECT_EQ(counter.generation(), 6u);

    // Only the newest of overlapping recounts is delivered.
    ASSERT_TRUE(test::waitUntil([&] { return deliveries >= 3; }));
    // The wait above ends at the third delivery, so a surplus one could still be on its way.
    // Draining the pool first and the events second brings it in before the count is checked.
    vt::WorkPool::shared()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries, 3);
    EXPECT_EQ(last.size(), 2); // Canon R5 and the newly known y
}

TEST_F(GPSDevicesCountTest, NoRowsAfterTheCounterIsGone)
{
    int deliveries = 0;
    {
        // The counter dies at the end of this block with its recount possibly still running. The
        // callback must not be called after that.
        GPSDevicesCounter counter(trust);
        counter.onRows = [&](const QList<Row>&) { ++deliveries; };
        counter.refresh({}, true);
    }
    vt::WorkPool::shared()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries, 0);
}

TEST_F(GPSDevicesCountTest, ARecountOutlivesTheTrustStoreItStartedFrom)
{
    // Every pool thread waits, so the recount runs only after the store is gone.
    // The gate is shared with its tasks: on a busy machine a thread may reach
    // it only after the recount has run and the test has ended.
    QThreadPool* pool = vt::WorkPool::shared();
    auto gate = std::make_shared<QSemaphore>();
    auto passed = std::make_shared<std::atomic<int>>(0);
    // One blocking task per thread fills the pool, so the recount has to queue behind them.
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool->start([gate, passed] {
            gate->acquire();
            ++*passed;
        });
    // This store lives on the heap so that it can be destroyed in the middle of the test, unlike
    // the fixture's own.
    auto store = std::make_unique<GPSTrust>(defaults);
    store->noteSeen({ QStringLiteral("y") });
    GPSDevicesCounter counter(*store);
    QList<Row> last;
    int deliveries = 0;
    counter.onRows = [&](const QList<Row>& rows) {
        ++deliveries;
        last = rows;
    };
    counter.refresh({}, true);
    // The store has to go before the gate opens. The other way round, the recount could finish
    // while the store was still there and the test would prove nothing.
    store.reset();
    gate->release(threads);
    ASSERT_TRUE(test::waitUntil([&] { return deliveries == 1; }));
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last.first().key, QStringLiteral("y"));
    // No items were passed, so the known device has a count of 0.
    EXPECT_EQ(last.first().items, 0);
    // Waits until the gate tasks have passed, so that none still holds a thread of the shared pool
    // when the next test starts.
    EXPECT_TRUE(test::waitUntil([&] { return passed->load() == threads; }));
}

} // namespace
} // namespace vt
