#include "fileops/DropJobWatch.h"

#include "library/ImageLibrary.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

// The watcher's checks, one at a time, over jobs the test fills in.
class DropJobWatchTest : public ::testing::Test {
protected:
    ImageLibrary library;
    double uptime = 1000;
    QStringList statuses;
    Subscription statusLog;
    bool sessionOpen = true;

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        library.clock.uptime = [this] { return uptime; };
        statusLog = library.transientStatus.subscribe([this](const std::optional<QString>& text) {
            if (text)
                statuses << *text;
        });
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    std::shared_ptr<DropJob> job(int total)
    {
        auto made = std::make_shared<DropJob>(1, total, 6);
        library.dropJobs.append(made);
        return made;
    }
    bool check(const std::shared_ptr<DropJob>& job)
    {
        return DropJobWatch::check(library, job, [this] { return sessionOpen; });
    }
    static void deliver(DropJob& job, int moved, double at)
    {
        std::lock_guard guard(job.lock);
        job.started = true;
        job.moved += moved;
        job.done += moved;
        job.lastActivity = at;
        job.inFlight = 1;
        if (moved > 0)
            job.kindSeen.insert(DropRule::Operation::move);
    }
};

TEST_F(DropJobWatchTest, ProgressShowsFromTheFirstFileAndGoesBackToTheOlderJob)
{
    const auto older = job(10);
    const auto newer = job(20);
    EXPECT_FALSE(check(newer));
    EXPECT_FALSE(library.dropProgress.get());
    deliver(*newer, 0, uptime);
    EXPECT_FALSE(check(newer));
    EXPECT_FALSE(library.dropProgress.get());
    deliver(*newer, 1, uptime);
    EXPECT_FALSE(check(newer));
    EXPECT_EQ(library.dropProgress.get(), (DropProgress { true, 1, 20 }));

    deliver(*older, 4, uptime);
    {
        std::lock_guard guard(newer->lock);
        newer->done = newer->moved = 20;
        newer->inFlight = 0;
    }
    EXPECT_TRUE(check(newer));
    EXPECT_FALSE(library.dropJobs.contains(newer));
    EXPECT_EQ(library.dropProgress.get(), (DropProgress { true, 4, 10 }));
    EXPECT_FALSE(library.copyMoveStopAlert.get());
}

TEST_F(DropJobWatchTest, AStoppedJobLeavesOneAlertAndTheClashNoticeComesLast)
{
    const auto stopped = job(10);
    deliver(*stopped, 3, uptime);
    {
        std::lock_guard guard(stopped->lock);
        stopped->inFlight = 0;
        stopped->stop = true;
        stopped->originalsKept << QStringLiteral("kept.jpg");
        stopped->clashes.append({ QStringLiteral("a.jpg"), QStringLiteral("Trip") });
        stopped->clashes.append({ QStringLiteral("b.jpg"), QStringLiteral("Other") });
    }
    EXPECT_TRUE(check(stopped));
    EXPECT_EQ(
        library.copyMoveStopAlert.get(), QStringLiteral("3 of 10 files moved. The other 7 were not moved."));
    ASSERT_GE(statuses.size(), 2);
    EXPECT_TRUE(
        statuses.at(statuses.size() - 2).startsWith(QStringLiteral("\u201ckept.jpg\u201d was copied")));
    EXPECT_EQ(statuses.last(),
        QStringLiteral(
            "2 items have names that already exist in the folder \u201cTrip\u201d. They were left where they "
            "are."));

    // Stopped with every file delivered: no alert.
    library.copyMoveStopAlert.set(std::nullopt);
    const auto whole = job(2);
    deliver(*whole, 2, uptime);
    {
        std::lock_guard guard(whole->lock);
        whole->stop = true;
    }
    EXPECT_TRUE(check(whole));
    EXPECT_FALSE(library.copyMoveStopAlert.get());
}

TEST_F(DropJobWatchTest, AJobNeverAskedForEndsWithItsSession)
{
    const auto unasked = job(12);
    EXPECT_FALSE(check(unasked));
    sessionOpen = false;
    EXPECT_TRUE(check(unasked));
    EXPECT_FALSE(library.dropProgress.get());
    EXPECT_FALSE(library.copyMoveStopAlert.get());
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(DropJobWatchTest, MoveWorkShowsAsAMoveUntilItsMakerEndsIt)
{
    library.finishedCount.set(FinishedCount {});
    auto work = std::make_shared<ImageLibrary::MoveWork>(30, QStringLiteral("undo"));
    {
        std::lock_guard guard(work->lock);
        work->done = 5;
    }
    DropJobWatch::showMoveWork(library, work);
    EXPECT_EQ(library.dropProgress.get(), (DropProgress { true, 5, 30 }));
    // A new progress line takes the place of an old finished count.
    EXPECT_FALSE(library.finishedCount.get());
    DropJobWatch::endMoveWork(library, std::make_shared<ImageLibrary::MoveWork>(1, QString()));
    EXPECT_TRUE(library.dropProgress.get());
    DropJobWatch::endMoveWork(library, work);
    EXPECT_FALSE(library.moveWork.get());
    EXPECT_FALSE(library.dropProgress.get());
}

} // namespace
} // namespace vt
