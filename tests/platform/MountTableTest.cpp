#include "platform/MountTable.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <future>

namespace vt {
namespace {

constexpr int kCannotMount = 77;

// The child of CurrentTableIsReadAgainOnlyAfterTheMountsChange: a fresh process
// in a mount namespace of its own, which mounts a tmpfs on `folder`. Returns
// the number of the first check that failed, 0 when all held.
int mountChild(const QString& folder)
{
    // The namespace's copies of drive images other tests have mounted would
    // keep their file systems alive after those tests unmount them.
    const MountTable copied = MountTable::current();
    for (const MountTable::Entry& entry : copied.entries())
        if (entry.source.startsWith(QLatin1String("/dev/loop")))
            ::umount2(QFile::encodeName(entry.mountPoint).constData(), MNT_DETACH);
    const MountTable before = MountTable::current();
    const quint64 reads = MountTable::readsSoFar();
    const auto onFolder = [&](const MountTable& table) {
        const auto entry = table.mountFor(folder);
        return entry && entry->mountPoint == folder && entry->fsType == QLatin1String("tmpfs");
    };
    if (onFolder(before))
        return 1;
    // Asked again and again with nothing mounted meanwhile: never read again.
    for (int i = 0; i < 1000; ++i)
        if (MountTable::current().entries().size() != before.entries().size())
            return 2;
    if (MountTable::readsSoFar() != reads)
        return 3;
    // Another thread reads for itself, and the same mounts keep their generation.
    std::promise<bool> otherRead;
    std::promise<void> mounted;
    std::future<bool> otherSees = std::async(std::launch::async, [&, wait = mounted.get_future()] {
        otherRead.set_value(MountTable::current().generation() == before.generation());
        wait.wait();
        return onFolder(MountTable::current());
    });
    if (!otherRead.get_future().get()) {
        mounted.set_value();
        return 9;
    }
    if (::mount("none", QFile::encodeName(folder).constData(), "tmpfs", 0, nullptr) != 0) {
        mounted.set_value();
        return kCannotMount;
    }
    const bool seen = onFolder(MountTable::current());
    // This thread's reading must not hide the change from the other.
    mounted.set_value();
    if (!seen)
        return 4;
    if (!otherSees.get())
        return 8;
    if (MountTable::readsSoFar() != reads + 3 || !onFolder(MountTable::current()))
        return 5;
    if (::umount(QFile::encodeName(folder).constData()) != 0)
        return 6;
    if (onFolder(MountTable::current()))
        return 7;
    return 0;
}

// The child runs before the tests: its process is this executable started again.
[[maybe_unused]] const int childRun = [] {
    if (const char* folder = std::getenv("VT_MOUNT_TABLE_CHILD"))
        std::_Exit(mountChild(QString::fromLocal8Bit(folder)));
    return 0;
}();

const QByteArray fixture = R"(1 0 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw,errors=remount-ro
22 1 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw
30 1 0:45 / /mnt/nas rw,relatime shared:80 - cifs //nas.local/photos rw,vers=3.1.1,addr=192.168.1.10
31 1 0:46 / /mnt/nfs rw,relatime - nfs4 server:/export/photos rw,vers=4.2
32 1 0:47 / /home/me/remote rw,nosuid,nodev,relatime - fuse.sshfs me@host:/srv/photos rw,user_id=1000
33 1 254:1 /photos /srv/photos ro,relatime shared:1 - ext4 /dev/vda1 rw,errors=remount-ro
34 1 8:17 / /media/me/My\040Drive rw,nosuid,nodev - exfat /dev/sdb1 rw,uid=1000
35 1 8:33 / /mnt/a rw,relatime - ext4 /dev/sdc1 ro
37 1 8:65 / /mnt/broken rw - ext4
garbage
x 1 8:1 / /y rw - ext4 /dev/sdf1 rw
38 1 8-65 / /z rw - ext4 /dev/sdf1 rw
39 1 8:65 / /mnt/ab rw,relatime - ext4 /dev/sde1 rw

40 1 0:50 / /odd\011tab\012line\134back rw master:3 propagate_from:2 - tmpfs tmpfs rw
41 1 0:51 / relative rw - tmpfs tmpfs rw
36 1 8:49 / /mnt/a rw,relatime - xfs /dev/sdd1 rw
)";

TEST(MountTableTest, ParsesEveryWellFormedLine)
{
    struct Expected {
        const char* mountPoint;
        int mountID;
        int parentID;
        unsigned major;
        unsigned minor;
        const char* root;
        const char* fsType;
        const char* source;
        bool readOnly;
    };
    const Expected expected[] = {
        { "/", 1, 0, 254, 1, "/", "ext4", "/dev/vda1", false },
        { "/proc", 22, 1, 0, 21, "/", "proc", "proc", false },
        { "/mnt/nas", 30, 1, 0, 45, "/", "cifs", "//nas.local/photos", false },
        { "/mnt/nfs", 31, 1, 0, 46, "/", "nfs4", "server:/export/photos", false },
        { "/home/me/remote", 32, 1, 0, 47, "/", "fuse.sshfs", "me@host:/srv/photos", false },
        { "/srv/photos", 33, 1, 254, 1, "/photos", "ext4", "/dev/vda1", true },
        { "/media/me/My Drive", 34, 1, 8, 17, "/", "exfat", "/dev/sdb1", false },
        { "/mnt/a", 35, 1, 8, 33, "/", "ext4", "/dev/sdc1", true },
        { "/mnt/ab", 39, 1, 8, 65, "/", "ext4", "/dev/sde1", false },
        { "/odd\ttab\nline\\back", 40, 1, 0, 50, "/", "tmpfs", "tmpfs", false },
        { "/mnt/a", 36, 1, 8, 49, "/", "xfs", "/dev/sdd1", false },
    };
    const MountTable table = MountTable::fromText(fixture);
    ASSERT_EQ(table.entries().size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < table.entries().size(); ++i) {
        const MountTable::Entry& e = table.entries()[i];
        const Expected& x = expected[i];
        SCOPED_TRACE(x.mountPoint);
        EXPECT_EQ(e.mountPoint, QString::fromUtf8(x.mountPoint));
        EXPECT_EQ(e.mountID, x.mountID);
        EXPECT_EQ(e.parentID, x.parentID);
        EXPECT_EQ(e.deviceMajor, x.major);
        EXPECT_EQ(e.deviceMinor, x.minor);
        EXPECT_EQ(e.device(), makedev(x.major, x.minor));
        EXPECT_EQ(e.root, QString::fromUtf8(x.root));
        EXPECT_EQ(e.fsType, QString::fromUtf8(x.fsType));
        EXPECT_EQ(e.source, QString::fromUtf8(x.source));
        EXPECT_EQ(e.readOnly, x.readOnly);
    }
    const MountTable::Entry& nas = table.entries()[2];
    EXPECT_EQ(nas.options, QStringLiteral("rw,relatime"));
    EXPECT_EQ(nas.superOptions, QStringLiteral("rw,vers=3.1.1,addr=192.168.1.10"));
}

TEST(MountTableTest, MountForPicksLongestWholeComponentMatch)
{
    struct Case {
        const char* path;
        const char* mountPoint; // nullptr: none
        const char* fsType;
    };
    const Case cases[] = {
        { "/", "/", "ext4" },
        { "/home/me/Pictures/a.jpg", "/", "ext4" },
        { "/mnt/nas", "/mnt/nas", "cifs" },
        { "/mnt/nas/2024/a.jpg", "/mnt/nas", "cifs" },
        { "/mnt/nasty/a.jpg", "/", "ext4" },
        { "/mnt/ab/x.jpg", "/mnt/ab", "ext4" },
        { "/mnt/abc", "/", "ext4" },
        { "/mnt/a/x.jpg", "/mnt/a", "xfs" }, // the later mount shadows the earlier
        { "/media/me/My Drive/DCIM/1.jpg", "/media/me/My Drive", "exfat" },
        { "/media/me/My", "/", "ext4" },
        { "/mnt/nas/../nfs//x.jpg", "/mnt/nfs", "nfs4" },
        { "/home/me/remote/a.jpg", "/home/me/remote", "fuse.sshfs" },
        { "/srv/photos/b.jpg", "/srv/photos", "ext4" },
        { "relative/a.jpg", nullptr, nullptr },
        { "", nullptr, nullptr },
    };
    const MountTable table = MountTable::fromText(fixture);
    for (const Case& c : cases) {
        const auto entry = table.mountFor(QString::fromUtf8(c.path));
        if (!c.mountPoint) {
            EXPECT_FALSE(entry.has_value()) << c.path;
            continue;
        }
        ASSERT_TRUE(entry.has_value()) << c.path;
        EXPECT_EQ(entry->mountPoint, QString::fromUtf8(c.mountPoint)) << c.path;
        EXPECT_EQ(entry->fsType, QString::fromUtf8(c.fsType)) << c.path;
    }
    EXPECT_FALSE(MountTable().mountFor(QStringLiteral("/a")).has_value());
}

TEST(MountTableTest, NetworkFileSystemTypes)
{
    for (const char* type : { "cifs", "smb3", "smbfs", "nfs", "nfs4", "fuse.sshfs", "sshfs", "davfs",
             "fuse.davfs", "fuse.rclone", "fuse.gvfsd-fuse", "fuse.gvfs-fuse-daemon" })
        EXPECT_TRUE(MountTable::isNetworkFileSystem(QString::fromUtf8(type))) << type;
    for (const char* type : { "ext4", "btrfs", "xfs", "tmpfs", "exfat", "vfat", "fuse", "fuseblk", "overlay",
             "CIFS", "nfsd", "fuse.sshfs2", "" })
        EXPECT_FALSE(MountTable::isNetworkFileSystem(QString::fromUtf8(type))) << type;
}

TEST(MountTableTest, DamagedTextNeverYieldsBrokenEntries)
{
    // Every cut of the fixture, and some hostile lines: entries that come out
    // are complete, and nothing crashes.
    QList<QByteArray> texts;
    for (qsizetype cut = 0; cut <= fixture.size(); ++cut)
        texts.append(fixture.left(cut));
    texts.append("1 0 8:1 / /end\\04 rw - ext4 src rw");
    texts.append("1 0 8:1 / /big\\777 rw - ext4 src rw");
    texts.append("1 0 8:1 / /x rw - - - -");
    texts.append("1 0 8:1 / /x rw a b c d e f g h");
    texts.append(QByteArray(5000, ' '));
    texts.append(QByteArray("1 0 8:1 / /nul\0x rw - ext4 src rw", 33));
    texts.append("99999999999999999999 0 8:1 / /x rw - ext4 src rw");
    for (const QByteArray& text : texts) {
        const MountTable table = MountTable::fromText(text);
        for (const MountTable::Entry& e : table.entries()) {
            EXPECT_TRUE(e.mountPoint.startsWith(QLatin1Char('/'))) << text.constData();
            EXPECT_FALSE(e.fsType.isEmpty()) << text.constData();
            EXPECT_FALSE(e.root.isEmpty()) << text.constData();
        }
    }
    // Escapes that are cut short or out of range stay as written.
    const auto cut = MountTable::fromText("1 0 8:1 / /end\\04 rw - ext4 src rw").entries();
    ASSERT_EQ(cut.size(), 1);
    EXPECT_EQ(cut[0].mountPoint, QStringLiteral("/end\\04"));
    const auto big = MountTable::fromText("1 0 8:1 / /big\\777 rw - ext4 src rw").entries();
    ASSERT_EQ(big.size(), 1);
    EXPECT_EQ(big[0].mountPoint, QStringLiteral("/big\\777"));
}

TEST(MountTableTest, CurrentTableHoldsTheRootAndTheTemporaryFolder)
{
    const MountTable table = MountTable::current();
    const auto root = table.mountFor(QStringLiteral("/"));
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->mountPoint, QStringLiteral("/"));

    // The mount found for a folder is the one whose device the folder is on.
    test::TempFolder folder;
    const auto entry = table.mountFor(folder.path());
    ASSERT_TRUE(entry.has_value());
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(folder.path()).constData(), &st), 0);
    EXPECT_EQ(entry->device(), st.st_dev);
}

TEST(MountTableTest, CurrentTableIsReadAgainOnlyAfterTheMountsChange)
{
    test::TempFolder folder;
    const QByteArray variable = "VT_MOUNT_TABLE_CHILD=" + QFile::encodeName(folder.path());
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    environment.push_back(const_cast<char*>(variable.constData()));
    environment.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char* arguments[] = { program, nullptr };

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A mount namespace of its own, whose mounts nobody else sees.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(kCannotMount);
        ::execve(program, arguments, environment.data());
        ::_exit(kCannotMount);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotMount)
        GTEST_SKIP() << "no mount namespace of its own to be had here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed";
}

} // namespace
} // namespace vt
