/*
 * Takes an AddRecordKeeper through the runs, saves, relocations and restores that change the
 * record of an unfinished add. The record is published as library.unfinishedAdd and mirrored
 * through AddRecordStore under the library's id, and the tests read both. addRunStarted returns
 * the run's own record, which addRunFinished takes back to mark that run's roots done;
 * addRecordSaved then drops the done roots it is given. Bookmarks and totals can arrive after the
 * call that asks for them, so the tests wait for these.
 */
#include "adding/AddRecordKeeper.h"
#include "adding/AddRecordStore.h"
#include "library/ImageLibrary.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Source = UnfinishedAdd::Source;

ImageAsset item(const QString& path)
{
    return ImageAsset(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
}

// Each test has a fresh id, so that its mirror file cannot meet that of another test. Time stands
// still until a test assigns to now.
struct AddRecordKeeperTest : ::testing::Test {
    test::TempFolder temp;
    ImageLibrary library;
    AddRecordKeeper records { library };
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

    AddRecordKeeperTest()
    {
        // Both functions read the fields at each call, so a later change of now takes effect.
        library.addRecordID = [this] { return std::optional<QString>(id); };
        library.clock.now = [this] { return now; };
    }
    // Clears away the mirror file a test may have left; with no file there is nothing to do.
    ~AddRecordKeeperTest() override { AddRecordStore::remove(id); }

    // Writes files of four bytes each, the start of a JPEG. They are no complete pictures, which
    // is enough because these tests only have them counted.
    QString folder(const QString& name, int photos = 0)
    {
        QDir(temp.path()).mkpath(name);
        for (int i = 0; i < photos; ++i)
            temp.write(name + QStringLiteral("/p%1.jpg").arg(i), QByteArray("\xFF\xD8\xFF\xE0", 4));
        return temp.file(name);
    }
    const std::optional<UnfinishedAdd>& record() const { return library.unfinishedAdd.get(); }
};

TEST_F(AddRecordKeeperTest, TwoAddsOfOneFolderKeepOneRootWithTheFirstBookmark)
{
    const QString trip = folder("Trip", 3);
    const UnfinishedAdd first = records.addRunStarted({ trip }, {});
    // The bookmark may come after addRunStarted has returned, hence the wait before it is read.
    ASSERT_TRUE(test::waitUntil([&] { return record() && record()->sources[0].bookmark; }));
    const QByteArray bookmark = *record()->sources[0].bookmark;
    records.addRunFinished(first);
    EXPECT_FALSE(library.hasUnfinishedAdd());

    now = now.addSecs(60);
    // Trip comes back together with a file inside it. The done root turns pending again and keeps
    // its bookmark instead of getting a twin, and the loose file becomes the second source.
    records.addRunStarted({ trip }, { temp.file("Trip/p0.jpg") });
    ASSERT_EQ(record()->sources.size(), 2);
    EXPECT_FALSE(record()->sources[0].done);
    EXPECT_EQ(record()->sources[0].bookmark, bookmark);
    EXPECT_TRUE(library.hasUnfinishedAdd());
    // Every change is stamped and mirrored.
    EXPECT_EQ(record()->updated, PlistDate::fromDateTime(now));
    const std::optional<AddRecordStore::Entry> mirror = AddRecordStore::read(id);
    ASSERT_TRUE(mirror);
    ASSERT_TRUE(mirror->record);
    EXPECT_EQ(mirror->record->sources.size(), 2);
    // The count sees every addable file under the pending roots.
    ASSERT_TRUE(test::waitUntil([&] { return record()->total.has_value(); }));
    // Three photos under Trip and p0.jpg as a source of its own make 3 + 1 = 4: a file reached
    // through two roots counts twice.
    EXPECT_EQ(record()->total, 4);
}

TEST_F(AddRecordKeeperTest, ARunEndingMarksOnlyItsOwnRootsAndRecountsTheRest)
{
    const UnfinishedAdd a = records.addRunStarted({ folder("A", 1) }, {});
    records.addRunStarted({ folder("B", 2) }, {});
    // The second run began before the first ended, so the record holds both roots. Handing back
    // the first run's record marks A alone as done, and the total becomes B's 2 instead of 3.
    records.addRunFinished(a);
    ASSERT_EQ(record()->pending().size(), 1);
    EXPECT_EQ(record()->pending()[0].path, temp.file("B"));
    ASSERT_TRUE(test::waitUntil([&] { return record()->total.has_value(); }));
    EXPECT_EQ(record()->total, 2);
}

TEST_F(AddRecordKeeperTest, AMissingRootGivesNoTotal)
{
    records.addRunStarted({ folder("Here", 1), temp.file("Gone") }, {});
    // totalCounted tells that the counting has ended even when it gave no total; waiting for the
    // total itself would never succeed here. The one file in Here is not reported as a partial
    // total.
    ASSERT_TRUE(test::waitUntil([&] { return library.totalCounted.get(); }));
    EXPECT_FALSE(record()->total);
}

TEST_F(AddRecordKeeperTest, SavesDropDoneRootsUnlessMadePendingAgain)
{
    const QString a = folder("A"), b = folder("B");
    const UnfinishedAdd run = records.addRunStarted({ a, b }, {});
    UnfinishedAdd done = run;
    // Takes B off the run's record, so that finishing it marks only A as done.
    done.sources.removeLast();
    records.addRunFinished(done);

    // Nothing done at the save: the mirror is rewritten, the record not republished.
    int published = 0;
    library.unfinishedAdd.onDidSet([&](const auto&) { ++published; });
    // With the file removed first, finding it after the save proves that the save wrote it.
    AddRecordStore::remove(id);
    records.addRecordSaved({});
    EXPECT_EQ(published, 0);
    EXPECT_TRUE(AddRecordStore::read(id));

    // A re-added before the save ended: it stays.
    records.addRunStarted({ a }, {});
    records.addRecordSaved({ a });
    EXPECT_EQ(record()->sources.size(), 2);

    // This record still lists both roots, so now both are done. The save then drops the last of
    // them, and the record goes together with its mirror file.
    records.addRunFinished(run);
    records.addRecordSaved({ a, b });
    EXPECT_FALSE(record());
    EXPECT_FALSE(AddRecordStore::read(id));
}

TEST_F(AddRecordKeeperTest, RestoreTakesTheNewerCopyWithEveryRootPendingAndCountsWhatIsIn)
{
    const QString trip = folder("Trip", 2);
    library.assets.set({ item(trip + "/p0.jpg"), item(trip + "/p1.jpg"), item(temp.file("Trip2/x.jpg")) });
    UnfinishedAdd saved;
    saved.sources = { Source { trip, std::nullopt, true, std::nullopt } };
    saved.started = PlistDate { 100 };
    UnfinishedAdd mirrored = saved;
    mirrored.sources[0].done = true;
    mirrored.updated = PlistDate { 200 };
    // The saved copy was never updated and is weighed by its start, 100, so the mirror dated 200
    // is taken. Its root is marked done there, yet restoring makes it pending again.
    records.restoreUnfinishedAdd(
        AddRecordStore::pick(saved, AddRecordStore::Entry { mirrored, PlistDate { 200 } }));
    ASSERT_TRUE(record());
    EXPECT_EQ(record()->updated, PlistDate { 200 });
    EXPECT_FALSE(record()->sources[0].done);
    // The sibling folder whose name begins the same is not counted.
    EXPECT_EQ(record()->added, 2);
    ASSERT_TRUE(test::waitUntil([&] { return library.totalCounted.get(); }));
    EXPECT_EQ(record()->total, 2);
}

TEST_F(AddRecordKeeperTest, RelocatingAndDroppingRoots)
{
    const QString a = folder("A"), b = folder("B");
    records.addRunStarted({ a, b }, {});
    // A copy, since record() refers to the live value and would change along with it.
    const std::optional<UnfinishedAdd> before = record();
    // No source has the first path, so the record must stay as it was.
    records.relocateUnfinishedSource(temp.file("nowhere"), folder("C"));
    EXPECT_EQ(record(), before);

    const QString moved = folder("A moved");
    records.relocateUnfinishedSource(a, moved);
    EXPECT_EQ(record()->sources[0].path, moved);
    // The new path has its bookmark as soon as the call returns, with no wait as after
    // addRunStarted.
    EXPECT_TRUE(record()->sources[0].bookmark);
    EXPECT_TRUE(record()->sources[0].isFolder);

    records.dropUnfinishedSource(moved);
    records.dropUnfinishedSource(b);
    EXPECT_FALSE(record());
    // The mirror says that the record was closed.
    const std::optional<AddRecordStore::Entry> mirror = AddRecordStore::read(id);
    // Unlike after a save, the file stays and holds an entry without a record. Such an entry, when
    // newer, wins over a saved copy that still lists the roots.
    ASSERT_TRUE(mirror);
    EXPECT_FALSE(mirror->record);
}

} // namespace
} // namespace vt
