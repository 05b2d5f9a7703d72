/*
 * Checks how a path is tied to a drive and when opening a file is refused, partly on mount tables
 * given as text, so that those answers do not hang on what this machine has mounted, and partly on
 * the machine's own temporary folder and start-up disk. Refusals depend on the calling thread and
 * on two process-wide records, one of files and one of drives, so the test that writes to them
 * takes its entries back before it ends.
 */
#include "filestate/FileStateCheck.h"

#include "filestate/DriveStatus.h"
#include "filestate/UnreachableFiles.h"
#include "support/TestSupport.h"

#include <QUuid>

#include <cerrno>
#include <future>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(FileStateCheckTest, VolumesRootTable)
{
    struct Case {
        const char* path;
        std::optional<QString> root;
    };
    // The root is the cleaned path cut after the drive's name: three parts under /media, four
    // under /run/media, two under /mnt. A path too short to name a drive, such as /media/u, or a
    // relative one has no root. In the third row the doubled slash, the dot and the "a/.." pair go
    // first, which leaves /media/u/Photos/b and so /media/u/Photos.
    const Case cases[] = {
        { "/media/u/Photos/2024/T.vantorelle", QStringLiteral("/media/u/Photos") },
        { "/media/u/Photos", QStringLiteral("/media/u/Photos") },
        { "//media/u/Photos/./a/../b", QStringLiteral("/media/u/Photos") },
        { "/media/u", std::nullopt },
        { "/run/media/u/Big Disk/T", QStringLiteral("/run/media/u/Big Disk") },
        { "/run/media/u", std::nullopt },
        { "/mnt/nas/Catalogs/T.vantorelle", QStringLiteral("/mnt/nas") },
        { "/mnt", std::nullopt },
        { "/home/u/T.vantorelle", std::nullopt },
        { "media/u/Photos/T", std::nullopt },
        { "/run/user/1000/T", std::nullopt },
    };
    // A machine with one disk: the table of this one may have more drives.
    const MountTable oneDisk = MountTable::fromText("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    for (const Case& c : cases)
        EXPECT_EQ(FileStateCheck::volumesRoot(QString::fromUtf8(c.path), oneDisk), c.root) << c.path;
}

TEST(FileStateCheckTest, MountTypeIsThatOfTheExactMountPointLastMountedWins)
{
    // Mount 41 has mount 40 as its parent and shares its mount point, so it covers the ext4 one.
    // The later line must win, as it is what a path there now reaches.
    const MountTable table = MountTable::fromText("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                  "40 22 0:50 / /mnt/nas rw - ext4 /dev/sdb1 rw\n"
                                                  "41 40 0:51 / /mnt/nas rw - cifs //server/share rw\n"
                                                  "42 22 0:52 / /media/u/Stick rw - vfat /dev/sdc1 rw\n");
    EXPECT_EQ(FileStateCheck::mountTableFSType(QStringLiteral("/mnt/nas"), table), QStringLiteral("cifs"));
    EXPECT_EQ(FileStateCheck::mountTableFSType(QStringLiteral("/mnt/nas/"), table), QStringLiteral("cifs"));
    EXPECT_EQ(
        FileStateCheck::mountTableFSType(QStringLiteral("/media/u/Stick"), table), QStringLiteral("vfat"));
    // A folder inside a mount is not a mount point itself: the lookup does not climb to
    // /media/u/Stick and answer vfat.
    EXPECT_EQ(FileStateCheck::mountTableFSType(QStringLiteral("/media/u/Stick/sub"), table), std::nullopt);
    EXPECT_EQ(FileStateCheck::mountTableFSType(QStringLiteral("/mnt/other"), table), std::nullopt);
    EXPECT_TRUE(FileStateCheck::isNetworkFileSystem(QStringLiteral("cifs")));
    EXPECT_TRUE(FileStateCheck::isNetworkFileSystem(QStringLiteral("nfs4")));
    EXPECT_FALSE(FileStateCheck::isNetworkFileSystem(QStringLiteral("vfat")));
    EXPECT_FALSE(FileStateCheck::isNetworkFileSystem(QString()));
}

// Runs work on a thread other than the main one and waits for its answer.
template <typename Work> auto offMainThread(Work work)
{
    // The launch policy matters: the default one may put the work off until get(), which would
    // then run it on the calling thread.
    return std::async(std::launch::async, work).get();
}

TEST(FileStateCheckTest, RefusedOpensSayWhy)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("a.jpg"), "a"));
    const QString here = folder.file(QStringLiteral("a.jpg"));
    const QString gone = folder.file(QStringLiteral("gone.jpg"));
    EXPECT_EQ(FileStateCheck::refusesOpen(here), std::nullopt);
    // The main thread never looks at the drive.
    EXPECT_EQ(FileStateCheck::refusesOpen(gone), std::nullopt);
    EXPECT_EQ(offMainThread([&] { return FileStateCheck::refusesOpen(gone); }), QStringLiteral("not there"));
    EXPECT_EQ(offMainThread([&] { return FileStateCheck::refusesOpen(here); }), std::nullopt);

    const QUuid catalog = QUuid::createUuid();
    // The file exists and was let through above, so the refusal comes from this entry alone, even
    // on the main thread. The empty set under the same catalog id takes it back.
    UnreachableFiles::shared().set({ { here, QStringLiteral("the reason") } }, catalog);
    EXPECT_EQ(FileStateCheck::refusesOpen(here), QStringLiteral("the reason"));
    UnreachableFiles::shared().set({}, catalog);

    DriveStatus::shared().note(QStringLiteral("/media/u/RefusalTestDrive"), false);
    EXPECT_EQ(FileStateCheck::refusesOpen(QStringLiteral("/media/u/RefusalTestDrive/a.jpg")),
        QStringLiteral("Drive not connected: RefusalTestDrive"));
    // The record is shared by the whole process, so the made-up drive is marked as answering again
    // for tests that run later.
    DriveStatus::shared().note(QStringLiteral("/media/u/RefusalTestDrive"), true);
}

