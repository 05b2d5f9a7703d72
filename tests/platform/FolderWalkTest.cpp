/*
 * Exercises a folder walk that is driven step by step: next() moves to an entry, and enter() goes
 * into the folder just reached, optionally with a listing made earlier. The first tests prepare
 * such a listing, change the tree, and then see which names the walk reports. The last one walks a
 * very deep chain under a tight descriptor limit and checks order, depth and descriptors left
 * open.
 */
#include "platform/FolderWalk.h"

#include "support/DeepTree.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace vt {
namespace {

// Lists as the system does, but refuses every folder once told to.
class RefusingReader : public FolderReader {
public:
    // Off by default, so the reader passes through to the real listing until a test sets it.
    bool refusing = false;
    Listing list(int fd) const override { return refusing ? Listing { {}, EACCES } : FolderReader::list(fd); }
};

struct FolderWalkTest : ::testing::Test {
    test::TempFolder folder;
    // Initialised from folder, so it must stay declared after it.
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
            // Stops without another next(), so the walk is still at the start of "inner" when its
            // names are read.
            break;
        }
        QStringList names;
        // The root is depth 1 and "inner" depth 2, so a failed enter() or a missing "inner" ends
        // here with no names.
        if (walk.depth() < 2)
            return names;
        for (const FolderWalk::Name& name : walk.names())
            names.append(QString::fromUtf8(name.bytes));
        // A directory gives its entries in no fixed order.
        names.sort();
        return names;
    }

    std::optional<FolderWalk::Listed> listAhead(const FolderReader& reader = FolderReader::system())
    {
        // The descriptor is closed before the caller uses the listing, so the listing must not
        // depend on it.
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
    // Starts at a value enter() is not expected to give, so the later 0 proves that "inner" was
    // reached.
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
    // The old folder still exists as "away", so its inode number cannot be reused for this new one
    // and the two stay distinguishable.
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

// The descriptors this process holds now.
int openDescriptors()
{
    // Reading the directory takes a descriptor too; the counts before and after both include it.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

TEST(FolderWalkDeep, ComesBackToEveryFolderOfAChainPastWhatPathsNameWithOneDescriptor)
{
    test::TempFolder folder;
    const test::DeepTree tree(folder.path(), 10000, { 10, 500, 2000, 5000, 9999 });
    ASSERT_TRUE(tree.made());
    // Beyond PATH_MAX a single call cannot take the whole path, so the walk has to work relative
    // to open folders.
    ASSERT_GT(QFile::encodeName(tree.photos()[3]).size(), PATH_MAX);

    // Room for a few more descriptors than are open now, far fewer than the levels.
    const int before = openDescriptors();
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit tight = limit;
    // With about 8 spare, holding one descriptor per level would fail long before level 10000.
    // Only the soft limit drops, so it can be raised again.
    tight.rlim_cur = rlim_t(before + 8);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    QStringList files;
    int lost = 0;
    size_t deepest = 0;
    {
        // The inner scope destroys the walk before the descriptors are counted again.
        FolderWalk walk(folder.path());
        for (FolderWalk::Step step = walk.next(); step != FolderWalk::Step::end; step = walk.next()) {
            if (step == FolderWalk::Step::lost) {
                ++lost;
                continue;
            }
            deepest = std::max(deepest, walk.depth());
            if (walk.type() == DT_DIR)
                EXPECT_EQ(walk.enter(), 0) << walk.depth();
            else
                files << QString::fromUtf8(walk.name());
        }
    }
    ::setrlimit(RLIMIT_NOFILE, &limit);

    // Each on the way back up, after the folder beside it.
    QStringList expected;
    // Prepending reverses the list, so the last photo of the tree is expected first.
    for (const QString& photo : tree.photos())
        expected.prepend(photo.sliced(photo.lastIndexOf(QLatin1Char('/')) + 1));
    EXPECT_EQ(files, expected);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(deepest, 10000u);
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
} // namespace vt
