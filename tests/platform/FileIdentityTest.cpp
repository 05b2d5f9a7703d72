#include "platform/FileIdentity.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(FileIdentityTest, SurvivesRenameAndDiffersForACopy)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("a.jpg"), "picture"));
    const auto original = FileIdentity::of(folder.file(QStringLiteral("a.jpg")));
    ASSERT_TRUE(original.has_value());
    EXPECT_FALSE(original->volumeID.isEmpty());

    ASSERT_TRUE(
        QFile::rename(folder.file(QStringLiteral("a.jpg")), folder.file(QStringLiteral("renamed.jpg"))));
    const auto renamed = FileIdentity::of(folder.file(QStringLiteral("renamed.jpg")));
    ASSERT_TRUE(renamed.has_value());
    EXPECT_EQ(*renamed, *original);

    ASSERT_TRUE(
        QFile::copy(folder.file(QStringLiteral("renamed.jpg")), folder.file(QStringLiteral("copy.jpg"))));
    const auto copy = FileIdentity::of(folder.file(QStringLiteral("copy.jpg")));
    ASSERT_TRUE(copy.has_value());
    EXPECT_NE(*copy, *original);
    EXPECT_EQ(copy->volumeID, original->volumeID);
    EXPECT_NE(copy->fileID, original->fileID);
}

TEST(FileIdentityTest, LinkHasItsOwnIdentity)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("a.jpg"), "picture"));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("a.jpg")), folder.file(QStringLiteral("link.jpg"))));
    const auto file = FileIdentity::of(folder.file(QStringLiteral("a.jpg")));
    const auto link = FileIdentity::of(folder.file(QStringLiteral("link.jpg")));
    ASSERT_TRUE(file && link);
    EXPECT_NE(*file, *link);
}

TEST(FileIdentityTest, MissingPathHasNone)
{
    test::TempFolder folder;
    EXPECT_FALSE(FileIdentity::of(folder.file(QStringLiteral("absent"))).has_value());
    EXPECT_FALSE(FileIdentity::of(QString()).has_value());
}

TEST(FileIdentityTest, EqualityNeedsBothParts)
{
    const FileIdentity a { QStringLiteral("UUID-1"), 42 };
    EXPECT_EQ(a, (FileIdentity { QStringLiteral("UUID-1"), 42 }));
    EXPECT_NE(a, (FileIdentity { QStringLiteral("UUID-2"), 42 }));
    EXPECT_NE(a, (FileIdentity { QStringLiteral("UUID-1"), 43 }));
}

} // namespace
} // namespace vt
