/*
 * Checks when the saving flag of a ThumbnailProgress goes on and off, first with indicators on
 * short delays and then through real saves of a Catalog. FlagLog records the values set, and
 * passedTimersOf() lets enough time go by to prove that nothing more arrives. The catalog test
 * hooks into the writer, once to hold a save until the flag shows and once to make it fail.
 */
#include "catalog/SaveProgressIndicator.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogWriter.h"
#include "catalog/PackageWrites.h"
#include "library/ImageLibrary.h"
#include "library/ThumbnailProgress.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

using namespace vt;
using namespace std::chrono_literals;

namespace {

// Every value the flag was given.
struct FlagLog {
    // Skips the value present at subscription, so the log starts empty and holds only what is set
    // afterwards. The callback keeps a pointer to this object, so a FlagLog must stay where it was
    // built.
    explicit FlagLog(ThumbnailProgress& progress)
        : subscription(progress.saving.subscribe(
            [this](bool value) { values.append(value); }, Published<bool>::Start::skipCurrentValue))
    {
    }
    QList<bool> values;
    // Declared after values and so destroyed before it, which means that no callback can append to
    // a list already gone.
    Subscription subscription;
};

// Returns once an indicator on a record of its own, started now with twice the
// delay, has shown: every indicator started earlier with the delay has had its
// turn by then.
bool passedTimersOf(std::chrono::milliseconds delay)
{
    // A separate record keeps this indicator's own change out of the log under test. With a delay
    // of 30 ms it shows after 60 ms.
    auto witness = std::make_shared<ThumbnailProgress>();
    SaveProgressIndicator indicator(witness, 2 * delay);
    return test::waitUntil([&] { return witness->saving.get(); });
}

} // namespace

TEST(SaveProgressIndicator, AShortSaveNeverShowsAndALongOneShowsUntilItEnds)
{
    auto progress = std::make_shared<ThumbnailProgress>();
    FlagLog log(*progress);
    {
        SaveProgressIndicator quick(progress, 30ms);
        quick.finish();
        ASSERT_TRUE(passedTimersOf(30ms));
    }
    // finish() sets the flag to false even when it was never shown, so one false is expected; a
    // true would mean that the timer still fired.
    EXPECT_EQ(log.values, QList<bool> { false });

    log.values.clear();
    SaveProgressIndicator slow(progress, 30ms);
    ASSERT_TRUE(test::waitUntil([&] { return progress->saving.get(); }));
    slow.finish();
    EXPECT_FALSE(progress->saving.get());
    ASSERT_TRUE(passedTimersOf(30ms));
    EXPECT_EQ(log.values, (QList<bool> { true, false }));
}

TEST(SaveProgressIndicator, NothingIsSetOnceTheIndicatorOrTheRecordIsGone)
{
    auto progress = std::make_shared<ThumbnailProgress>();
    FlagLog log(*progress);
    {
        // Destroyed without finish(), it must leave the flag alone: neither its end nor its timer
        // sets a value, not even false.
        SaveProgressIndicator dropped(progress, 20ms);
    }
    ASSERT_TRUE(passedTimersOf(20ms));
    EXPECT_TRUE(log.values.isEmpty());

    // The indicator does not keep the record alive, and its timer and finish()
    // find no record to tell.
    auto gone = std::make_shared<ThumbnailProgress>();
    const std::weak_ptr<ThumbnailProgress> watch = gone;
    SaveProgressIndicator orphan(gone, 20ms);
    // Drops the last strong reference held here; the record expires at once only if the indicator
    // holds none.
    gone.reset();
    EXPECT_TRUE(watch.expired());
    ASSERT_TRUE(passedTimersOf(20ms));
    orphan.finish();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(watch.lock(), nullptr);
}

TEST(SaveProgressIndicator, ACatalogSaveOverASecondShowsAndClearsTheFlag)
{
    test::TempFolder home;
    test::ScopedEnv dataHome("XDG_DATA_HOME", home.path().toUtf8());
    const QUuid id = QUuid::createUuid();
    CatalogData data;
    data.catalogID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    CatalogTile tile;
    // The same id is used later as the key of the rating, which ties the edit to this tile.
    tile.id = id.toString(QUuid::WithoutBraces).toUpper();
    tile.path = home.file(QStringLiteral("a.jpg"));
    data.tiles = QList<CatalogTile> { tile };
    const QString package = home.file(QStringLiteral("Trips.vantorelle"));
    ASSERT_TRUE(QDir().mkpath(package));
    QFile file(package + QStringLiteral("/catalog.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(CatalogFormat::encode(data));
    file.close();

    Catalog catalog;
    catalog.open(package, QString::fromLatin1(Catalog::typeName));
    catalog.makeWindowControllers();
    ASSERT_TRUE(test::waitUntil([&] { return catalog.isReadyForEdits(); }));
    ThumbnailProgress& progress = *catalog.library().thumbnailProgress;
    FlagLog log(progress);
    // Works on a copy of the ratings and sets it back as a whole, then waits until the document
    // counts as edited. A failed ASSERT in here leaves only the lambda, not the test.
    const auto edit = [&](int rating) {
        auto ratings = catalog.library().editedRatings.get();
        ratings.insert(id, rating);
        catalog.library().editedRatings.set(ratings);
        ASSERT_TRUE(test::waitUntil([&] { return catalog.isDocumentEdited(); }));
    };
    // The optional tells "not finished yet" from "finished", and the pointer inside it tells
    // success (null) from failure. The callback writes to a local, so this waits for it before
    // returning.
    const auto save = [&] {
        std::optional<std::exception_ptr> result;
        catalog.save(*catalog.fileURL(), catalog.fileType(), Document::SaveOperation::save,
            [&result](std::exception_ptr error) { result = error; });
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        return result.value_or(nullptr);
    };

    // A write held until the flag shows, which takes the second's delay.
    edit(4);
    {
        // Atomic because the writer spins on it while this thread waits for the flag and releases
        // it. The hook must not run on this thread, or the release could never come.
        std::atomic<bool> hold { true };
        CatalogWriter::Calls calls;
        calls.reached = [&hold](CatalogWriter::Step step) {
            while (step == CatalogWriter::Step::encoded && hold)
                std::this_thread::yield();
        };
        catalog.setWriterCalls(calls);
        Subscription release = progress.saving.subscribe([&hold](bool saving) {
            if (saving)
                hold = false;
        });
        EXPECT_FALSE(save());
        // The hook refers to hold, so it is taken out before hold goes out of scope.
        catalog.setWriterCalls({});
    }
    EXPECT_EQ(log.values, (QList<bool> { true, false }));
    EXPECT_FALSE(progress.saving.get());

    // A failed save clears it as well; a quick one never sets it.
    log.values.clear();
    edit(2);
    {
        CatalogWriter::Calls calls;
        // Reports a full disk on the first write, so the save ends with an error well before the
        // flag's delay is over.
        calls.write = [](int, const void*, size_t, off_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        catalog.setWriterCalls(calls);
        EXPECT_TRUE(save());
        catalog.setWriterCalls({});
    }
    // A single false: the end of the failed save clears the flag although it never went on.
    EXPECT_EQ(log.values, QList<bool> { false });
    EXPECT_TRUE(PackageWrites::waitBeforeQuitting());
}
