/*
 * Drives the cache of drive answers through fake hooks, so that time, mount types, probes and
 * background work move only when a test moves them. An ask stores an answer per drive root, and
 * path lookups read that stored answer. Readers that find it missing or old queue an ask, which
 * takes effect when the test runs the queue. Changed answers arrive as reports, and silent shares
 * leave a delayed retry that the test fires by hand.
 */
#include "filestate/DriveStatus.h"
#include "filestate/DriveReach.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vt {
namespace {

// A cache over a fake clock, mount types and probe.
struct FakeDrives {
    DriveStatus::Clock::time_point now {};
    // A root that is not listed here counts as having no mount. The nfs4 root is probed, the vfat
    // one is not.
    QHash<QString, QString> types { { QStringLiteral("/mnt/nas"), QStringLiteral("nfs4") },
        { QStringLiteral("/media/u/Stick"), QStringLiteral("vfat") } };
    // Read when a probe runs, not when it is queued, so a test can still change it before running
    // the queue.
    bool answers = false;
    int probes = 0;

    QList<std::function<void()>> queued;
    QList<std::function<void()>> delayed;
    QList<std::chrono::milliseconds> delays;
    QList<std::pair<QString, bool>> reports;

    // Background asks wait in a queue until the test runs them.
    DriveStatus make()
    {
        // The hooks are given by position: mount type, probe, clock, background runner, report,
        // wall clock, delayed runner. They capture this object, so it must outlive the status it
        // makes; the tests declare it first for that reason.
        return DriveStatus({
            [this](const QString& root) -> std::optional<QString> {
                if (!types.contains(root))
                    return std::nullopt;
                return types.value(root);
            },
            [this](const QString&) {
                ++probes;
                return answers;
            },
            [this] { return now; },
            [this](std::function<void()> work) { queued.append(std::move(work)); },
            [this](const QString& root, bool answers) {
                // The parameter hides the field of the same name: what is stored is the reported
                // answer, not the one set for the probe.
                reports.append({ root, answers });
            },
            {},
            [this](std::chrono::milliseconds delay, std::function<void()> work) {
                delays.append(delay);
                delayed.append(std::move(work));
            },
        });
    }

