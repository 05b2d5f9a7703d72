#include "filestate/DriveReach.h"
#include "filestate/DriveStatus.h"

#include "support/HungShare.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

namespace vt {
namespace {

// Probes that hang like those on a dead share until the test lets them go;
// each wait passes its limit at once, as on a clock that reached it.
struct HungShare {
    struct Hung final : ReachProbe {
        HungShare& share;
        explicit Hung(HungShare& s)
            : share(s)
        {
        }
        Reply wait(std::chrono::milliseconds limit) override
        {
            share.limits.append(limit);
            return share.letGo ? Reply::answers : Reply::silent;
        }
        bool ended() override { return share.letGo; }
    };

    std::atomic<bool> letGo { false };
    int started = 0;
    QList<std::chrono::milliseconds> limits;

    DriveReach::Probe probe(AbandonedProbes& abandoned)
    {
        DriveReach::Probe p;
        p.start = [this](const QString&, const QString&) {
            ++started;
            return std::make_shared<Hung>(*this);
        };
        p.abandoned = &abandoned;
        return p;
    }
};

TEST(DriveReachTest, AProbeWithoutAReplyIsLeftAtTheLimitAndStuckProbesAreCappedPerDrive)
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

    // At the cap the drive gets no more probes, and other drives are not held back.
    EXPECT_EQ(DriveReach::reply(root, DriveStatus::kProbeLimit, probe), ReachProbe::Reply::silent);
    EXPECT_EQ(share.started, AbandonedProbes::kCapPerDrive);
    EXPECT_TRUE(abandoned.hasRoom(QStringLiteral("/mnt/other")));

    // When the share comes back the stuck probes end and free their places.
    share.letGo = true;
    EXPECT_EQ(abandoned.count(root), 0);
    EXPECT_TRUE(DriveReach::answers(root, DriveStatus::kProbeLimit, probe));
    EXPECT_EQ(abandoned.count(root), 0);
}

TEST(DriveReachTest, RepliesOfTheFileSystemMeanTheDriveAnswers)
{
    using Reply = ReachProbe::Reply;
    struct Case {
        int folderError;
        int nameError;
        Reply reply;
    };
    for (const Case c : { Case { 0, 0, Reply::answers }, { 0, ENOENT, Reply::answers },
             { 0, EACCES, Reply::answers }, { 0, EPERM, Reply::answers }, { EACCES, -1, Reply::answers },
             { 0, EIO, Reply::fails }, { 0, ENOTCONN, Reply::fails }, { 0, ESTALE, Reply::fails },
             { EIO, -1, Reply::fails }, { ENOTCONN, -1, Reply::fails },
             // The folder itself is gone: a share's folder goes with its share.
             { ENOENT, -1, Reply::gone }, { ENOTDIR, -1, Reply::gone } })
        EXPECT_EQ(ReachProbe::replyOf(c.folderError, c.nameError), c.reply)
            << c.folderError << " " << c.nameError;

    // The real probe, in its child process.
    test::TempFolder folder;
    EXPECT_FALSE(ReachProbe::helperPath().isEmpty());
    EXPECT_TRUE(DriveReach::answers(folder.path(), std::chrono::seconds(30)));
    EXPECT_EQ(DriveReach::reply(folder.path() + QStringLiteral("/missing"), std::chrono::seconds(30),
                  DriveReach::Probe::system()),
        Reply::gone);
}

// The children of this process that run the reach helper.
QList<int> reachChildren()
{
    QList<int> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (after.value(1).toInt() == int(::getpid()) && command.readAll().contains("vantorelle-reach"))
            found << pid;
    }
    return found;
}

TEST(DriveReachTest, AProbeStuckOnAHungShareHoldsNothingOfTheProgramAndEndsWhenItAnswers)
{
    test::HungShare share;
    if (!share.skipReason().isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(share.skipReason()));
        GTEST_SKIP() << share.skipReason().toStdString();
    }
    AbandonedProbes abandoned;
    DriveReach::Probe probe = DriveReach::Probe::system();
    probe.abandoned = &abandoned;
    EXPECT_TRUE(DriveReach::answers(share.mountPoint(), std::chrono::seconds(30), probe));

    share.hang();
    EXPECT_EQ(DriveReach::reply(share.mountPoint(), std::chrono::milliseconds(300), probe),
        ReachProbe::Reply::silent);
    EXPECT_EQ(abandoned.count(share.mountPoint()), 1);
    // The stuck child runs the helper and has only its standard three open:
    // no display connection, no lock, no socket of the program's.
    const QList<int> children = reachChildren();
    ASSERT_EQ(children.size(), 1);
    QStringList open
        = QDir(QStringLiteral("/proc/%1/fd").arg(children.first())).entryList(QDir::Files | QDir::System);
    open.sort();
    EXPECT_EQ(open, QStringList({ "0", "1", "2" }));

    // Once the share answers, the child ends and is reaped.
    share.answer();
    EXPECT_TRUE(test::waitUntil([&] { return abandoned.count(share.mountPoint()) == 0; }));
    EXPECT_TRUE(reachChildren().isEmpty());
    EXPECT_TRUE(DriveReach::answers(share.mountPoint(), std::chrono::seconds(30), probe));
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
