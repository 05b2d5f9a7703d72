#include "filestate/DriveRoots.h"

#include "filestate/FileStateCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vt {
namespace {

// A desktop: the start-up disk with its system mounts, a second disk at
// /home, fstab disks at /srv/photos and /data (with a tmpfs inside it), an NFS
// share at /net/share, a CIFS share in the home folder, a bind mount of the
// start-up disk's own folder and a stick under /media.
const QByteArray kDesktop = "22 1 254:2 / / rw,relatime - ext4 /dev/nvme0n1p2 rw\n"
                            "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
                            "24 22 0:22 / /sys rw,nosuid - sysfs sysfs rw\n"
                            "25 24 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                            "26 22 0:5 / /dev rw,nosuid - devtmpfs udev rw\n"
                            "27 22 0:24 / /run rw,nosuid - tmpfs tmpfs rw\n"
                            "28 27 0:40 / /run/user/1000 rw - tmpfs tmpfs rw,uid=1000\n"
                            "29 22 259:1 / /home rw - ext4 /dev/nvme1n1p1 rw\n"
                            "30 22 8:17 / /srv/photos rw - ext4 /dev/sdb1 rw\n"
                            "31 22 8:33 / /data rw - xfs /dev/sdc1 rw\n"
                            "32 31 0:60 / /data/cache rw - tmpfs tmpfs rw\n"
                            "33 22 0:50 / /net/share rw - nfs4 server:/export/photos rw\n"
                            "34 29 0:51 / /home/u/Office rw - cifs //nas/office rw\n"
                            "35 22 254:2 /srv/www /var/www rw - ext4 /dev/nvme0n1p2 rw\n"
                            "36 22 8:49 / /media/u/STICK rw,nosuid - vfat /dev/sdd1 rw\n";

// A container: an overlay root, a file and a folder of the host's disk bound
// in, and another container's overlay below.
const QByteArray kContainer = "500 400 0:120 / / rw - overlay overlay rw,lowerdir=/l,upperdir=/u\n"
                              "501 500 0:121 / /proc rw - proc proc rw\n"
                              "502 500 0:122 / /dev rw - tmpfs tmpfs rw\n"
                              "503 500 254:1 /docker/abc/hosts /etc/hosts rw - ext4 /dev/vda1 rw\n"
                              "504 500 254:1 /home/u/photos /photos rw - ext4 /dev/vda1 rw\n"
                              "505 500 0:123 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n";

// Booted from an initramfs onto btrfs, with /home a subvolume of the same disk.
const QByteArray kSubvolumes = "1 0 0:2 / / rw - rootfs rootfs rw\n"
                               "20 1 0:30 /@ / rw - btrfs /dev/sda2 rw,subvol=/@\n"
                               "21 20 0:31 /@home /home rw - btrfs /dev/sda2 rw,subvol=/@home\n"
                               "22 20 8:17 / /srv/photos rw - ext4 /dev/sdb1 rw\n";

TEST(DriveRootsTest, RootAndNameOfPathsInMountTables)
{
    struct Case {
        const QByteArray* table;
        const char* path;
        std::optional<QString> root;
        QString name; // empty: the start-up disk's name
    };
    const Case cases[] = {
        // Disks mounted outside the mount folders are drives of their own.
        { &kDesktop, "/srv/photos/2024/a.jpg", "/srv/photos", "photos" },
        { &kDesktop, "/srv/photos", "/srv/photos", "photos" },
        { &kDesktop, "/srv/photosX/a.jpg", std::nullopt, {} },
        { &kDesktop, "/srv/other/a.jpg", std::nullopt, {} },
        { &kDesktop, "/data/a.jpg", "/data", "data" },
        { &kDesktop, "//data/./x/../a.jpg", "/data", "data" },
        { &kDesktop, "/home/u/Pictures/a.jpg", "/home", "home" },
        // Shares, wherever they are mounted; the deepest mount decides.
        { &kDesktop, "/net/share/2020/a.jpg", "/net/share", "share" },
        { &kDesktop, "/home/u/Office/doc.pdf", "/home/u/Office", "Office" },
        // Memory and kernel file systems hold no drive, not even inside one.
        { &kDesktop, "/data/cache/a.jpg", std::nullopt, {} },
        { &kDesktop, "/run/user/1000/a.jpg", std::nullopt, {} },
        { &kDesktop, "/proc/1/status", std::nullopt, {} },
        { &kDesktop, "/sys/fs/cgroup/x", std::nullopt, {} },
        // The start-up disk, also where a folder of it is bound elsewhere.
        { &kDesktop, "/usr/share/a.jpg", std::nullopt, {} },
        { &kDesktop, "/var/www/a.jpg", std::nullopt, {} },
        { &kDesktop, "/", std::nullopt, {} },
        { &kDesktop, "srv/photos/a.jpg", std::nullopt, {} },
        // The mount folders, mounted or not.
        { &kDesktop, "/media/u/STICK/DCIM/a.jpg", "/media/u/STICK", "STICK" },
        { &kDesktop, "/media/u/GONE/a.jpg", "/media/u/GONE", "GONE" },
        { &kDesktop, "/run/media/u/Big Disk/a.jpg", "/run/media/u/Big Disk", "Big Disk" },
        { &kDesktop, "/mnt/backup/a.jpg", "/mnt/backup", "backup" },
        { &kDesktop, "/media/u", std::nullopt, {} },
        // In a container the overlay root is the start-up disk; the host's
        // disk bound in is a drive.
        { &kContainer, "/usr/a.jpg", std::nullopt, {} },
        { &kContainer, "/photos/a.jpg", "/photos", "photos" },
        { &kContainer, "/var/lib/docker/overlay2/x/merged/a.jpg", std::nullopt, {} },
        // A subvolume of the start-up disk is that disk; the last root mount counts.
        { &kSubvolumes, "/home/u/a.jpg", std::nullopt, {} },
        { &kSubvolumes, "/srv/photos/a.jpg", "/srv/photos", "photos" },
    };
    const QString startup = FileStateCheck::thisMacDiskName();
    ASSERT_FALSE(startup.isEmpty());
    for (const Case& c : cases) {
        const MountTable table = MountTable::fromText(*c.table);
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(FileStateCheck::volumesRoot(path, table), c.root) << c.path;
        EXPECT_EQ(FileStateCheck::driveName(path, table), c.name.isEmpty() ? startup : c.name) << c.path;
    }
}

// The drive roots of a machine whose mounts the test changes.
struct ChangingMounts {
    MountTable table;
    DriveRoots roots { { [this] { return table; } } };

