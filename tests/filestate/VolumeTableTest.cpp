/*
 * Runs VolumeTable and VolumeNames on a fixed mount text, with lambdas standing in for the lookups
 * of ids, labels and reachability. The fixture's lambdas read its members at the moment they are
 * called, so a test changes the answers or the item roots first and builds the table afterwards.
 * The last two tests leave the fixture out and give VolumeNames its own hooks; one of them keeps
 * the background work in a list and runs it by hand, which fixes when a name arrives.
 */
#include "filestate/VolumeTable.h"
#include "filestate/VolumeNames.h"

#include "platform/VolumeID.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>

namespace vt {
namespace {

// A desktop with its system mounts, a USB stick and a card reader under
// /media and /run/media, an NFS and a CIFS share, an sshfs mount in the home
// folder and a share mounted over an earlier mount on the same point.
const QByteArray kMountInfo = "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                              "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
                              "24 22 0:22 / /sys rw,nosuid - sysfs sysfs rw\n"
                              "25 22 0:5 / /dev rw,nosuid - devtmpfs udev rw\n"
                              "26 22 0:24 / /run rw,nosuid - tmpfs tmpfs rw\n"
                              "27 22 8:2 / /home rw - ext4 /dev/sda2 rw\n"
                              "40 26 8:33 / /run/media/u/Card\\040Reader rw - exfat /dev/sdc1 rw\n"
                              "41 22 8:17 / /media/u/STICK rw,nosuid - vfat /dev/sdb1 rw\n"
                              "42 22 0:50 / /mnt/nas rw - nfs4 nas:/export/photos rw\n"
                              "43 22 0:51 / /mnt/share rw - cifs //server/share rw\n"
                              "44 27 0:52 / /home/u/remote rw - fuse.sshfs u@host: rw\n"
                              "45 22 0:53 / /mnt/over rw - ext4 /dev/sdd1 rw\n"
                              "46 45 0:54 / /mnt/over rw - cifs //server/other rw\n";

struct Fixture {
    MountTable mounts = MountTable::fromText(kMountInfo);
    // Keyed by the major:minor pair of the mount text: 8:33 there is makedev(8, 33) here. The
    // shares have no entry, so their ids must come from something else.
    QHash<dev_t, QString> uuids { { makedev(8, 1), "ROOT-UUID" }, { makedev(8, 33), "4A3B-1C2D" },
        { makedev(8, 17), "B00C-1E5" } };
    // Labels carry hexadecimal escapes, \x20 for a space, while the mount text writes the same
    // space in octal as \040. The two forms are decoded separately.
    QHash<dev_t, QString> labels { { makedev(8, 33), "Card\\x20Reader" }, { makedev(8, 17), "HOLIDAYS" } };
    // The probe says yes to this path alone, so the three other shares in itemRoots count as not
    // connected.
    QSet<QString> answering { "/mnt/nas" };
    // The drives that hold the items looked at.
    QSet<QString> itemRoots { "/mnt/nas", "/mnt/share", "/home/u/remote", "/mnt/over" };
    QStringList asked;
    // The lambdas hold this, so the fixture must stay at one address. The members they return are
    // declared above and so are built before ids is.
    VolumeID ids { { [this] { return uuids; }, [this] { return mounts; }, {},
        std::chrono::milliseconds(0) } };

