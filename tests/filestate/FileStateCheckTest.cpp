#include "filestate/FileStateCheck.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(FileStateCheckTest, VolumesRootTable)
{
    struct Case {
        const char* path;
        std::optional<QString> root;
    };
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
    for (const Case& c : cases)
        EXPECT_EQ(FileStateCheck::volumesRoot(QString::fromUtf8(c.path)), c.root) << c.path;
}

TEST(FileStateCheckTest, MountTypeIsThatOfTheExactMountPointLastMountedWins)
{
    const MountTable table = MountTable::fromText("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                  "40 22 0:50 / /mnt/nas rw - ext4 /dev/sdb1 rw\n"
                                                  "41 40 0:51 / /mnt/nas rw - cifs //server/share rw\n"
                                                  "42 22 0:52 / /media/u/Stick rw - vfat /dev/sdc1 rw\n");
    EXPECT_EQ(FileStateCheck::mountTableFSType(QStringLiteral("/mnt/nas"), table), QStringLiteral("cifs"));
    EXPECT_EQ(FileStateCheck::mountTableFSType(QStringLiteral("/mnt/nas/"), table), QStringLiteral("cifs"));
    EXPECT_EQ(
        FileStateCheck::mountTableFSType(QStringLiteral("/media/u/Stick"), table), QStringLiteral("vfat"));
    EXPECT_EQ(FileStateCheck::mountTableFSType(QStringLiteral("/media/u/Stick/sub"), table), std::nullopt);
    EXPECT_EQ(FileStateCheck::mountTableFSType(QStringLiteral("/mnt/other"), table), std::nullopt);
    EXPECT_TRUE(FileStateCheck::isNetworkFileSystem(QStringLiteral("cifs")));
    EXPECT_TRUE(FileStateCheck::isNetworkFileSystem(QStringLiteral("nfs4")));
    EXPECT_FALSE(FileStateCheck::isNetworkFileSystem(QStringLiteral("vfat")));
    EXPECT_FALSE(FileStateCheck::isNetworkFileSystem(QString()));
}

TEST(FileStateCheckTest, StartupDiskHasAName)
{
    EXPECT_FALSE(FileStateCheck::thisMacDiskName().isEmpty());
}

} // namespace
} // namespace vt