    explicit ChangingMounts(const QByteArray& first) { mount(first); }
    void mount(const QByteArray& now) { table = MountTable::fromText(now); }
};

const QByteArray kStartupOnly = "22 1 254:2 / / rw - ext4 /dev/nvme0n1p2 rw\n";

TEST(DriveRootsTest, ADriveThatWentAwayKeepsItsRoot)
{
    ChangingMounts machine(kDesktop);
    const QString photo = QStringLiteral("/srv/photos/2024/a.jpg");
    EXPECT_EQ(machine.roots.root(photo), QStringLiteral("/srv/photos"));
    EXPECT_EQ(machine.roots.root(QStringLiteral("/net/share/a.jpg")), QStringLiteral("/net/share"));

    // Unmounted: its files are on a drive that is not connected, not on the start-up disk.
    machine.mount(kStartupOnly);
    EXPECT_EQ(machine.roots.root(photo), QStringLiteral("/srv/photos"));
    EXPECT_EQ(machine.roots.root(QStringLiteral("/net/share/a.jpg")), QStringLiteral("/net/share"));
    EXPECT_EQ(machine.roots.root(QStringLiteral("/srv/other/a.jpg")), std::nullopt);
    EXPECT_EQ(machine.roots.root(QStringLiteral("/usr/a.jpg")), std::nullopt);
    // Points that were never drives are not remembered as such.
    EXPECT_EQ(machine.roots.root(QStringLiteral("/run/user/1000/a.jpg")), std::nullopt);
    EXPECT_EQ(machine.roots.root(QStringLiteral("/var/www/a.jpg")), std::nullopt);

    // An automount point over the gone drive still leads to it.
    machine.mount(kStartupOnly + "40 22 0:70 / /srv/photos rw - autofs systemd-1 rw,fd=50\n");
    EXPECT_EQ(machine.roots.root(photo), QStringLiteral("/srv/photos"));
    // A drive mounted deeper inside the gone one is its own.
    machine.mount(kStartupOnly + "41 22 8:65 / /srv/photos/2024 rw - ext4 /dev/sde1 rw\n");
    EXPECT_EQ(machine.roots.root(photo), QStringLiteral("/srv/photos/2024"));
    EXPECT_EQ(machine.roots.root(QStringLiteral("/srv/photos/2023/b.jpg")), QStringLiteral("/srv/photos"));

    // What was never seen mounted cannot be known.
    ChangingMounts fresh(kStartupOnly);
    EXPECT_EQ(fresh.roots.root(photo), std::nullopt);
    EXPECT_EQ(fresh.roots.root(QStringLiteral("/media/u/GONE/a.jpg")), QStringLiteral("/media/u/GONE"));
}

TEST(DriveRootsTest, TheMountsAreIndexedOncePerChange)
{
    ChangingMounts machine(kDesktop);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(
            machine.roots.root(QStringLiteral("/srv/photos/%1.jpg").arg(i)), QStringLiteral("/srv/photos"));
    EXPECT_EQ(machine.roots.indexings(), 1u);
    // The mount folders need no table at all.
    machine.roots.root(QStringLiteral("/media/u/STICK/a.jpg"));
    EXPECT_EQ(machine.roots.indexings(), 1u);
    machine.mount(kStartupOnly);
    machine.roots.root(QStringLiteral("/data/a.jpg"));
    machine.roots.root(QStringLiteral("/data/b.jpg"));
    EXPECT_EQ(machine.roots.indexings(), 2u);
}

TEST(DriveRootsTest, PathsOfOneFolderAreSearchedOnceTogether)
{
    ChangingMounts machine(kDesktop);
    struct Case {
        const char* path;
        std::optional<QString> root;
        quint64 searches; // folder searches the path adds
    };
    const Case cases[] = {
        { "/srv/photos/2024/a.jpg", QStringLiteral("/srv/photos"), 1 },
        { "/srv/photos/2024/b.jpg", QStringLiteral("/srv/photos"), 0 },
        { "/data/a.jpg", QStringLiteral("/data"), 1 },
        // A mount point of its own in the folder is not given the folder's answer.
        { "/data/cache", std::nullopt, 0 },
        { "/data/b.jpg", QStringLiteral("/data"), 0 },
        { "/srv/photos/2024/c.jpg", QStringLiteral("/srv/photos"), 0 },
        { "/srv/photos/2023/a.jpg", QStringLiteral("/srv/photos"), 1 },
    };
    for (const Case& c : cases) {
        const quint64 before = machine.roots.foldersSearched();
        EXPECT_EQ(machine.roots.root(QString::fromLatin1(c.path)), c.root) << c.path;
        EXPECT_EQ(machine.roots.foldersSearched() - before, c.searches) << c.path;
    }
    const quint64 before = machine.roots.foldersSearched();
    // Folders met in any order.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(machine.roots.root(QStringLiteral("/srv/photos/%1/%2.jpg").arg(2023 + i % 2).arg(i)),
            QStringLiteral("/srv/photos"));
    EXPECT_EQ(machine.roots.foldersSearched() - before, 0u);

