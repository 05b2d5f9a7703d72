#include "catalog/SaveProgressIndicator.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogWriter.h"
#include "catalog/PackageWrites.h"
#include "library/ImageLibrary.h"
#include "previews/ThumbnailProgress.h"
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
    explicit FlagLog(ThumbnailProgress& progress)
        : subscription(progress.saving.subscribe(
            [this](bool value) { values.append(value); }, Published<bool>::Start::skipCurrentValue))
    {
    }
    QList<bool> values;
    Subscription subscription;
};

void pause(std::chrono::milliseconds time)
{
    test::waitUntil([] { return false; }, time);
}

} // namespace

TEST(SaveProgressIndicator, AShortSaveNeverShowsAndALongOneShowsUntilItEnds)
{
    auto progress = std::make_shared<ThumbnailProgress>();
    FlagLog log(*progress);
    {
        SaveProgressIndicator quick(progress, 80ms);
        pause(20ms);
        quick.finish();
        pause(120ms);
    }
    EXPECT_EQ(log.values, QList<bool> { false });

    log.values.clear();
    SaveProgressIndicator slow(progress, 30ms);
    ASSERT_TRUE(test::waitUntil([&] { return progress->saving.get(); }, 2s));
    slow.finish();
    EXPECT_FALSE(progress->saving.get());
    pause(60ms);
    EXPECT_EQ(log.values, (QList<bool> { true, false }));
}

TEST(SaveProgressIndicator, NothingIsSetOnceTheIndicatorOrTheRecordIsGone)
{
    auto progress = std::make_shared<ThumbnailProgress>();
    FlagLog log(*progress);
    {
        SaveProgressIndicator dropped(progress, 20ms);
    }
    pause(60ms);
    EXPECT_TRUE(log.values.isEmpty());

    auto gone = std::make_shared<ThumbnailProgress>();
    SaveProgressIndicator orphan(gone, 20ms);
    gone.reset();
    pause(60ms);
    orphan.finish(); // no record to tell
}

TEST(SaveProgressIndicator, ACatalogSaveOverASecondShowsAndClearsTheFlag)
{
    test::TempFolder home;
    test::ScopedEnv dataHome("XDG_DATA_HOME", home.path().toUtf8());
    const QUuid id = QUuid::createUuid();
    CatalogData data;
    data.catalogID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    CatalogTile tile;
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
    const auto edit = [&](int rating) {
        auto ratings = catalog.library().editedRatings.get();
        ratings.insert(id, rating);
        catalog.library().editedRatings.set(ratings);
        ASSERT_TRUE(test::waitUntil([&] { return catalog.isDocumentEdited(); }));
    };
    const auto save = [&] {
        std::optional<std::exception_ptr> result;
        catalog.save(*catalog.fileURL(), catalog.fileType(), Document::SaveOperation::save,
            [&result](std::exception_ptr error) { result = error; });
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        return result.value_or(nullptr);
    };

    // A write held for longer than a second.
    edit(4);
    {
        std::atomic<bool> hold { true };
        CatalogWriter::Calls calls;
        calls.reached = [&hold](CatalogWriter::Step step) {
            while (step == CatalogWriter::Step::encoded && hold)
                std::this_thread::yield();
        };
        CatalogWriter::ScopedCalls held(calls);
        std::thread release([&hold] {
            std::this_thread::sleep_for(1500ms);
            hold = false;
        });
        EXPECT_FALSE(save());
        release.join();
    }
    EXPECT_EQ(log.values, (QList<bool> { true, false }));
    EXPECT_FALSE(progress.saving.get());

    // A failed save clears it as well; a quick one never sets it.
    log.values.clear();
    edit(2);
    {
        CatalogWriter::Calls calls;
        calls.write = [](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        CatalogWriter::ScopedCalls full(calls);
        EXPECT_TRUE(save());
    }
    EXPECT_EQ(log.values, QList<bool> { false });
    EXPECT_TRUE(PackageWrites::waitBeforeQuitting());
}
