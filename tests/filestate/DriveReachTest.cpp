#include "filestate/DriveReach.h"
#include "filestate/DriveStatus.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>

namespace vt {
namespace {

// An lstat that hangs like one on a dead share until the test lets it go.
struct HungShare {
    std::mutex lock;
    std::condition_variable released;
    bool letGo = false;
    std::atomic<int> calls { 0 };
    std::atomic<int> returned { 0 };
    QList<std::chrono::milliseconds> limits;

    DriveReach::Probe probe(AbandonedProbes& abandoned)
    {
        DriveReach::Probe p;
        p.lstat = [this](const QByteArray&) {
            ++calls;
            std::unique_lock guard(lock);
            released.wait(guard, [this] { return letGo; });
            ++returned;
            return ENOENT;
        };
        // The limit passes at once: the fake stands for a clock that reached it.
        p.wait = [this](const std::function<bool()>& ready, std::chrono::milliseconds limit, std::mutex& l,
                     std::condition_variable&) {
            limits.append(limit);
            const std::lock_guard guard(l);
            return ready();
        };
        p.abandoned = &abandoned;
        return p;
    }

    void release()
    {
        {
            const std::lock_guard guard(lock);
            letGo = true;
        }
        released.notify_all();
    }
};

// The real probe on a clock that never reaches the limit: whether a drive
// answers is then up to the answer alone, however busy the machine.
DriveReach::Probe untimed(DriveReach::Probe probe = DriveReach::Probe::system())
{
    probe.wait = [](const std::function<bool()>& ready, std::chrono::milliseconds, std::mutex& lock,
                     std::condition_variable& woken) {
        std::unique_lock guard(lock);
        woken.wait(guard, ready);
        return true;
    };
    return probe;
}

TEST(DriveReachTest, AStalledLstatIsAnsweredAtTheLimitAndHungProbesAreCappedPerDrive)
{
    HungShare share;
    AbandonedProbes abandoned;
    const DriveReach::Probe probe = share.probe(abandoned);
    const QString root = QStringLiteral("/mnt/nas");

    EXPECT_FALSE(DriveReach::answers(root, DriveStatus::kProbeLimit, probe));
    EXPECT_EQ(share.limits.value(0), std::chrono::milliseconds(3000));
    EXPECT_EQ(abandoned.count(root), 1);

    for (int i = 1; i < AbandonedProbes::kCapPerDrive; ++i)
        EXPECT_FALSE(DriveReach::answers(root, DriveStatus::kProbeLimit, probe));
    EXPECT_EQ(abandoned.count(root), AbandonedProbes::kCapPerDrive);
    ASSERT_TRUE(test::waitUntil([&] { return share.calls == AbandonedProbes::kCapPerDrive; }));

    // At the cap the drive gets no more threads, and other drives are not held back.
    EXPECT_FALSE(DriveReach::answers(root, DriveStatus::kProbeLimit, probe));
    EXPECT_TRUE(abandoned.hasRoom(QStringLiteral("/mnt/other")));
    EXPECT_EQ(share.limits.size(), AbandonedProbes::kCapPerDrive);

    // When the share comes back the hung calls return and free their places.
    share.release();
    ASSERT_TRUE(test::waitUntil([&] { return abandoned.count(root) == 0; }));
    EXPECT_TRUE(DriveReach::answers(root, DriveStatus::kProbeLimit, untimed(probe)));
    EXPECT_TRUE(test::waitUntil([&] { return share.returned == share.calls; }));
}

TEST(DriveReachTest, RepliesOfTheFileSystemMeanTheDriveAnswers)
{
    struct Case {
        int error;
        bool answers;
    };
    for (const Case c : { Case { 0, true }, { ENOENT, true }, { EACCES, true }, { EPERM, true },
             { EIO, false }, { ENOTCONN, false }, { ESTALE, false } }) {
        AbandonedProbes abandoned;
        DriveReach::Probe probe = untimed();
        probe.lstat = [c](const QByteArray&) { return c.error; };
        probe.abandoned = &abandoned;
        EXPECT_EQ(DriveReach::answers(QStringLiteral("/mnt/nas"), std::chrono::seconds(3), probe), c.answers)
            << c.error;
    }
    test::TempFolder folder;
    EXPECT_TRUE(DriveReach::answers(folder.path(), std::chrono::seconds(3), untimed()));
    EXPECT_TRUE(
        DriveReach::answers(folder.path() + QStringLiteral("/missing"), std::chrono::seconds(3), untimed()));
}

TEST(DriveReachTest, ADriveNoLongerMountedIsGone)
{
    const MountTable mounts = MountTable::fromText("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                   "42 22 8:33 / /media/u/Stick rw - vfat /dev/sdc1 rw\n");
    EXPECT_EQ(DriveReach::goneDrive(QStringLiteral("/home/u/a.jpg"), true, mounts), std::nullopt);
    EXPECT_EQ(DriveReach::goneDrive(QStringLiteral("/media/u/Stick/a.jpg"), true, mounts), std::nullopt);
    const QString gone = QStringLiteral("/media/u/GoneDriveReachTest/a.jpg");
    EXPECT_EQ(DriveReach::goneDrive(gone, false, mounts), QStringLiteral("GoneDriveReachTest"));
    EXPECT_TRUE(DriveStatus::shared().isKnownUnreachable(gone));
}

} // namespace
} // namespace vt