    // Other mounts: the folder is searched again.
    machine.mount(kStartupOnly + "41 22 8:65 / /srv/photos/2024 rw - ext4 /dev/sde1 rw\n");
    EXPECT_EQ(
        machine.roots.root(QStringLiteral("/srv/photos/2024/d.jpg")), QStringLiteral("/srv/photos/2024"));
}

TEST(DriveRootsTest, EachThreadSearchesItsOwnCopyUntilTheMountsChange)
{
    ChangingMounts machine(kDesktop);
    constexpr int kAskers = 4;
    // Every asker's answers, wrong ones counted.
    const auto ask = [&](const std::optional<QString>& dataRoot, const std::optional<QString>& usrRoot) {
        std::atomic<int> wrong = 0;
        std::vector<std::thread> askers;
        for (int i = 0; i < kAskers; ++i)
            askers.emplace_back([&, i] {
                for (int k = 0; k < 500; ++k) {
                    if (machine.roots.root(QStringLiteral("/srv/photos/%1/%2.jpg").arg(i).arg(k))
                        != QStringLiteral("/srv/photos"))
                        ++wrong;
                    if (machine.roots.root(QStringLiteral("/data/%1.jpg").arg(k)) != dataRoot)
                        ++wrong;
                    if (machine.roots.root(QStringLiteral("/usr/%1.jpg").arg(k)) != usrRoot)
                        ++wrong;
                }
            });
        for (std::thread& asker : askers)
            asker.join();
        return wrong.load();
    };
    const quint64 before = machine.roots.lockedLookups();
    EXPECT_EQ(ask(QStringLiteral("/data"), std::nullopt), 0);
    EXPECT_LE(machine.roots.lockedLookups() - before, quint64(kAskers));

    // Unmounted, and another drive mounted: each thread reads the new index
    // once, and the drives seen before keep their roots.
    machine.mount(kStartupOnly + "42 22 8:81 / /usr rw - ext4 /dev/sdf1 rw\n");
    const quint64 changed = machine.roots.lockedLookups();
    EXPECT_EQ(ask(QStringLiteral("/data"), QStringLiteral("/usr")), 0);
    EXPECT_GE(machine.roots.lockedLookups() - changed, 1u);
    EXPECT_LE(machine.roots.lockedLookups() - changed, quint64(kAskers));

    // Another object asked on the same thread, with the same mounts, has its own history.
    DriveRoots fresh { { [&machine] { return machine.table; } } };
    EXPECT_EQ(machine.roots.root(QStringLiteral("/srv/photos/a.jpg")), QStringLiteral("/srv/photos"));
    EXPECT_EQ(fresh.root(QStringLiteral("/srv/photos/a.jpg")), std::nullopt);
    EXPECT_EQ(machine.roots.root(QStringLiteral("/srv/photos/a.jpg")), QStringLiteral("/srv/photos"));
}