TEST(FileStateCheckTest, DiskNamesAndTypes)
{
    const QString path = QStringLiteral("/media/u/NameTestDrive/a.jpg");
    EXPECT_EQ(FileStateCheck::diskName(path), QStringLiteral("NameTestDrive"));
    EXPECT_EQ(offMainThread([&] { return FileStateCheck::diskName(path); }), QStringLiteral("NameTestDrive"));
    EXPECT_EQ(offMainThread([] { return FileStateCheck::diskName(QStringLiteral("/home/u/a.jpg")); }),
        FileStateCheck::thisMacDiskName());

    test::TempFolder folder;
    EXPECT_FALSE(FileStateCheck::fsType(folder.path()).isEmpty());
    EXPECT_EQ(FileStateCheck::fsType(folder.file(QStringLiteral("missing/deeper"))), QString());
    // A missing value becomes -1, so it fails the comparison just as a full disk would.
    EXPECT_GT(FileStateCheck::freeBytes(folder.path()).value_or(-1), 0);
    EXPECT_EQ(FileStateCheck::freeBytes(folder.file(QStringLiteral("missing/deeper"))), std::nullopt);

    // These errors mean that the drive or server did not answer. ENOENT and EACCES below are
    // answers from a working file system and must not count as a lost drive.
    for (const int error :
        { ENOTCONN, ETIMEDOUT, EIO, EHOSTDOWN, EHOSTUNREACH, ENETDOWN, ENETUNREACH, ENXIO, ESTALE })
        EXPECT_TRUE(FileStateCheck::unreachableErrors().contains(error)) << error;
    EXPECT_FALSE(FileStateCheck::unreachableErrors().contains(ENOENT));
    EXPECT_FALSE(FileStateCheck::unreachableErrors().contains(EACCES));
    for (const char* type : { "cifs", "smb3", "nfs", "nfs4", "fuse.sshfs", "davfs", "fuse.gvfsd-fuse", "9p",
             "ceph", "glusterfs", "smbfs", "afpfs", "webdav", "ftp" })
        EXPECT_TRUE(FileStateCheck::networkFileSystems().contains(QString::fromUtf8(type))) << type;
    EXPECT_TRUE(FileStateCheck::stableFileSystems().contains(QStringLiteral("ext4")));
    EXPECT_FALSE(FileStateCheck::stableFileSystems().contains(QStringLiteral("vfat")));
}

TEST(FileStateCheckTest, StartupDiskHasAName)
{
    EXPECT_FALSE(FileStateCheck::thisMacDiskName().isEmpty());
}

} // namespace
} // namespace vt
