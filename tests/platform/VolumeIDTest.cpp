/*
 * Checks how a device number becomes a lasting volume name: its UUID if one is known, else the
 * network source, else a text such as dev-0-50. The lookups go through a Sources struct of
 * callbacks, so UUIDs, mounts, the clock and file system probes can come from test data. Tests
 * change the variables those callbacks capture between lookups, to see when a VolumeID asks again
 * and when it answers from what it holds. The folder scan and the search for a path's mount point
 * are static functions and are checked on their own.
 */
#include "platform/VolumeID.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/sysmacros.h>

namespace vt {
namespace {

// Laid out like /proc/self/mountinfo: the third field is major:minor, the fifth the mount point,
// and the type and source follow the lone dash. 8:1 is listed twice, at / and at /srv/photos, so a
// device number alone does not settle the mount point.
const QByteArray mounts = R"(1 0 8:1 / / rw,relatime - ext4 /dev/sda1 rw
30 1 0:45 / /mnt/nas rw,relatime - cifs //nas.local/photos rw,vers=3.1.1
31 1 0:46 / /mnt/nfs rw,relatime - nfs4 server:/export/photos rw,vers=4.2
32 1 0:47 / /home/me/remote rw,relatime - fuse.sshfs me@host:/srv/photos rw
33 1 0:50 / /run/user/1000 rw,relatime - tmpfs tmpfs rw
34 1 8:1 /photos /srv/photos rw,relatime - ext4 /dev/sda1 rw
)";

// Both arguments are captured by value, so the callbacks stay valid after the caller's temporaries
// are gone. Members not set here keep their defaults.
VolumeID::Sources fixedSources(VolumeID::DeviceUuids uuids, const QByteArray& table)
{
    VolumeID::Sources sources;
    sources.scanUuids = [uuids] { return uuids; };
    sources.mountTable = [table] { return MountTable::fromText(table); };
    return sources;
}

TEST(VolumeIDTest, UuidThenNetworkSourceThenDeviceNumber)
{
    struct Case {
        unsigned major;
        unsigned minor;
        const char* expected;
    };
    // 8:17 has no line in the mount table and still gets its UUID, so that step does not need a
    // mount. Network names carry the slashes once: the cifs source //nas.local/photos brings its
    // own, while server:/export/photos has none and gets :// put before it.
    const Case cases[] = {
        { 8, 1, "0b6f6c51-3d7e-4d3f-9d0e-6a1cbb1b5f7e" }, { 8, 17, "4A1C-0E2F" },
        { 0, 45, "cifs://nas.local/photos" }, { 0, 46, "nfs4://server:/export/photos" },
        { 0, 47, "fuse.sshfs://me@host:/srv/photos" },
        { 0, 50, "dev-0-50" }, // tmpfs: neither UUID nor network
        { 259, 3, "dev-259-3" }, // not mounted at all
    };
    VolumeID volumes(fixedSources({ { makedev(8, 1), QStringLiteral("0b6f6c51-3d7e-4d3f-9d0e-6a1cbb1b5f7e") },
                                      { makedev(8, 17), QStringLiteral("4A1C-0E2F") } },
        mounts));
    for (const Case& c : cases)
        EXPECT_EQ(volumes.forDevice(makedev(c.major, c.minor)), QString::fromUtf8(c.expected))
            << c.major << ":" << c.minor;
}

TEST(VolumeIDTest, NetworkVolumeKeepsItsIDAcrossRemounts)
{
    QByteArray remounted = mounts;
    // Linux hands network file systems a device number when they are mounted, so the same share
    // can come back as 0:61. Only the number differs between the two tables.
    remounted.replace("0:45", "0:61");
    VolumeID before(fixedSources({}, mounts));
    VolumeID after(fixedSources({}, remounted));
    EXPECT_EQ(before.forDevice(makedev(0, 45)), after.forDevice(makedev(0, 61)));

    QByteArray otherShare = remounted;
    // Now the number stays 0:61 and the share differs, so a name built from the number would
    // wrongly match.
    otherShare.replace("//nas.local/photos", "//nas.local/music");
    VolumeID other(fixedSources({}, otherShare));
    EXPECT_NE(other.forDevice(makedev(0, 61)), before.forDevice(makedev(0, 45)));
}

TEST(VolumeIDTest, MissesRescanAtMostOncePerGap)
{
    VolumeID::DeviceUuids known { { makedev(8, 1), QStringLiteral("UUID-ROOT") } };
    int scans = 0;
    VolumeID::Clock::time_point now {};
    VolumeID::Sources sources;
    // Each scan returns a copy of known as it is at that moment, so a UUID inserted later stays
    // unseen until the next scan. The count shows which lookups caused one.
    sources.scanUuids = [&] {
        ++scans;
        return known;
    };
    sources.mountTable = [] { return MountTable::fromText(mounts); };
    // Time moves only when the test adds to now, which lets the gap be checked to the second
    // without sleeping.
    sources.now = [&] { return now; };
    sources.refreshGap = std::chrono::seconds(5);
    VolumeID volumes(sources);

    EXPECT_EQ(volumes.forDevice(makedev(8, 1)), QStringLiteral("UUID-ROOT"));
    EXPECT_EQ(scans, 1);
    now += std::chrono::seconds(60);
    EXPECT_EQ(volumes.forDevice(makedev(8, 1)), QStringLiteral("UUID-ROOT"));
    EXPECT_EQ(scans, 1); // a hit never rescans

    // A card plugged in long after the last scan is found at once.
    known.insert(makedev(8, 33), QStringLiteral("UUID-CARD"));
    // The last scan was at 0 s and the clock reads 60 s, well past the gap of 5 s, so this miss
    // scans and answers from the new result.
    EXPECT_EQ(volumes.forDevice(makedev(8, 33)), QStringLiteral("UUID-CARD"));
    EXPECT_EQ(scans, 2);

    // Misses right after a scan do not scan again...
    now += std::chrono::seconds(1);
    // At 61 s, one second after the scan at 60 s, a miss has to settle for the device number.
    EXPECT_EQ(volumes.forDevice(makedev(0, 50)), QStringLiteral("dev-0-50"));
    known.insert(makedev(8, 49), QStringLiteral("UUID-DISK"));
    EXPECT_EQ(volumes.forDevice(makedev(8, 49)), QStringLiteral("dev-8-49"));
    now += std::chrono::seconds(3);
    // At 64 s only four seconds have passed, so the UUID already in known still goes unseen.
    EXPECT_EQ(volumes.forDevice(makedev(8, 49)), QStringLiteral("dev-8-49"));
    EXPECT_EQ(scans, 2);
    // ...until the gap has passed.
    now += std::chrono::seconds(1);
    // At 65 s the gap is exactly 5 s, which is enough. The earlier answer dev-8-49 was not kept as
    // final, or the UUID would never replace it.
    EXPECT_EQ(volumes.forDevice(makedev(8, 49)), QStringLiteral("UUID-DISK"));
    EXPECT_EQ(scans, 3);
    // The scan just made starts a new gap, so this miss at the same moment does not add another.
    EXPECT_EQ(volumes.forDevice(makedev(0, 50)), QStringLiteral("dev-0-50"));
    EXPECT_EQ(scans, 3);
}

// Without a link for the reader's device, each card is named by the UUID of
// its own file system, read once per mount: the next card in the same reader,
// on the same device number, is another drive.
TEST(VolumeIDTest, ACardWithoutALinkIsNamedByItsOwnFileSystem)
{
    const QByteArray reader = mounts + "40 1 8:33 / /media/me/Card rw - vfat /dev/sdc1 rw\n";
    QString card = QStringLiteral("4A1C-0E2F");
    int probes = 0;
    bool changed = false;
    // The scan yields no UUIDs, which leaves the card's name to the file system probe.
    VolumeID::Sources sources = fixedSources({}, reader);
    // Reports a change to one call and resets the flag, so each change is told once.
    sources.mountsChanged = [&] { return std::exchange(changed, false); };
    sources.fileSystemUuid = [&](const MountTable::Entry& entry) -> std::optional<QString> {
        // Counted before the mount point is looked at, so a probe of any other mount, a network
        // share included, would show in the count too.
        ++probes;
        if (entry.mountPoint != QLatin1String("/media/me/Card"))
            return std::nullopt;
        return card.isEmpty() ? std::nullopt : std::optional(card);
    };
    VolumeID volumes(sources);
    const dev_t device = makedev(8, 33);

    EXPECT_EQ(volumes.forDevice(device), QStringLiteral("4A1C-0E2F"));
    EXPECT_EQ(volumes.forDevice(device), QStringLiteral("4A1C-0E2F"));
    EXPECT_EQ(probes, 1);
    // Network shares are named by their source, never read.
    EXPECT_EQ(volumes.forDevice(makedev(0, 45)), QStringLiteral("cifs://nas.local/photos"));
    EXPECT_EQ(probes, 1);

    // The card is taken out and another one put in.
    card = QStringLiteral("7B3D-1A00");
    EXPECT_EQ(volumes.forDevice(device), QStringLiteral("4A1C-0E2F")); // nothing told of it yet
    changed = true;
    // The reported change makes the lookup drop the UUID it held and probe again, which takes the
    // count from 1 to 2.
    EXPECT_EQ(volumes.forDevice(device), QStringLiteral("7B3D-1A00"));
    EXPECT_EQ(probes, 2);

    // A file system that tells nothing is named by its device number, which
    // still names it for identities recorded so.
    card.clear();
    changed = true;
    EXPECT_EQ(volumes.forDevice(device), QStringLiteral("dev-8-33"));
    EXPECT_TRUE(volumes.names(QStringLiteral("dev-8-33"), device));
    card = QStringLiteral("7B3D-1A00");
    changed = true;
    // The device now answers to two names: the UUID just read and its device number text.
    EXPECT_TRUE(volumes.names(QStringLiteral("7B3D-1A00"), device));
    EXPECT_TRUE(volumes.names(QStringLiteral("dev-8-33"), device));
    // The former card's UUID must not match, or what was recorded for that card would be taken to
    // be on this one.
    EXPECT_FALSE(volumes.names(QStringLiteral("4A1C-0E2F"), device));
    EXPECT_FALSE(volumes.names(QStringLiteral("dev-8-1"), device));
    EXPECT_TRUE(VolumeID::isDeviceText(QStringLiteral("dev-8-33")));
    EXPECT_FALSE(VolumeID::isDeviceText(QStringLiteral("7B3D-1A00")));
}

TEST(VolumeIDTest, ScansLinksOfAUuidFolder)
{
    test::TempFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("devices"))));
    ASSERT_TRUE(folder.write(QStringLiteral("devices/sda1"), ""));
    ASSERT_TRUE(folder.write(QStringLiteral("devices/sdb1"), ""));
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("by-uuid"))));
    // The link's name is the UUID and its target the device. Targets are relative, so they resolve
    // from by-uuid and not from the working directory.
    const auto link = [&](const char* name, const char* target) {
        ASSERT_TRUE(QFile::link(QStringLiteral("../devices/") + QLatin1String(target),
            folder.file(QStringLiteral("by-uuid/") + QLatin1String(name))));
    };
    link("0b6f6c51-3d7e-4d3f-9d0e-6a1cbb1b5f7e", "sda1");
    link("4A1C-0E2F", "sdb1");
    link("dangling", "gone");
    // Device nodes cannot be made here: the link's target name stands for its device number.
    const auto deviceOf = [](const QString& path) -> std::optional<dev_t> {
        // symLinkTarget() gives an absolute path, so the existence check below does not depend on
        // the working directory.
        const QFileInfo target(QFileInfo(path).symLinkTarget());
        // The dangling link ends here. Having no device number, it is left out of the result, and
        // the other two links are still returned.
        if (!target.exists())
            return std::nullopt;
        if (target.fileName() == QStringLiteral("sda1"))
            return makedev(8, 1);
        if (target.fileName() == QStringLiteral("sdb1"))
            return makedev(8, 17);
        return std::nullopt;
    };
    const VolumeID::DeviceUuids uuids
        = VolumeID::scanUuidFolder(folder.file(QStringLiteral("by-uuid")), deviceOf);
    const VolumeID::DeviceUuids expected { { makedev(8, 1),
                                               QStringLiteral("0b6f6c51-3d7e-4d3f-9d0e-6a1cbb1b5f7e") },
        { makedev(8, 17), QStringLiteral("4A1C-0E2F") } };
    EXPECT_EQ(uuids, expected);

    // Without the stand-in only block devices count: these links lead to plain files.
    EXPECT_TRUE(VolumeID::scanUuidFolder(folder.file(QStringLiteral("by-uuid"))).isEmpty());
    // A folder that does not exist gives an empty result, the same as one without usable links.
    EXPECT_TRUE(VolumeID::scanUuidFolder(folder.file(QStringLiteral("absent"))).isEmpty());
}

TEST(VolumeIDTest, VolumeRootIsTheMountPoint)
{
    const MountTable table = MountTable::fromText(mounts);
    EXPECT_EQ(VolumeID::volumeRoot(QStringLiteral("/mnt/nas/2024/a.jpg"), table), QStringLiteral("/mnt/nas"));
    // Both / and /srv/photos contain this path; the deeper mount point wins.
    EXPECT_EQ(
        VolumeID::volumeRoot(QStringLiteral("/srv/photos/a.jpg"), table), QStringLiteral("/srv/photos"));
    // /mnt/nasa begins with the text /mnt/nas but is not inside it, so matching has to stop at
    // whole path components and falls back to /.
    EXPECT_EQ(VolumeID::volumeRoot(QStringLiteral("/mnt/nasa"), table), QStringLiteral("/"));
    EXPECT_EQ(VolumeID::volumeRoot(QStringLiteral("relative"), table), QString());
    // No table is passed here. The root is its own mount point whatever else is mounted.
    EXPECT_EQ(VolumeID::volumeRoot(QStringLiteral("/")), QStringLiteral("/"));
}

} // namespace
} // namespace vt