TEST(DriveRootsTest, TheEntriesOfAFolderShareItsAnswerUnlessOneMayHaveItsOwn)
{
    struct Case {
        const QByteArray* table;
        const char* folder;
        bool shared;
    };
    const Case cases[] = {
        { &kDesktop, "/srv/photos/2024", true },
        { &kDesktop, "/home/u/Pictures", true },
        { &kDesktop, "/usr/share", true },
        { &kDesktop, "/media/u/STICK/DCIM", true },
        { &kDesktop, "/media/u/GONE", true },
        { &kDesktop, "/media", true },
        { &kDesktop, "/run/media/u", false },
        { &kDesktop, "relative/folder", true },
        // A drive, or a memory file system, mounted on an entry.
        { &kDesktop, "/srv", false },
        { &kDesktop, "/data", false },
        { &kDesktop, "/home/u", false },
        { &kDesktop, "//home/./u/", false },
        { &kDesktop, "/", false },
        // Each entry of these is a drive root by the layout alone.
        { &kDesktop, "/mnt", false },
        { &kDesktop, "/media/u", false },
        // A file of the host bound onto an entry.
        { &kContainer, "/etc", false },
        { &kContainer, "/var/lib", true },
    };
    const char* names[] = { "a.jpg", "photos", "cache", "Office", "STICK", "hosts", "backup", "x" };
    for (const Case& c : cases) {
        const QString folder = QString::fromUtf8(c.folder);
        SCOPED_TRACE(c.folder);
        DriveRoots roots { { [&c] { return MountTable::fromText(*c.table); } } };
        const std::optional<DriveRoots::Shared> shared = roots.rootOfEntries(folder);
        ASSERT_EQ(shared.has_value(), c.shared);
        if (!shared)
            continue;
        for (const char* name : names)
            EXPECT_EQ(shared->root, roots.root(folder + QLatin1Char('/') + QLatin1String(name))) << name;
    }

    // A drive that went away still holds its entry.
    ChangingMounts machine(kDesktop);
    EXPECT_EQ(machine.roots.rootOfEntries(QStringLiteral("/srv")), std::nullopt);
    machine.mount(kStartupOnly);
    EXPECT_EQ(machine.roots.rootOfEntries(QStringLiteral("/srv")), std::nullopt);
    EXPECT_EQ(machine.roots.root(QStringLiteral("/srv/photos")), QStringLiteral("/srv/photos"));
}

} // namespace
} // namespace vt
