#include "platform/FolderWalk.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vt {
namespace {

// Lists as the system does, but refuses every folder once told to.
class RefusingReader : public FolderReader {
public:
    bool refusing = false;
    Listing list(int fd) const override { return refusing ? Listing { {}, EACCES } : FolderReader::list(fd); }
};

struct FolderWalkTest : ::testing::Test {
    test::TempFolder folder;
    QString root = folder.file(QStringLiteral("Root"));

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/inner"))); }
    void touch(const QString& relative)
    {
        ASSERT_TRUE(folder.write(QStringLiteral("Root/") + relative, "x"));
    }

    // The names of the folder the walk is in, once it has gone into "inner".
    QStringList namesInside(FolderWalk& walk, const std::optional<FolderWalk::Listed>& listed, int* error)
    {
        while (walk.next() == FolderWalk::Step::entry) {
            if (walk.name() != "inner")
                continue;
            *error = walk.enter(listed);
            break;
        }
        QStringList names;
        if (walk.depth() < 2)
            return names;
        for (const FolderWalk::Name& name : walk.names())
            names.append(QString::fromUtf8(name.bytes));
        names.sort();
        return names;
    }

    std::optional<FolderWalk::Listed> listAhead(const FolderReader& reader = FolderReader::system())
    {
        const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::optional<FolderWalk::Listed> listed = FolderWalk::listAhead(fd, "inner", reader);
        ::close(fd);
        return listed;
    }
};

TEST_F(FolderWalkTest, AListingMadeAheadServesTheFolderItLists)
{
    touch(QStringLiteral("inner/a.jpg"));
    const std::optional<FolderWalk::Listed> listed = listAhead();
    ASSERT_TRUE(listed);
    // Made since: the walk goes by the listing it was given.
    touch(QStringLiteral("inner/b.jpg"));
    FolderWalk walk(root);
    int error = -1;
    EXPECT_EQ(namesInside(walk, listed, &error), QStringList { QStringLiteral("a.jpg") });
    EXPECT_EQ(error, 0);
}

TEST_F(FolderWalkTest, AListingMadeAheadOfAnotherFolderIsNotUsed)
{
    touch(QStringLiteral("inner/a.jpg"));
    const std::optional<FolderWalk::Listed> listed = listAhead();
    ASSERT_TRUE(listed);
    // Another folder under the same name by the time the walk goes in.
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("/inner"), folder.file(QStringLiteral("away"))));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/inner")));
    touch(QStringLiteral("inner/c.jpg"));
    FolderWalk walk(root);
    int error = -1;
    EXPECT_EQ(namesInside(walk, listed, &error), QStringList { QStringLiteral("c.jpg") });
    EXPECT_EQ(error, 0);
}

TEST_F(FolderWalkTest, AListingMadeAheadThatFailedIsToldWhenGoingIn)
{
    touch(QStringLiteral("inner/a.jpg"));
    RefusingReader reader;
    reader.refusing = true;
    const std::optional<FolderWalk::Listed> listed = listAhead(reader);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->listing.error, EACCES);
    FolderWalk walk(root);
    int error = -1;
    EXPECT_TRUE(namesInside(walk, listed, &error).isEmpty());
    EXPECT_EQ(error, EACCES);
    // Nothing to list ahead where there is no folder.
    ASSERT_TRUE(folder.write(QStringLiteral("Root/plain"), "x"));
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_FALSE(FolderWalk::listAhead(fd, "plain", FolderReader::system()));
    EXPECT_FALSE(FolderWalk::listAhead(fd, "missing", FolderReader::system()));
    ::close(fd);
}

} // namespace
} // namespace vt