    VolumeTable table()
    {
        return VolumeTable::from(mounts,
            {
                [this](const MountTable::Entry& e) -> std::optional<QString> {
                    return ids.forDevice(e.device());
                },
                [this](const MountTable::Entry& e) {
                    return VolumeNames::read(e.mountPoint, mounts, [this](dev_t d) -> std::optional<QString> {
                        // No label is reported as nullopt, not as empty text; the name then falls
                        // back to the last folder of the mount point, "nas" for /mnt/nas.
                        if (!labels.contains(d))
                            return std::nullopt;
                        return VolumeNames::labelText(labels.value(d));
                    });
                },
                [this](const QString& path) {
                    // Noted before the answer is given, so asked lists the probed paths in order,
                    // whether they answered or not.
                    asked << path;
                    return answering.contains(path);
                },
            },
            itemRoots);
    }
};

TEST(VolumeTableTest, DrivesAndSharesFromTheMountTable)
{
    Fixture fixture;
    const VolumeTable table = fixture.table();
    QStringList paths;
    // The order is that of the mount text. /mnt/over is mounted twice there but is expected once.
    for (const VolumeTable::Volume& v : table.volumes)
        paths << v.path;
    // System mounts are left out; a second disk holds files of its own.
    EXPECT_EQ(paths,
        QStringList({ "/", "/home", "/run/media/u/Card Reader", "/media/u/STICK", "/mnt/nas", "/mnt/share",
            "/home/u/remote", "/mnt/over" }));

    const VolumeTable::Volume* card = table.mount(QStringLiteral("4A3B-1C2D"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->path, "/run/media/u/Card Reader");
    EXPECT_EQ(card->name, "Card Reader");
    EXPECT_EQ(card->fsType, "exfat");
    // The probe would return false for this path, so a true value here does not come from it.
    EXPECT_TRUE(card->reachable);

    const VolumeTable::Volume* stick = table.mount(QStringLiteral("B00C-1E5"));
    ASSERT_TRUE(stick);
    EXPECT_EQ(stick->name, "HOLIDAYS");

    // Device 0:50 has no UUID, so the id is put together from the file system type, "://" and the
    // mount source.
    const VolumeTable::Volume* nas = table.mount(QStringLiteral("nfs4://nas:/export/photos"));
    ASSERT_TRUE(nas);
    EXPECT_EQ(nas->name, "nas");
    EXPECT_TRUE(table.isConnected(QStringLiteral("/mnt/nas")));

    // A share whose drive did not answer is mounted but not connected.
    EXPECT_TRUE(table.isMountPoint(QStringLiteral("/mnt/share")));
    EXPECT_FALSE(table.isConnected(QStringLiteral("/mnt/share")));
    EXPECT_FALSE(table.isConnected(QStringLiteral("/home/u/remote")));
    // The last volume is /mnt/over. Its first mount is ext4 and the later one cifs; the later one
    // covers the first, so its type is the one kept.
    EXPECT_EQ(table.volumes.last().fsType, "cifs");

    EXPECT_FALSE(table.isMountPoint(QStringLiteral("/media/u/STICK/DCIM")));
    // /proc is in the mount text, but system mounts do not enter the table, so it does not count
    // as a mount point here.
    EXPECT_FALSE(table.isMountPoint(QStringLiteral("/proc")));
    EXPECT_EQ(table.mount(QStringLiteral("nothing")), nullptr);
}

TEST(VolumeTableTest, OnlySharesThatHoldItemsAreAsked)
{
    Fixture fixture;
    // With no path answering, a probed share comes out as not connected. A share that still counts
    // as connected was therefore not judged by the probe.
    fixture.answering.clear();
    // The stick holds items too, but it is a local vfat drive, so it must not show up in asked.
    fixture.itemRoots = { "/mnt/nas", "/media/u/STICK" };
    const VolumeTable table = fixture.table();
    // A share the items are not on may hang: it is never touched, and counts as connected.
    EXPECT_EQ(fixture.asked, QStringList({ "/mnt/nas" }));
    EXPECT_FALSE(table.isConnected(QStringLiteral("/mnt/nas")));
    EXPECT_TRUE(table.isConnected(QStringLiteral("/mnt/share")));
    EXPECT_TRUE(table.isConnected(QStringLiteral("/home/u/remote")));
    EXPECT_TRUE(table.isConnected(QStringLiteral("/media/u/STICK")));
}

TEST(VolumeTableTest, DriveNamesFromLabels)
{
    Fixture fixture;
    const auto labelOf = [&](dev_t d) -> std::optional<QString> {
        if (!fixture.labels.contains(d))
            return std::nullopt;
        return VolumeNames::labelText(fixture.labels.value(d));
    };
    EXPECT_EQ(VolumeNames::read(QStringLiteral("/media/u/STICK"), fixture.mounts, labelOf), "HOLIDAYS");
    EXPECT_EQ(VolumeNames::read(QStringLiteral("/mnt/share"), fixture.mounts, labelOf), "share");
    // Nothing is mounted at this path, so there is no name at all; the folder name serves only for
    // a mount that lacks a label.
    EXPECT_EQ(VolumeNames::read(QStringLiteral("/media/u/Gone"), fixture.mounts, labelOf), std::nullopt);
    EXPECT_EQ(VolumeNames::labelText(QStringLiteral("My\\x20Photos\\x2fOld")), "My Photos/Old");
    // The two escapes are the UTF-8 bytes of one letter. They must be joined before decoding;
    // taken one at a time they would give two wrong characters.
    EXPECT_EQ(VolumeNames::labelText(QStringLiteral("Caf\\xc3\\xa9")), QStringLiteral("Caf\u00e9"));
    // ZZ is not a hexadecimal number, so the backslash and what follows stay as they are.
    EXPECT_EQ(VolumeNames::labelText(QStringLiteral("odd\\xZZ")), "odd\\xZZ");
}

TEST(VolumeTableTest, NamesArriveInTheBackgroundWithoutWaiting)
{
    QList<std::function<void()>> queued;
    bool reachable = true;
    int reads = 0;
    std::optional<QString> label = QStringLiteral("HOLIDAYS");
    // The hooks are, in order, the label read, the reachability check, the runner for background
    // work and the name of the start-up disk.
    VolumeNames names({
        [&](const QString&) {
            ++reads;
            return label;
        },
        [&](const QString&) { return reachable; },
        [&](std::function<void()> work) { queued.append(std::move(work)); },
        [] { return QStringLiteral("System"); },
    });
    EXPECT_EQ(names.name(QStringLiteral("/home/u/a.jpg")), "System");
    // The first request answers at once with the folder name and queues a read for the drive. The
    // second file on the same drive finds that read pending and queues no other.
    EXPECT_EQ(names.name(QStringLiteral("/media/u/STICK/a.jpg")), "STICK");
    EXPECT_EQ(names.name(QStringLiteral("/media/u/STICK/b.jpg")), "STICK");
    EXPECT_EQ(queued.size(), 1);
    EXPECT_EQ(names.generation(), 0);
    // The list is emptied before the job runs, so whatever is queued from here on is counted from
    // zero.
    std::exchange(queued, {}).first()();
    EXPECT_EQ(names.name(QStringLiteral("/media/u/STICK/a.jpg")), "HOLIDAYS");
    EXPECT_EQ(names.generation(), 1);

    // A drive that does not answer is not asked; a failed read is asked again.
    reachable = false;
    EXPECT_EQ(names.name(QStringLiteral("/mnt/nas/a.jpg")), "nas");
    EXPECT_TRUE(queued.isEmpty());
    reachable = true;
    // From here the read returns nullopt, which leaves the folder name in place.
    label.reset();
    names.name(QStringLiteral("/mnt/nas/a.jpg"));
    std::exchange(queued, {}).first()();
    EXPECT_EQ(names.name(QStringLiteral("/mnt/nas/a.jpg")), "nas");
    // The call just above queued this new read, since the failed one was not kept as an answer. It
    // is not run, so reads stays at 2: one for the stick and one failed for the share.
    EXPECT_EQ(queued.size(), 1);
    EXPECT_EQ(reads, 2);
}

TEST(VolumeTableTest, TextsNameAStartupDiskWithoutALabel)
{
    QString startup;
    VolumeNames names({
        [](const QString&) { return std::optional<QString>(); },
        [](const QString&) { return false; },
        [](std::function<void()>) {},
        [&] { return startup; },
    });
    // The start-up disk holds "/" whatever else is mounted.
    EXPECT_EQ(names.name(QStringLiteral("/")), QString());
    // name() may be empty for the start-up disk, but a sentence needs words, so nameInText() puts
    // a phrase in its place.
    EXPECT_EQ(names.nameInText(QStringLiteral("/")), QStringLiteral("this computer\u2019s disk"));
    EXPECT_EQ(names.nameInText(QStringLiteral("/media/u/STICK/a.jpg")), "STICK");
    // The hook captures startup by reference, so the new name must show at the next call; the
    // earlier empty answer may not stick.
    startup = QStringLiteral("System");
    EXPECT_EQ(names.nameInText(QStringLiteral("/")), "System");
}

} // namespace
} // namespace vt
