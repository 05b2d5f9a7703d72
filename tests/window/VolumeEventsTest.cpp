#include "window/VolumeEvents.h"

#include "support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vt {
namespace {

QByteArray line(int id, const char* point)
{
    return QByteArray::number(id) + " 1 8:1 / " + point + " rw,relatime - ext4 /dev/sda1 rw\n";
}

TEST(VolumeEventsTest, MountPointsThatComeAndGoAreTold)
{
    const MountTable before = MountTable::fromText(line(1, "/") + line(2, "/media/me/Old"));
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
    events.rescan();
    EXPECT_EQ(mounted.size(), 1);
}

} // namespace
} // namespace vt
