#include "filestate/GvfsShares.h"

#include "filestate/DriveReach.h"
#include "filestate/DriveRoots.h"
#include "filestate/FileStateCheck.h"
#include "filestate/VolumeNames.h"
#include "filestate/VolumeTable.h"
#include "platform/FileIdentity.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vt {
namespace {

const QString kPhotos = QStringLiteral("smb-share:server=127.0.0.1,share=photos");

TEST(GvfsSharesTest, SharesAreNamedAsTheDesktopNamesThem)
{
    struct Case {
        const char* folder;
        std::optional<QString> name;
    };
    for (const Case& c :
        { Case { "smb-share:server=127.0.0.1,share=photos", QStringLiteral("photos on 127.0.0.1") },
            { "smb-share:domain=WORK,server=nas.local,share=Family%20Photos,user=ann",
                QStringLiteral("Family Photos on nas.local") },
            { "smb-share:server=nas,share=a%2Cb", QStringLiteral("a,b on nas") },
            { "afp-volume:host=mac.local,volume=Pictures", QStringLiteral("Pictures on mac.local") },
            { "sftp:host=example.org,user=ann", QStringLiteral("example.org") },
            { "smb-server:server=nas", QStringLiteral("nas") },
            // Not a share's folder name.
            { "photos", std::nullopt }, { "smb-share:share=photos", std::nullopt },
            { "smb-share:server", std::nullopt } })
        EXPECT_EQ(GvfsShares::displayName(QString::fromUtf8(c.folder)), c.name) << c.folder;
    // Only a folder of the gvfs mount is named so.
    EXPECT_EQ(GvfsShares::driveName(QStringLiteral("/run/user/1000/gvfs/") + kPhotos), "photos on 127.0.0.1");
    EXPECT_EQ(GvfsShares::driveName(QStringLiteral("/mnt/") + kPhotos), kPhotos);
}

TEST(GvfsSharesTest, EachShareOfTheGvfsMountIsADriveOfItsOwn)
{
    const QString gvfs = QStringLiteral("/home/u/.cache/gvfs");
    const MountTable mounts = MountTable::fromText("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                   "60 22 0:53 / /home/u/.cache/gvfs rw,nosuid,nodev - "
                                                   "fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000\n");
    DriveRoots roots({ [&] { return mounts; } });
    const QString share = gvfs + u'/' + kPhotos;
    EXPECT_EQ(roots.root(share + QStringLiteral("/2026/a.jpg")), share);
    EXPECT_EQ(roots.root(share + QStringLiteral("/b.jpg")), share);
    EXPECT_EQ(roots.root(share), share);
    const QString other = gvfs + QStringLiteral("/sftp:host=example.org");
    EXPECT_EQ(roots.root(other + QStringLiteral("/c.jpg")), other);
    // The folder of the shares holds a drive per entry.
    EXPECT_FALSE(roots.rootOfEntries(gvfs).has_value());
    ASSERT_TRUE(roots.rootOfEntries(share + QStringLiteral("/2026")).has_value());
    EXPECT_EQ(roots.rootOfEntries(share + QStringLiteral("/2026"))->root, share);
    // Where the desktop mounts them, by the layout alone, mounted or not.
    EXPECT_EQ(DriveRoots::rootIn(
                  QStringLiteral("/run/user/1000/gvfs/") + kPhotos + QStringLiteral("/a.jpg"), MountTable()),
        QStringLiteral("/run/user/1000/gvfs/") + kPhotos);
    EXPECT_EQ(DriveRoots::rootIn(QStringLiteral("/run/user/u/gvfs/x/a.jpg"), MountTable()), std::nullopt);

    // The share's folder has the type of the gvfs mount, and its name.
    EXPECT_EQ(FileStateCheck::mountTableFSType(share, mounts), QStringLiteral("fuse.gvfsd-fuse"));
    EXPECT_EQ(FileStateCheck::mountTableFSType(share + QStringLiteral("/2026"), mounts), std::nullopt);
    EXPECT_EQ(VolumeNames::read(share, mounts, {}), QStringLiteral("photos on 127.0.0.1"));

    // In the drive table, a share that holds items is a volume, mounted while its folder answers.
    QStringList asked;
    bool answers = true;
    const VolumeTable::Sources sources { {}, {}, [&](const QString& path) {
                                            asked << path;
                                            return answers;
                                        } };
    VolumeTable table = VolumeTable::from(mounts, sources, { share });
    EXPECT_TRUE(table.isMountPoint(share));
    EXPECT_TRUE(table.isConnected(share));
    EXPECT_FALSE(table.isMountPoint(other));
    EXPECT_EQ(asked, QStringList { share });
    ASSERT_EQ(table.volumes.size(), 3);
    EXPECT_EQ(table.volumes.last().name, QStringLiteral("photos on 127.0.0.1"));
    answers = false;
    table = VolumeTable::from(mounts, sources, { share });
    EXPECT_TRUE(table.isMountPoint(share));
    EXPECT_FALSE(table.isConnected(share));
    // The gvfs mount itself is never asked.
    EXPECT_TRUE(table.isConnected(gvfs));
}

// A made-up gvfs tree where the desktop puts it, of a user id no one has.
struct GvfsTree {
    QString base = QStringLiteral("/run/user/%1/gvfs").arg(3999000000u + quint32(::getpid() % 100000));
    QString share = base + u'/' + kPhotos;
    bool made = QDir().mkpath(share);

