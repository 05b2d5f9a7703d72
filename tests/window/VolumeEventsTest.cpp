/*
 * Feeds mount tables written as text to the comparison and to the rescans, and checks which mount
 * points are announced as come or gone. The object under test reads its table from a file in a
 * temporary folder, so a test changes the file, asks for a rescan and counts the signals with
 * spies. Shares inside a gvfs mount are folders there, made and removed on disk.
 */
#include "window/VolumeEvents.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Builds one line in the format of /proc/self/mountinfo. With id 2 and /mnt/Card it gives "2 1 8:1
// / /mnt/Card rw,relatime - ext4 /dev/sda1 rw", so two lines differ only in id and mount point.
QByteArray line(int id, const char* point)
{
    return QByteArray::number(id) + " 1 8:1 / " + point + " rw,relatime - ext4 /dev/sda1 rw\n";
}

TEST(VolumeEventsTest, MountPointsThatComeAndGoAreTold)
{
    const MountTable before = MountTable::fromText(line(1, "/") + line(2, "/media/me/Old"));
    // The new point is mounted twice, under ids 3 and 4, yet it must be told once: the point
    // counts, not the line. The root is in both tables and is not told.
    const MountTable after
        = MountTable::fromText(line(1, "/") + line(3, "/media/me/New") + line(4, "/media/me/New"));
    const VolumeEvents::Change change = VolumeEvents::compare(before, after);
    ASSERT_EQ(change.mounted.size(), 1);
    EXPECT_EQ(change.mounted.first().mountPoint, QStringLiteral("/media/me/New"));
    ASSERT_EQ(change.unmounted.size(), 1);
    EXPECT_EQ(change.unmounted.first().mountPoint, QStringLiteral("/media/me/Old"));
    EXPECT_TRUE(VolumeEvents::compare(after, after).mounted.isEmpty());
}

TEST(VolumeEventsTest, ARescanAnnouncesWhatChangedInTheTable)
{
    test::TempFolder folder;
    // The table has to exist before the object is made, since it is what the first rescan is
    // compared with. The card is therefore told as gone, but not as mounted.
    ASSERT_TRUE(folder.write(QStringLiteral("mountinfo"), line(1, "/") + line(2, "/mnt/Card")));
    VolumeEvents events(folder.file(QStringLiteral("mountinfo")));
    QSignalSpy mounted(&events, &VolumeEvents::mounted);
    QSignalSpy unmounted(&events, &VolumeEvents::unmounted);
    ASSERT_TRUE(folder.write(QStringLiteral("mountinfo"), line(1, "/") + line(3, "/mnt/Disk")));
    events.rescan();
    ASSERT_EQ(mounted.size(), 1);
    EXPECT_EQ(mounted.first().at(0).toString(), QStringLiteral("/mnt/Disk"));
    EXPECT_EQ(mounted.first().at(1).toString(), QStringLiteral("Disk"));
    ASSERT_EQ(unmounted.size(), 1);
    EXPECT_EQ(unmounted.first().at(0).toString(), QStringLiteral("/mnt/Card"));
    // The file is unchanged and the last scan has become the new starting point, so the disk is
    // not told again.
    events.rescan();
    EXPECT_EQ(mounted.size(), 1);
}

TEST(VolumeEventsTest, SharesThatComeAndGoInTheGvfsMountAreTold)
{
    test::TempFolder folder;
    const QString gvfs = folder.file(QStringLiteral("gvfs"));
    const QString photos = gvfs + QStringLiteral("/smb-share:server=127.0.0.1,share=photos");
    const QString music = gvfs + QStringLiteral("/smb-share:server=nas,share=music");
    ASSERT_TRUE(QDir().mkpath(photos));
    // A folder whose name does not have the form of a share; the loop at the end checks that it
    // was not announced.
    ASSERT_TRUE(QDir().mkpath(gvfs + QStringLiteral("/not a share")));
    const QByteArray gvfsLine = "9 1 0:51 / " + QFile::encodeName(gvfs)
        + " rw,nosuid,nodev,relatime - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=0,group_id=0\n";
    ASSERT_TRUE(folder.write(QStringLiteral("mountinfo"), line(1, "/")));
    VolumeEvents events(folder.file(QStringLiteral("mountinfo")));
    QSignalSpy mounted(&events, &VolumeEvents::mounted);
    QSignalSpy unmounted(&events, &VolumeEvents::unmounted);
    // Joins the path and the display name of each announcement, so that one string comparison
    // checks both.
    const auto told = [](const QSignalSpy& spy) {
        QStringList points;
        for (const QList<QVariant>& call : spy)
            points << call.at(0).toString() + QStringLiteral(" | ") + call.at(1).toString();
        return points;
    };

    // The gvfs mount appears with a share already in it.
    ASSERT_TRUE(folder.write(QStringLiteral("mountinfo"), line(1, "/") + gvfsLine));
    events.rescan();
    const QString photosTold = photos + QStringLiteral(" | photos on 127.0.0.1");
    ASSERT_TRUE(test::waitUntil([&] { return told(mounted).contains(photosTold); }));

    // gvfs unmounts one share and mounts another while its FUSE mount stays.
    ASSERT_TRUE(QDir(photos).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(music));
    // The table in the file is the same as before, so only a look into the gvfs folder can find
    // this change.
    events.rescanShares();
    const QString musicTold = music + QStringLiteral(" | music on nas");
    ASSERT_TRUE(test::waitUntil([&] { return !unmounted.isEmpty() && told(mounted).contains(musicTold); }));
    EXPECT_EQ(told(unmounted), QStringList { photosTold });
    EXPECT_EQ(mounted.size(), 3); // the FUSE mount, then each share once
    for (const QList<QVariant>& call : mounted)
        EXPECT_FALSE(call.at(0).toString().endsWith(QStringLiteral("not a share")));
}

} // namespace
} // namespace vt
