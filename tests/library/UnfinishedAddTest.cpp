/*
 * Checks the record of an add that was interrupted: which of its sources are still to do, what is
 * kept of it after a save, how two records merge and where the sources are found again. A source's
 * done flag is optional, and both absent and false mean pending. The total is optional too, and is
 * emptied once it may no longer be right.
 */
#include "library/UnfinishedAdd.h"
#include "library/UnfinishedAddFixtures.h"
#include "platform/Bookmark.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Source = UnfinishedAdd::Source;

using test::folder;
using test::record;

TEST(UnfinishedAddTest, PendingAndAfterSaveLeaveDoneRootsOut)
{
    const UnfinishedAdd allDone = record({ folder("/a", true), folder("/b", true) });
    EXPECT_TRUE(allDone.pending().isEmpty());
    EXPECT_TRUE(allDone.resolved().isEmpty());
    EXPECT_FALSE(allDone.afterSave());

    // A stored false is pending like an absent value.
    const UnfinishedAdd mixed = record({ folder("/a", true), folder("/b", false), folder("/c") });
    ASSERT_EQ(mixed.pending().size(), 2);
    EXPECT_EQ(mixed.pending()[0].path, "/b");
    ASSERT_TRUE(mixed.afterSave());
    EXPECT_EQ(mixed.afterSave()->sources.size(), 2);
    // The total is carried over unchanged, though one source fewer is left.
    EXPECT_EQ(mixed.afterSave()->total, 40);
}

TEST(UnfinishedAddTest, MarkDoneAlwaysMakesTheTotalStale)
{
    // Even an empty set or an unknown path empties the total, while the source itself stays
    // pending.
    for (const QSet<QString>& paths : { QSet<QString> {}, QSet<QString> { "/nowhere" } }) {
        UnfinishedAdd one = record({ folder("/a") });
        one.markDone(paths);
        EXPECT_FALSE(one.sources[0].done.value_or(false));
        EXPECT_FALSE(one.total);
    }
    UnfinishedAdd one = record({ folder("/a"), folder("/b") });
    one.markDone({ "/b" });
    EXPECT_EQ(one.pending().size(), 1);
    EXPECT_EQ(one.sources[1].done, true);
}

TEST(UnfinishedAddTest, MergeReopensKnownRootsInPlaceAndAppendsNewOnes)
{
    // /a is done here but comes again in the other record, so it must be reopened at index 0,
    // while /c is added at the end. Where both know a source, this record's bookmark and folder
    // flag win.
    UnfinishedAdd mine = record({ folder("/a", true), folder("/b") });
    mine.sources[0].bookmark = QByteArray("mine");
    UnfinishedAdd other = record({ folder("/c"), folder("/a") });
    other.sources[1].bookmark = QByteArray("theirs");
    other.sources[1].isFolder = false;
    mine.merge(other);
    ASSERT_EQ(mine.sources.size(), 3);
    EXPECT_EQ(mine.sources[0].path, "/a");
    // Tests that the optional is empty, so a stored false would fail here too.
    EXPECT_FALSE(mine.sources[0].done);
    EXPECT_EQ(mine.sources[0].bookmark, QByteArray("mine"));
    EXPECT_TRUE(mine.sources[0].isFolder);
    EXPECT_EQ(mine.sources[2].path, "/c");
    EXPECT_FALSE(mine.total);

    // A root without a bookmark takes the other run's.
    UnfinishedAdd bare = record({ folder("/a") });
    bare.merge(other);
    EXPECT_EQ(bare.sources[0].bookmark, QByteArray("theirs"));
}

TEST(UnfinishedAddTest, ResolvedFallsBackToTheRecordedPath)
{
    test::TempFolder temp;
    QDir(temp.path()).mkpath("moved");
    QDir(temp.path()).mkpath("kept");
    const QString before = temp.file("before");
    QDir(temp.path()).mkpath("before");
    // The bookmark has to be made while the folder still has its old name. After the rename
    // nothing is left at the recorded path, so only the bookmark can lead to "after".
    const QByteArray bookmark = Bookmark::make(before);
    ASSERT_FALSE(bookmark.isEmpty());
    ASSERT_TRUE(QDir(temp.path()).rename("before", "after"));

    UnfinishedAdd one = record({
        Source { before, bookmark, true, std::nullopt }, // found by its bookmark after the rename
        Source { temp.file("kept"), QByteArray("not a bookmark"), false, std::nullopt },
        Source { temp.file("gone"), std::nullopt, true, std::nullopt },
        Source { temp.file("moved"), std::nullopt, true, true }, // done: not asked
    });
    const QList<UnfinishedAdd::Found> found = one.resolved();
    // Three of four: the done source is skipped, but the one that is gone keeps its entry, with an
    // empty path. The results follow the order of the sources.
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].path, temp.file("after"));
    EXPECT_TRUE(found[0].isFolder);
    EXPECT_EQ(found[1].path, temp.file("kept"));
    EXPECT_FALSE(found[1].isFolder); // from the record
    EXPECT_FALSE(found[2].path);
}

} // namespace
} // namespace vt
