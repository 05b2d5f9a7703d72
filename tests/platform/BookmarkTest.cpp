#include "platform/Bookmark.h"

#include "platform/BinaryPlist.h"
#include "platform/PlistValue.h"
#include "support/HungShare.h"
#include "support/ReusedNumber.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::TempFolder;

TEST(BookmarkTest, ResolvesAtItsPath)
{
    TempFolder temp;
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("Photos/2023")));
    const QString folder = temp.file(QStringLiteral("Photos"));
    const QByteArray bookmark = Bookmark::make(folder);
    ASSERT_FALSE(bookmark.isEmpty());
    const auto resolved = Bookmark::resolve(bookmark);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, folder);
    EXPECT_FALSE(resolved->stale);

    const auto contents = Bookmark::read(bookmark);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->path, folder);
    EXPECT_FALSE(contents->volumeID.isEmpty());
    EXPECT_NE(contents->inode, 0u);
}

TEST(BookmarkTest, FollowsARenamedFolderByItsIdentity)
{
    TempFolder temp;
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("Trips/Photos")));
    const QByteArray bookmark = Bookmark::make(temp.file(QStringLiteral("Trips/Photos")));
    ASSERT_TRUE(QDir(temp.path()).rename(QStringLiteral("Trips"), QStringLiteral("Journeys")));
    const auto resolved = Bookmark::resolve(bookmark);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, temp.file(QStringLiteral("Journeys/Photos")));
    EXPECT_TRUE(resolved->stale);
}

// The search by identity asks no share but the recorded drive's: one that
// stopped answering would hold it in the kernel. A folder moved on its drive
// is found; one removed is looked for on every drive, and not found.
TEST(BookmarkTest, TheSearchNeverTouchesAShareThatDoesNotAnswer)
{
    test::HungShare share;
    if (!share.skipReason().isEmpty())
        GTEST_SKIP() << share.skipReason().toStdString();
    TempFolder temp;
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("Trips/Photos")));
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("Gone")));
    const QByteArray moved = Bookmark::make(temp.file(QStringLiteral("Trips/Photos")));
    const QByteArray removed = Bookmark::make(temp.file(QStringLiteral("Gone")));
    ASSERT_TRUE(QDir(temp.path()).rename(QStringLiteral("Trips"), QStringLiteral("Journeys")));
    ASSERT_TRUE(QDir(temp.path()).rmdir(QStringLiteral("Gone")));
    share.hang();

    std::atomic<bool> done = false;
    std::optional<Bookmark::Resolved> found;
    std::optional<Bookmark::Resolved> notFound;
    std::thread search([&] {
        found = Bookmark::resolve(moved);
        notFound = Bookmark::resolve(removed);
        done = true;
    });
    const bool answered = test::waitUntil([&] { return done.load(); }, std::chrono::seconds(30));
    const bool touched = share.heldACall();
    share.answer();
    search.join();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(touched);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, temp.file(QStringLiteral("Journeys/Photos")));
    EXPECT_FALSE(notFound);
}

TEST(BookmarkTest, AMoveToANeighbouringFolderIsFoundWithinASmallBudget)
{
    // The old folder is still there but empty: the search widens from it one
    // folder up at a time instead of spending its budget on the whole drive.
    TempFolder temp;
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("Old/Trips.vantorelle")));
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("New")));
    const QByteArray bookmark = Bookmark::make(temp.file(QStringLiteral("Old/Trips.vantorelle")));
    ASSERT_TRUE(QDir(temp.path())
                    .rename(QStringLiteral("Old/Trips.vantorelle"), QStringLiteral("New/Trips.vantorelle")));
    const auto resolved = Bookmark::resolve(bookmark, 4);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, temp.file(QStringLiteral("New/Trips.vantorelle")));
    EXPECT_TRUE(resolved->stale);
}

TEST(BookmarkTest, AnotherFolderAtThePathIsStale)
{
    TempFolder temp;
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("Photos")));
    const QString folder = temp.file(QStringLiteral("Photos"));
    const QByteArray bookmark = Bookmark::make(folder);
    ASSERT_TRUE(QDir(temp.path()).rename(QStringLiteral("Photos"), QStringLiteral("Old")));
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("Photos")));
    // The original is still on the drive, but the path comes first.
    const auto resolved = Bookmark::resolve(bookmark);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, folder);
    EXPECT_TRUE(resolved->stale);
}

// ext4 gives a deleted file's number to the next new file at once; the origin
// tells them apart where size and modification time agree, and for folders.
TEST(BookmarkTest, ANewFileOrFolderGivenTheNumberIsNotTheBookmarkedOne)
{
    const test::Ext4Folder folder;
    if (!folder.unavailable().isEmpty())
        GTEST_SKIP() << folder.unavailable().toStdString();
    QByteArray mark;
    const QString old = folder.file(QStringLiteral("a.jpg"));
    const auto reused = test::reuseNumber(old, folder.file(QStringLiteral("c.jpg")), false, "same bytes",
        "same bytes", [&] { mark = Bookmark::make(old); });
    ASSERT_TRUE(reused) << "the number was never given again";
    const auto contents = Bookmark::read(mark);
    ASSERT_TRUE(contents && contents->modifiedNanoseconds && contents->origin);
    const struct timespec times[2] = { { 0, UTIME_OMIT },
        { time_t(*contents->modifiedNanoseconds / 1000000000),
            long(*contents->modifiedNanoseconds % 1000000000) } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(reused->newPath).constData(), times, 0), 0);
    EXPECT_FALSE(Bookmark::resolve(mark));

    QByteArray folderMark;
    const QString oldFolder = folder.file(QStringLiteral("Trip"));
    ASSERT_TRUE(test::reuseNumber(oldFolder, folder.file(QStringLiteral("Other")), true, {}, {},
        [&] { folderMark = Bookmark::make(oldFolder); }));
    EXPECT_FALSE(Bookmark::resolve(folderMark));
}

TEST(BookmarkTest, GoneOrNotABookmark)
{
    TempFolder temp;
    ASSERT_TRUE(temp.write(QStringLiteral("a.jpg"), QByteArray("picture")));
    const QByteArray bookmark = Bookmark::make(temp.file(QStringLiteral("a.jpg")));
    ASSERT_TRUE(QFile::remove(temp.file(QStringLiteral("a.jpg"))));
    // A new file may be given the freed inode number; it is not the bookmarked one.
    ASSERT_TRUE(temp.write(QStringLiteral("b.jpg"), QByteArray("another picture")));
    EXPECT_FALSE(Bookmark::resolve(bookmark));

    EXPECT_TRUE(Bookmark::make(temp.file(QStringLiteral("nothing"))).isEmpty());
    EXPECT_FALSE(Bookmark::resolve(QByteArray()));
    EXPECT_FALSE(Bookmark::resolve(QByteArrayLiteral("bplist00 not really")));
    PlistValue::Dictionary noInode;
    noInode.insert(QStringLiteral("path"), temp.path());
    noInode.insert(QStringLiteral("volumeID"), QStringLiteral("x"));
    EXPECT_FALSE(Bookmark::resolve(BinaryPlist::write(PlistValue(noInode))));
}

} // namespace
} // namespace vt
