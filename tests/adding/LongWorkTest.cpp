#include "adding/LongWork.h"

#include "catalog/CatalogWork.h"
#include "library/DropJob.h"
#include "library/ImageLibrary.h"
#include "platform/Log.h"
#include "platform/MountTable.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace vt {
namespace {

// Hears the user's stops of add work through the line each one writes.
struct AddStopHook {
    explicit AddStopHook(std::function<void(const QString& from)> hook)
    {
        Log::setDiagnosticSink([hook = std::move(hook)](const QString& line) {
            const QString head = QStringLiteral("VT-ADDWORK stopped by the user (");
            if (line.startsWith(head))
                hook(line.mid(head.size()).section(QLatin1Char(')'), 0, 0));
        });
    }
    ~AddStopHook() { Log::setDiagnosticSink({}); }
};

// Records which library each look at a stop in progress was made for.
struct StoppingPolls {
    void watch(CatalogWork& work, const ImageLibrary& library)
    {
        work.longWork().seams.stoppingPolled = [this, at = &library] { seen << at; };
    }
    qsizetype of(const ImageLibrary* library) const { return seen.count(library); }
    QList<const ImageLibrary*> seen;
};

std::shared_ptr<DropJob> dropJob(int total, int done, int untouched, int inFlight, bool stop, bool started,
    double lastActivity, int queued = 0)
{
    auto job = std::make_shared<DropJob>(1, total, 6);
    job->done = done;
    job->untouched = untouched;
    job->inFlight = inFlight;
    job->stop = stop;
    job->started = started;
    job->lastActivity = lastActivity;
    job->queuedOperations = queued;
    return job;
}

TEST(LongWorkTest, LongJobRunningByEachKindOfWork)
{
    struct Case {
        const char* name;
        std::function<void(ImageLibrary&)> set;
        bool running;
    };
    const QList<Case> cases {
        { "nothing", [](ImageLibrary&) {}, false },
        { "embed",
            [](ImageLibrary& l) {
                l.embedProgress.set(EmbedProgress { 1, 5 });
            },
            true },
        { "embed winding down",
            [](ImageLibrary& l) {
                l.embedProgress.set(EmbedProgress { 5, 5 });
                l.embedEnding.set(EmbedProgress { 5, 5 });
            },
            false },
        { "rebuild",
            [](ImageLibrary& l) {
                l.rebuildProgress.set(EmbedProgress { 0, 2 });
            },
            true },
        { "embed run", [](ImageLibrary& l) { l.embedRuns << std::make_shared<FileWorkRun>(3); }, true },
        { "rebuild run", [](ImageLibrary& l) { l.rebuildRuns << std::make_shared<FileWorkRun>(3); }, true },
        { "drop",
            [](ImageLibrary& l) {
                l.dropProgress.set(DropProgress { true, 0, 4 });
            },
            true },
        { "busy drop job", [](ImageLibrary& l) { l.dropJobs << dropJob(10, 2, 0, 1, false, true, 0); },
            true },
        { "idle drop job", [](ImageLibrary& l) { l.dropJobs << dropJob(10, 10, 0, 0, false, true, 99); },
            false },
        { "move",
            [](ImageLibrary& l) { l.moveWork.set(std::make_shared<ImageLibrary::MoveWork>(3, "Moving")); },
            true },
        { "scan", [](ImageLibrary& l) { l.isScanning.set(true); }, true },
        { "details pass alone",
            [](ImageLibrary& l) {
                l.detailsProgress.set(WorkCount { 1, 9 });
            },
            false },
    };
    for (const Case& c : cases) {
        ImageLibrary library;
        LongWork work(library);
        library.clock.uptime = [] { return 100.0; };
        c.set(library);
        EXPECT_EQ(work.longJobRunning(), c.running) << c.name;
    }
}

TEST(LongWorkTest, DropJobBusy)
{
    struct Case {
        const char* name;
        std::shared_ptr<DropJob> job;
        bool busy;
    };
    const double now = 100;
    const QList<Case> cases {
        { "not started", dropJob(10, 0, 0, 3, false, false, now), false },
        { "all handled", dropJob(10, 7, 3, 0, false, true, now), false },
        { "all handled, one in flight", dropJob(10, 7, 3, 1, false, true, now), false },
        { "file in flight while stopped", dropJob(10, 2, 0, 1, true, true, 0), true },
        { "operations waiting", dropJob(10, 2, 0, 0, true, true, 0, 4), true },
        { "active 4 s ago", dropJob(10, 2, 0, 0, false, true, now - 4), true },
        { "active 6 s ago", dropJob(10, 2, 0, 0, false, true, now - 6), false },
        { "stopped, active just now", dropJob(10, 2, 0, 0, true, true, now), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.job->isBusy(now), c.busy) << c.name;
}

TEST(LongWorkTest, AddWorkRunning)
{
    struct Case {
        const char* name;
        std::function<void(ImageLibrary&)> set;
        bool running;
    };
    const QList<Case> cases {
        { "nothing", [](ImageLibrary&) {}, false },
        { "scan", [](ImageLibrary& l) { l.isScanning.set(true); }, true },
        { "pictures", [](ImageLibrary& l) { l.thumbnailsLoading = true; }, true },
        { "details",
            [](ImageLibrary& l) {
                l.detailsProgress.set(WorkCount { 0, 1 });
            },
            true },
        { "sharpen",
            [](ImageLibrary& l) {
                l.sharpenProgress.set(WorkCount { 0, 1 });
            },
            true },
        { "stage", [](ImageLibrary& l) { l.addStage.set(AddStage::previews); }, true },
        { "embed",
            [](ImageLibrary& l) {
                l.embedProgress.set(EmbedProgress { 0, 1 });
            },
            false },
    };
    for (const Case& c : cases) {
        ImageLibrary library;
        LongWork work(library);
        c.set(library);
        EXPECT_EQ(work.addWorkRunning(), c.running) << c.name;
    }
}

TEST(LongWorkTest, StopSetsEveryFlagBeforeTheAddStop)
{
    ImageLibrary library;
    CatalogWork work(library);
    auto embed = std::make_shared<FileWorkRun>(4);
    auto rebuild = std::make_shared<FileWorkRun>(2);
    auto job = dropJob(20, 1, 0, 1, false, true, 0);
    auto move = std::make_shared<ImageLibrary::MoveWork>(5, QStringLiteral("Moving"));
    library.embedRuns << embed;
    library.rebuildRuns << rebuild;
    library.dropJobs << job;
    library.moveWork.set(move);
    library.detailsProgress.set(WorkCount { 3, 10 });

    QStringList calls;
    bool everythingStoppedFirst = false;
    AddStopHook hook([&](const QString& from) {
        calls << from;
        everythingStoppedFirst = embed->stopRequested() && rebuild->stopRequested() && job->stop && move->stop
            && library.stopping.get();
    });
    work.longWork().stopLongJob(QStringLiteral("menu"));
    EXPECT_EQ(calls, QStringList { "menu" });
    EXPECT_TRUE(everythingStoppedFirst);
    EXPECT_TRUE(library.stopping.get());
}

TEST(LongWorkTest, AddStopOnlyWhenAddWorkRuns)
{
    QStringList calls;
    AddStopHook hook([&](const QString& from) { calls << from; });

    ImageLibrary adding;
    CatalogWork addingWork(adding);
    adding.thumbnailsLoading = true;
    addingWork.longWork().stopLongJob(QStringLiteral("pictures"));
    EXPECT_FALSE(adding.stopping.get()); // add work alone is no long job

    ImageLibrary embedding;
    CatalogWork embeddingWork(embedding);
    auto run = std::make_shared<FileWorkRun>(1);
    embedding.embedRuns << run;
    embeddingWork.longWork().stopLongJob(QStringLiteral("embed"));
    EXPECT_TRUE(run->stopRequested());
    EXPECT_EQ(calls, QStringList { "pictures" });
}

TEST(LongWorkTest, SecondStopWhileStoppingIsIgnoredAndStoppingEnds)
{
    ImageLibrary library;
    CatalogWork work(library);
    int addStops = 0;
    AddStopHook hook([&](const QString&) { ++addStops; });
    auto first = std::make_shared<FileWorkRun>(3);
    library.embedRuns << first;
    library.addStage.set(AddStage::details);
    work.longWork().stopLongJob(QStringLiteral("one"));
    ASSERT_TRUE(library.stopping.get());
    EXPECT_EQ(addStops, 1);

    // A run that joined meanwhile is left alone by the second press.
    auto second = std::make_shared<FileWorkRun>(3);
    library.embedRuns << second;
    work.longWork().stopLongJob(QStringLiteral("two"));
    EXPECT_FALSE(second->stopRequested());
    EXPECT_EQ(addStops, 1);

    // Still running after a few polls: stopping stays on.
    StoppingPolls polls;
    polls.watch(work, library);
    ASSERT_TRUE(test::waitUntil([&] { return polls.of(&library) >= 3; }));
    EXPECT_TRUE(library.stopping.get());
    library.embedRuns.clear();
    EXPECT_TRUE(test::waitUntil([&] { return !library.stopping.get(); }));
}

TEST(LongWorkTest, StopWithoutLongJobLeavesStoppingOff)
{
    ImageLibrary library;
    CatalogWork work(library);
    int addStops = 0;
    AddStopHook hook([&](const QString&) { ++addStops; });
    library.sharpenProgress.set(WorkCount { 0, 3 });
    work.longWork().stopLongJob(QStringLiteral("menu"));
    EXPECT_FALSE(library.stopping.get());
    EXPECT_EQ(addStops, 1);
}

TEST(LongWorkTest, LibraryGoneWhileStoppingEndsTheWatchQuietly)
{
    StoppingPolls polls;
    auto library = std::make_unique<ImageLibrary>();
    auto work = std::make_unique<CatalogWork>(*library);
    polls.watch(*work, *library);
    library->rebuildRuns << std::make_shared<FileWorkRun>(1);
    work->longWork().stopLongJob(QStringLiteral("menu"));
    ASSERT_TRUE(library->stopping.get());
    ASSERT_TRUE(test::waitUntil([&] { return polls.of(library.get()) >= 1; }));

    // A second library, stopping as well, made while the first still exists:
    // its polls tell when the first one's next poll would have been due.
    ImageLibrary other;
    CatalogWork otherWork(other);
    polls.watch(otherWork, other);
    other.rebuildRuns << std::make_shared<FileWorkRun>(1);
    otherWork.longWork().stopLongJob(QStringLiteral("menu"));
    const ImageLibrary* gone = library.get();
    const qsizetype before = polls.of(gone);
    work.reset();
    library.reset();
    ASSERT_TRUE(test::waitUntil([&] { return polls.of(&other) >= 3; }));
    EXPECT_EQ(polls.of(gone), before);
    EXPECT_TRUE(other.stopping.get());
}

ImageLibrary::Items itemsUnder(const QString& folder, int count)
{
    ImageLibrary::Items items;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/p%1.jpg").arg(i);
        items << ImageAsset(QUuid::createUuid(), path, "jpg");
    }
    return items;
}

QList<QUuid> idsOf(const ImageLibrary::Items& items)
{
    QList<QUuid> ids;
    for (const ImageAsset& asset : items)
        ids << asset.id();
    return ids;
}

TEST(LongWorkTest, DropJobOnlyForTwelveItemsOnNetworkDrives)
{
    const MountTable table
        = MountTable::fromText("20 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                               "40 20 0:50 / /mnt/share rw,relatime - cifs //server/photos rw\n"
                               "41 20 8:17 / /media/ann/Card rw,relatime - vfat /dev/sdb1 rw\n");
    struct Case {
        const char* name;
        int onShare;
        int onCard;
        int onStartup;
        bool job;
    };
    const QList<Case> cases {
        { "12 on a share", 12, 0, 0, true },
        { "11 on a share", 11, 0, 0, false },
        { "100 on the startup disk", 0, 0, 100, false },
        { "11 on a share and many elsewhere", 11, 30, 30, false },
        { "20 on a share", 20, 0, 5, true },
    };
    for (const Case& c : cases) {
        ImageLibrary library;
        LongWork work(library);
        const auto share = itemsUnder("/mnt/share/2024", c.onShare);
        const auto card = itemsUnder("/media/ann/Card/DCIM", c.onCard);
        const auto local = itemsUnder("/home/ann/Pictures", c.onStartup);
        library.assets.set(share + card + local);
        QList<QUuid> ids = idsOf(share) + idsOf(card) + idsOf(local);
        ids += ids.mid(0, 3); // the same item twice counts once
        const auto job = work.dropJobIfNeeded(ids, table);
        EXPECT_EQ(bool(job), c.job) << c.name;
        if (job) {
            EXPECT_EQ(job->total, c.onShare + c.onCard + c.onStartup) << c.name;
            EXPECT_EQ(job->atOnce, 6) << c.name;
        }
    }
}

TEST(LongWorkTest, DropJobsAreNumberedOneAfterAnother)
{
    const MountTable table = MountTable::fromText("40 20 0:50 / /mnt/nas rw - nfs4 nas:/photos rw\n");
    ImageLibrary library;
    LongWork work(library);
    const auto items = itemsUnder("/mnt/nas", 12);
    library.assets.set(items);
    const auto first = work.dropJobIfNeeded(idsOf(items), table);
    const auto second = work.dropJobIfNeeded(idsOf(items), table);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->number, first->number + 1);
}

} // namespace
} // namespace vt
