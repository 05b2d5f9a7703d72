#include "adding/LongWork.h"

#include "catalog/CatalogWork.h"
#include "library/ImageLibrary.h"
#include "platform/Log.h"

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
    auto move = std::make_shared<ImageLibrary::MoveWork>(5, QStringLiteral("Moving"));
    library.embedRuns << embed;
    library.rebuildRuns << rebuild;
    library.moveWork.set(move);
    library.detailsProgress.set(WorkCount { 3, 10 });

    QStringList calls;
    bool everythingStoppedFirst = false;
    AddStopHook hook([&](const QString& from) {
        calls << from;
        everythingStoppedFirst
            = embed->stopRequested() && rebuild->stopRequested() && move->stop && library.stopping.get();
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

} // namespace
} // namespace vt
