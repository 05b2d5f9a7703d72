#include "platform/FileIdentity.h"

#include "support/ReusedNumber.h"
#include "support/TestSupport.h"

#include <QDir>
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

TEST(FileIdentityTest, EqualityNeedsEveryPart)
{
    const FileIdentity a { QStringLiteral("UUID-1"), 42 };
    EXPECT_EQ(a, (FileIdentity { QStringLiteral("UUID-1"), 42 }));
    EXPECT_NE(a, (FileIdentity { QStringLiteral("UUID-2"), 42 }));
    EXPECT_NE(a, (FileIdentity { QStringLiteral("UUID-1"), 43 }));
    EXPECT_NE(a, (FileIdentity { QStringLiteral("UUID-1"), 42, FileOrigin { FileOrigin::Kind::birth, 5 } }));
}

TEST(FileIdentityTest, TheOriginDecidesWhereBothHaveOneOfAKindElseTheStamps)
{
    const FileOrigin born { FileOrigin::Kind::birth, 1000 };
    const FileOrigin bornLater { FileOrigin::Kind::birth, 2000 };
    const FileOrigin generation { FileOrigin::Kind::generation, 1000 };
    const QString v = QStringLiteral("V");
    struct Case {
        const char* name;
        FileIdentity recorded;
        FileIdentity found;
        bool seenUnchanged;
        bool same;
    };
    const Case cases[] = {
        { "same origin, stamps changed", { v, 7, born }, { v, 7, born }, false, true },
        { "another origin, stamps unchanged", { v, 7, born }, { v, 7, bornLater }, true, false },
        { "origins of two kinds, stamps unchanged", { v, 7, born }, { v, 7, generation }, true, true },
        { "origins of two kinds, stamps changed", { v, 7, born }, { v, 7, generation }, false, false },
        { "recorded without origin, stamps unchanged", { v, 7 }, { v, 7, born }, true, true },
        { "recorded without origin, stamps changed", { v, 7 }, { v, 7, born }, false, false },
        { "found without origin, stamps unchanged", { v, 7, born }, { v, 7 }, true, true },
        { "another number", { v, 7, born }, { v, 8, born }, true, false },
        { "another volume", { v, 7, born }, { QStringLiteral("W"), 7, born }, true, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.recorded.isSameFile(c.found, c.seenUnchanged), c.same) << c.name;
}

// ext4 gives a deleted file's number to the next new file: with birth times the
// birth tells them apart, without them the generation.
class FileIdentityReuseTest : public ::testing::TestWithParam<test::Ext4Folder::Births> { };

TEST_P(FileIdentityReuseTest, ANewFileGivenAFreedNumberIsNotTheFileWhileARenamedOrMovedOneIs)
{
    const test::Ext4Folder folder(GetParam());
    if (!folder.unavailable().isEmpty())
        GTEST_SKIP() << folder.unavailable().toStdString();
    const FileOrigin::Kind kind = GetParam() == test::Ext4Folder::Births::kept ? FileOrigin::Kind::birth
                                                                               : FileOrigin::Kind::generation;
    const auto reused
        = test::reuseNumber(folder.file(QStringLiteral("a.jpg")), folder.file(QStringLiteral("c.jpg")));
    ASSERT_TRUE(reused) << "the number was never given again";
    ASSERT_TRUE(reused->identity.origin);
    EXPECT_EQ(reused->identity.origin->kind, kind);
    const std::optional<FileIdentity> newcomer = FileIdentity::of(reused->newPath);
    ASSERT_TRUE(newcomer);
    ASSERT_EQ(newcomer->volumeID, reused->identity.volumeID);
    ASSERT_EQ(newcomer->fileID, reused->identity.fileID);
    EXPECT_NE(*newcomer, reused->identity);
    // Even a stamp that happened to agree would not make it the same file.
    EXPECT_FALSE(reused->identity.isSameFile(*newcomer, true));
    // An identity stored without its origin falls back on the stamps, which differ.
    const FileIdentity stored { reused->identity.volumeID, reused->identity.fileID };
    EXPECT_FALSE(stored.isSameFile(*newcomer, FileStamp::of(reused->newPath) == reused->stamp));

    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sub")));
    for (const char* to : { "b.jpg", "sub/b.jpg" }) {
        const QString from = folder.file(QStringLiteral("moving.jpg"));
        ASSERT_TRUE(QFile(from).open(QIODevice::WriteOnly));
        const std::optional<FileIdentity> before = FileIdentity::of(from);
        const std::optional<FileStamp> stamp = FileStamp::of(from);
        ASSERT_TRUE(before && before->origin && stamp);
        const QString moved = folder.file(QString::fromUtf8(to));
        ASSERT_TRUE(QFile::rename(from, moved));
        const std::optional<FileIdentity> after = FileIdentity::of(moved);
        ASSERT_TRUE(after);
        EXPECT_EQ(*after, *before) << to;
        EXPECT_TRUE(before->isSameFile(*after, false)) << to;
        const FileIdentity storedBefore { before->volumeID, before->fileID };
        EXPECT_TRUE(storedBefore.isSameFile(*after, FileStamp::of(moved) == stamp)) << to;
        ASSERT_TRUE(QFile::remove(moved));
    }
}

INSTANTIATE_TEST_SUITE_P(Births, FileIdentityReuseTest,
    ::testing::Values(test::Ext4Folder::Births::kept, test::Ext4Folder::Births::notKept),
    [](const auto& info) {
        return std::string(
            info.param == test::Ext4Folder::Births::kept ? "WithBirthTimes" : "WithoutBirthTimes");
    });

} // namespace
} // namespace vt