    ~GvfsTree() { QDir(base.section(u'/', 0, -2)).removeRecursively(); }

    // The mount table with the gvfs mount over the tree's device.
    MountTable mounts() const
    {
        struct stat info { };
        ::stat(QFile::encodeName(base).constData(), &info);
        return MountTable::fromText(QStringLiteral("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                   "60 22 %1:%2 / %3 rw,nosuid,nodev - fuse.gvfsd-fuse "
                                                   "gvfsd-fuse rw\n")
                                        .arg(major(info.st_dev))
                                        .arg(minor(info.st_dev))
                                        .arg(base)
                                        .toUtf8());
    }
};

TEST(GvfsSharesTest, AShareUnmountedCleanlyIsOfflineNotItsFilesMissing)
{
    GvfsTree tree;
    if (!tree.made)
        GTEST_SKIP() << "no made-up gvfs tree could be made under /run/user";
    const QString path = tree.share + QStringLiteral("/a.jpg");
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    // Every share of the gvfs mount is on its one FUSE device, whose volume text
    // its files' identities carry.
    const QString gvfsVolume = QStringLiteral("fuse.gvfsd-fuse://gvfsd-fuse");
    std::optional<FileIdentity> identity = FileIdentity::of(path);
    ASSERT_TRUE(identity);
    identity->volumeID = gvfsVolume;
    FileStateCheck::Disk disk = FileStateCheck::Disk::system();
    disk.volumeUUID = [&](const QString& file) -> std::optional<QString> {
        return QFileInfo::exists(file) ? std::optional(gvfsVolume) : std::nullopt;
    };
    const MountTable mounts = tree.mounts();
    // The real probe, in its child process.
    const VolumeTable::Sources sources { [&](const MountTable::Entry& entry) -> std::optional<QString> {
                                            return GvfsShares::isSharesType(entry.fsType)
                                                ? std::optional(gvfsVolume)
                                                : std::nullopt;
                                        },
        {}, [](const QString& root) { return DriveReach::answers(root, std::chrono::seconds(30)); } };
    const auto classify = [&] {
        return FileStateCheck::classify(
            path, identity, VolumeTable::from(mounts, sources, { tree.share }), true, {}, std::nullopt, disk);
    };
    EXPECT_EQ(classify().kind, FileState::Kind::present);

    // The share's folder goes with the share; the gvfs mount stays.
    const QString away = tree.base + QStringLiteral("/../away");
    ASSERT_TRUE(QDir().rename(tree.share, away));
    const FileState gone = classify();
    EXPECT_EQ(gone.kind, FileState::Kind::offline);
    EXPECT_EQ(gone.payload, QStringLiteral("photos on 127.0.0.1"));

    // Back when its folder returns.
    ASSERT_TRUE(QDir().rename(away, tree.share));
    EXPECT_EQ(classify().kind, FileState::Kind::present);
}

} // namespace
} // namespace vt
