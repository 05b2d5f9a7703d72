#include "platform/FileSystemUuid.h"

#include "platform/MountTable.h"
#include "support/DriveImage.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <iostream>

namespace vt {
namespace {

using Kind = test::DriveImage::Kind;

TEST(FileSystemUuidTest, TextsAsBlkidWritesThem)
{
    const unsigned char uuid[16]
        = { 0x0b, 0x6f, 0x6c, 0x51, 0x3d, 0x7e, 0x4d, 0x3f, 0x9d, 0x0e, 0x6a, 0x1c, 0xbb, 0x1b, 0x5f, 0x7e };
    const unsigned char zeros[16] = {};
    EXPECT_EQ(FileSystemUuid::uuidText(uuid, 16), QStringLiteral("0b6f6c51-3d7e-4d3f-9d0e-6a1cbb1b5f7e"));
    // A file system without a UUID shows one of zeros; other lengths are not UUIDs.
    EXPECT_EQ(FileSystemUuid::uuidText(zeros, 16), std::nullopt);
    EXPECT_EQ(FileSystemUuid::uuidText(uuid, 4), std::nullopt);
    EXPECT_EQ(FileSystemUuid::fatSerialText(0x4a1c0e2f), QStringLiteral("4A1C-0E2F"));
    EXPECT_EQ(FileSystemUuid::fatSerialText(0x0000000f), QStringLiteral("0000-000F"));
    EXPECT_EQ(FileSystemUuid::fatSerialText(0), std::nullopt);
}

// Two cards of the same kind, made alike but for their UUID: each image tells
// its own, an image without a file system tells none.
TEST(FileSystemUuidTest, EachImageTellsItsOwnUuid)
{
    test::TempFolder folder;
    const struct {
        const char* name;
        Kind kind;
        const char* made;
        const char* read;
    } cases[] = {
        { "c.img", Kind::ext4, "6f1a2b3c-0000-4000-8000-00000000000c",
            "6f1a2b3c-0000-4000-8000-00000000000c" },
        { "d.img", Kind::ext4, "6f1a2b3c-0000-4000-8000-00000000000d",
            "6f1a2b3c-0000-4000-8000-00000000000d" },
        { "card.img", Kind::vfat, "4A1C0E2F", "4A1C-0E2F" },
    };
    for (const auto& c : cases) {
        const QString image = folder.file(QLatin1String(c.name));
        const QString made = test::DriveImage::make(image, c.kind, QLatin1String(c.made));
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
        EXPECT_EQ(FileSystemUuid::ofDevice(image), QLatin1String(c.read)) << c.name;
    }
    ASSERT_TRUE(folder.write(QStringLiteral("blank.img"), QByteArray(1024 * 1024, '\0')));
    EXPECT_EQ(FileSystemUuid::ofDevice(folder.file(QStringLiteral("blank.img"))), std::nullopt);
    EXPECT_EQ(FileSystemUuid::ofDevice(folder.file(QStringLiteral("absent.img"))), std::nullopt);
}

// A mounted drive is named by its superblock through its device, and by what
// the mounted file system tells where the device cannot be read.
TEST(FileSystemUuidTest, AMountedDriveTellsItsUuid)
{
    test::TempFolder folder;
    const struct {
        Kind kind;
        const char* made;
        const char* read;
        const char* type;
    } cases[] = {
        { Kind::ext4, "6f1a2b3c-0000-4000-8000-0000000000e4", "6f1a2b3c-0000-4000-8000-0000000000e4",
            "ext4" },
        { Kind::vfat, "4A1C0E2F", "4A1C-0E2F", "vfat" },
    };
    int mounted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        if (const QString why = test::DriveImage::cannotMount(c.kind); !why.isEmpty()) {
            std::cout << c.type << " left out: " << why.toStdString() << '\n';
            continue;
        }
        const QString image = folder.file(QLatin1String(c.type) + QStringLiteral(".img"));
        ASSERT_EQ(test::DriveImage::make(image, c.kind, QLatin1String(c.made)).toStdString(), std::string());
        test::DriveImage drive(image);
        ASSERT_TRUE(drive.unavailable().isEmpty()) << drive.unavailable().toStdString();
        ++mounted;
        const QString point = folder.file(QLatin1String(c.type));
        ASSERT_TRUE(QDir().mkpath(point));
        const QString error = drive.mount(point);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const std::optional<MountTable::Entry> entry
            = MountTable::current().mountFor(point + QStringLiteral("/x"));
        ASSERT_TRUE(entry);
        ASSERT_EQ(QDir(entry->mountPoint).canonicalPath(), QDir(point).canonicalPath());
        EXPECT_EQ(FileSystemUuid::ofMount(*entry), QLatin1String(c.read));

        // Asked of the mounted file system alone, as for a user who may not
        // read the device: ext4 gives its UUID on newer systems, else the id
        // made from it, which is still the drive's own.
        const std::optional<QString> told = FileSystemUuid::ofMountedFolder(point, QLatin1String(c.type));
        ASSERT_TRUE(told);
        if (c.kind == Kind::vfat)
            EXPECT_EQ(*told, QLatin1String(c.read));
        else
            EXPECT_TRUE(*told == QLatin1String(c.read) || told->startsWith(QStringLiteral("fsid-")))
                << told->toStdString();
        ASSERT_EQ(drive.unmount().toStdString(), std::string());
    }
    if (mounted == 0)
        GTEST_SKIP() << "no drive image can be mounted here";
}

} // namespace
} // namespace vt