    void runQueued()
    {
        // The queue is emptied before its work runs, so an ask queued by that work waits for the
        // next call and does not change the list being walked.
        for (auto& work : std::exchange(queued, {}))
            work();
    }
};

TEST(DriveStatusTest, NetworkRootsAreProbedAndAnswersKeptForThirtySeconds)
{
    FakeDrives drives;
    DriveStatus status = drives.make();
    EXPECT_FALSE(status.isKnownUnreachable(QStringLiteral("/mnt/nas/Trips.vantorelle")));
    // Nothing is stored yet, so this asks the share even without being forced.
    EXPECT_FALSE(status.answerNow(QStringLiteral("/mnt/nas"), false));
    EXPECT_TRUE(status.isKnownUnreachable(QStringLiteral("/mnt/nas/Trips.vantorelle")));
    EXPECT_FALSE(status.isKnownUnreachable(QStringLiteral("/home/u/Trips.vantorelle")));

    drives.answers = true;
    // At 29 s the stored answer still counts: the share would reply now, but false is returned and
    // the probe count stays at 1.
    drives.now += std::chrono::seconds(29);
    EXPECT_FALSE(status.answerNow(QStringLiteral("/mnt/nas"), false));
    EXPECT_EQ(drives.probes, 1);
    // True as the second argument asks again, however fresh the stored answer is.
    EXPECT_TRUE(status.answerNow(QStringLiteral("/mnt/nas"), true));
    EXPECT_EQ(drives.probes, 2);
    EXPECT_FALSE(status.isKnownUnreachable(QStringLiteral("/mnt/nas/Trips.vantorelle")));

    drives.answers = false;
    // The forced answer was stored at 29 s and the clock now reads 59 s: an age of exactly 30 s is
    // already too old, which gives the third probe.
    drives.now += std::chrono::seconds(30);
    EXPECT_FALSE(status.answerNow(QStringLiteral("/mnt/nas"), false));
    EXPECT_EQ(drives.probes, 3);
}

TEST(DriveStatusTest, ADriveThatStopsAnsweringKeepsTheTimeItStopped)
{
    FakeDrives drives;
    QDateTime wall = QDateTime(QDate(2026, 12, 29), QTime(22, 41));
    // Background asks and retries are dropped here, so the notes below decide the state. The wall
    // clock is held by reference and follows each change to the variable.
    DriveStatus status({ {}, [&](const QString&) { return drives.answers; }, [&] { return drives.now; },
        [](std::function<void()>) {}, [](const QString&, bool) {}, [&] { return wall; },
        [](std::chrono::milliseconds, std::function<void()>) {} });
    const QString photo = QStringLiteral("/mnt/nas/a.jpg");
    EXPECT_EQ(status.notAnsweringSince(photo), std::nullopt);
    status.note(QStringLiteral("/mnt/nas"), false);
    EXPECT_EQ(status.notAnsweringSince(photo), wall);
    // Asked again later, it still does not answer since the first time.
    const QDateTime first = wall;
    wall = wall.addSecs(90);
    status.note(QStringLiteral("/mnt/nas"), false);
    // An I/O error on a file counts as silence of its drive too, but must not move the start from
    // 22:41 to 22:42:30.
    status.noteError(photo, EIO);
    EXPECT_EQ(status.notAnsweringSince(photo), first);
    // Once it answered, a new silence starts a new time.
    status.note(QStringLiteral("/mnt/nas"), true);
    EXPECT_EQ(status.notAnsweringSince(photo), std::nullopt);
    wall = wall.addSecs(60);
    status.note(QStringLiteral("/mnt/nas"), false);
    EXPECT_EQ(status.notAnsweringSince(photo), wall);
    EXPECT_EQ(status.notAnsweringSince(QStringLiteral("/home/u/a.jpg")), std::nullopt);
}

TEST(DriveStatusTest, AShareThatDoesNotAnswerIsAskedAgainUntilItDoes)
{
    FakeDrives drives;
    DriveStatus status = drives.make();
    EXPECT_FALSE(status.answerNow(QStringLiteral("/mnt/nas"), true));
    // One retry at a time, however often it is found silent meanwhile.
    status.noteError(QStringLiteral("/mnt/nas/a.jpg"), EIO);
    ASSERT_EQ(drives.delayed.size(), 1);
    EXPECT_EQ(drives.delays.first(), DriveStatus::kRetryInterval);

    // Still silent: asked again, and another retry follows.
    std::exchange(drives.delayed, {}).first()();
    // The retry itself only queues an ask; the probe happens here, and its negative answer sets up
    // the next retry.
    drives.runQueued();
    EXPECT_EQ(drives.probes, 2);
    ASSERT_EQ(drives.delayed.size(), 1);

    // Back: the change is told without anyone touching its files, and the retries end.
    drives.answers = true;
    std::exchange(drives.delayed, {}).first()();
    drives.runQueued();
    EXPECT_EQ(drives.probes, 3);
    EXPECT_EQ(drives.reports.last(), std::make_pair(QStringLiteral("/mnt/nas"), true));
    EXPECT_TRUE(drives.delayed.isEmpty());

    // A drive that is no share is told by its mount, not asked again.
    status.note(QStringLiteral("/media/u/Stick"), false);
    EXPECT_TRUE(drives.delayed.isEmpty());
}

TEST(DriveStatusTest, OtherDrivesAnswerWithoutProbe)
{
    FakeDrives drives;
    DriveStatus status = drives.make();
    EXPECT_TRUE(status.answerNow(QStringLiteral("/media/u/Stick"), true));
    // With no mount type found, the root is taken as answering and is not probed either.
    EXPECT_TRUE(status.answerNow(QStringLiteral("/mnt/unmounted"), true));
    EXPECT_EQ(drives.probes, 0);
}

TEST(DriveStatusTest, ReadersNeverWaitAndOneBackgroundAskRunsPerRoot)
{
    FakeDrives drives;
    DriveStatus status = drives.make();
    const QString file = QStringLiteral("/mnt/nas/2024/a.jpg");
    EXPECT_TRUE(status.isReachable(QStringLiteral("/home/u/a.jpg")));
    EXPECT_TRUE(drives.queued.isEmpty());

    // Until a first answer is stored, a drive counts as reachable. The first read queues an ask
    // and the second finds it pending, so one entry is left.
    EXPECT_TRUE(status.isReachable(file));
    EXPECT_TRUE(status.isReachable(file));
    EXPECT_EQ(drives.queued.size(), 1);
    EXPECT_EQ(drives.probes, 0);
    drives.runQueued();
    EXPECT_EQ(drives.probes, 1);
    EXPECT_FALSE(status.isReachable(file));
    EXPECT_TRUE(status.isKnownUnreachable(file));
    // The first answer is told, even a negative one.
    ASSERT_EQ(drives.reports.size(), 1);
    EXPECT_EQ(drives.reports[0], std::make_pair(QStringLiteral("/mnt/nas"), false));

    // Old answers are served while a new ask runs.
    drives.answers = true;
    // At 30 s the answer is old: the next read still returns false, but queues an ask for a new
    // one.
    drives.now += std::chrono::seconds(30);
    EXPECT_FALSE(status.isReachable(file));
    EXPECT_FALSE(status.isReachable(file));
    EXPECT_EQ(drives.queued.size(), 1);
    drives.runQueued();
    EXPECT_TRUE(status.isReachable(file));
    // Two reports for two answers, false and then true; reads of the stored value add none.
    EXPECT_EQ(drives.reports.size(), 2);
}

TEST(DriveStatusTest, CheckNowAgesTheAnswerButKeepsItUntilTheAskStoresAnother)
{
    FakeDrives drives;
    DriveStatus status = drives.make();
    EXPECT_FALSE(status.answerNow(QStringLiteral("/mnt/nas"), true));
    // The clock has not moved, so without this call the stored answer would still be fresh and no
    // ask would be queued.
    status.checkNow(QStringLiteral("/mnt/nas"));
    EXPECT_EQ(drives.queued.size(), 1);
    // The old answer is still served, and this read adds no second ask to the pending one.
    EXPECT_FALSE(status.isReachable(QStringLiteral("/mnt/nas/a.jpg")));
    EXPECT_EQ(drives.queued.size(), 1);
    drives.answers = true;
    drives.runQueued();
    EXPECT_TRUE(status.isReachable(QStringLiteral("/mnt/nas/a.jpg")));
}

TEST(DriveStatusTest, NotedErrorsAndAnswers)
{
    FakeDrives drives;
    DriveStatus status = drives.make();
    const QString file = QStringLiteral("/media/u/Stick/a.jpg");
    // A missing file says nothing about its drive, so neither the state nor the reports change.
    status.noteError(file, ENOENT);
    EXPECT_FALSE(status.isKnownUnreachable(file));
    EXPECT_TRUE(drives.reports.isEmpty());
    // Even a connection error is ignored for a path that lies on no drive root.
    status.noteError(QStringLiteral("/home/u/a.jpg"), ENOTCONN);
    EXPECT_TRUE(drives.reports.isEmpty());

    // This first answer is the first report, which makes the lost connection below the second.
    EXPECT_TRUE(status.answerNow(QStringLiteral("/media/u/Stick"), true));
    status.noteError(file, ENOTCONN);
    EXPECT_TRUE(status.isKnownUnreachable(file));
    ASSERT_EQ(drives.reports.size(), 2);
    EXPECT_EQ(drives.reports[1], std::make_pair(QStringLiteral("/media/u/Stick"), false));
    // Noting the same state again is no change and is not reported.
    status.note(QStringLiteral("/media/u/Stick"), false);
    EXPECT_EQ(drives.reports.size(), 2);

    // A local drive noted as not answering answers again at the next ask, without a probe.
    drives.now += std::chrono::seconds(30);
    // This read returns the old false and queues the ask. Running it finds a vfat mount, stores
    // true without a probe and makes the third report.
    EXPECT_FALSE(status.isReachable(file));
    drives.runQueued();
    EXPECT_TRUE(status.isReachable(file));
    EXPECT_EQ(drives.probes, 0);
    EXPECT_EQ(drives.reports.size(), 3);
}

} // namespace
} // namespace vt
