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

struct LibraryUnfinishedAddTest : ::testing::Test {
    test::TempFolder temp;
    ImageLibrary library;
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

    LibraryUnfinishedAddTest()
    {
        library.addRecordID = [this] { return std::optional<QString>(id); };
        library.clock.now = [this] { return now; };
    }
    ~LibraryUnfinishedAddTest() override { AddRecordStore::remove(id); }

    QString folder(const QString& name, int photos = 0)
    {
        QDir(temp.path()).mkpath(name);
        for (int i = 0; i < photos; ++i)
            temp.write(name + QStringLiteral("/p%1.jpg").arg(i), QByteArray("\xFF\xD8\xFF\xE0", 4));
        return temp.file(name);
    }
    const std::optional<UnfinishedAdd>& record() const { return library.unfinishedAdd.get(); }
};

TEST_F(LibraryUnfinishedAddTest, TwoAddsOfOneFolderKeepOneRootWithTheFirstBookmark)
{
    const QString trip = folder("Trip", 3);
    const UnfinishedAdd first = library.addRunStarted({ trip }, {});
    ASSERT_TRUE(test::waitUntil([&] { return record() && record()->sources[0].bookmark; }));
    const QByteArray bookmark = *record()->sources[0].bookmark;
    library.addRunFinished(first);
    EXPECT_FALSE(library.hasUnfinishedAdd());

    now = now.addSecs(60);
    library.addRunStarted({ trip }, { temp.file("Trip/p0.jpg") });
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
    EXPECT_EQ(record()->total, 4);
}

TEST_F(LibraryUnfinishedAddTest, ARunEndingMarksOnlyItsOwnRootsAndRecountsTheRest)
{
    const UnfinishedAdd a = library.addRunStarted({ folder("A", 1) }, {});
    library.addRunStarted({ folder("B", 2) }, {});
    library.addRunFinished(a);
    ASSERT_EQ(record()->pending().size(), 1);
    EXPECT_EQ(record()->pending()[0].path, temp.file("B"));
    ASSERT_TRUE(test::waitUntil([&] { return record()->total.has_value(); }));
    EXPECT_EQ(record()->total, 2);
}

TEST_F(LibraryUnfinishedAddTest, AMissingRootGivesNoTotal)
{
    library.addRunStarted({ folder("Here", 1), temp.file("Gone") }, {});
    ASSERT_TRUE(test::waitUntil([&] { return library.totalCounted.get(); }));
    EXPECT_FALSE(record()->total);
}

TEST_F(LibraryUnfinishedAddTest, SavesDropDoneRootsUnlessMadePendingAgain)
{
    const QString a = folder("A"), b = folder("B");
    const UnfinishedAdd run = library.addRunStarted({ a, b }, {});
    UnfinishedAdd done = run;
    done.sources.removeLast();
    library.addRunFinished(done);

    // Nothing done at the save: the mirror is rewritten, the record not republished.
    int published = 0;
    library.unfinishedAdd.onDidSet([&](const auto&) { ++published; });
    AddRecordStore::remove(id);
    library.addRecordSaved({});
    EXPECT_EQ(published, 0);
    EXPECT_TRUE(AddRecordStore::read(id));

    // A re-added before the save ended: it stays.
    library.addRunStarted({ a }, {});
    library.addRecordSaved({ a });
    EXPECT_EQ(record()->sources.size(), 2);

    library.addRunFinished(run);
    library.addRecordSaved({ a, b });
    EXPECT_FALSE(record());
    EXPECT_FALSE(AddRecordStore::read(id));
}

TEST_F(LibraryUnfinishedAddTest, RestoreTakesTheNewerCopyWithEveryRootPendingAndCountsWhatIsIn)
{
    const QString trip = folder("Trip", 2);
    library.assets.set({ item(trip + "/p0.jpg"), item(trip + "/p1.jpg"), item(temp.file("Trip2/x.jpg")) });
    UnfinishedAdd saved;
    saved.sources = { Source { trip, std::nullopt, true, std::nullopt } };
    saved.started = PlistDate { 100 };
    UnfinishedAdd mirrored = saved;
    mirrored.sources[0].done = true;
    mirrored.updated = PlistDate { 200 };
    library.restoreUnfinishedAdd(saved, AddRecordStore::Entry { mirrored, PlistDate { 200 } });
    ASSERT_TRUE(record());
    EXPECT_EQ(record()->updated, PlistDate { 200 });
    EXPECT_FALSE(record()->sources[0].done);
    // The sibling folder whose name begins the same is not counted.
    EXPECT_EQ(record()->added, 2);
    ASSERT_TRUE(test::waitUntil([&] { return library.totalCounted.get(); }));
    EXPECT_EQ(record()->total, 2);
}

TEST_F(LibraryUnfinishedAddTest, RelocatingAndDroppingRoots)
{
    const QString a = folder("A"), b = folder("B");
    library.addRunStarted({ a, b }, {});
    const std::optional<UnfinishedAdd> before = record();
    library.relocateUnfinishedSource(temp.file("nowhere"), folder("C"));
    EXPECT_EQ(record(), before);

    const QString moved = folder("A moved");
    library.relocateUnfinishedSource(a, moved);
    EXPECT_EQ(record()->sources[0].path, moved);
    EXPECT_TRUE(record()->sources[0].bookmark);
    EXPECT_TRUE(record()->sources[0].isFolder);

    library.dropUnfinishedSource(moved);
    library.dropUnfinishedSource(b);
    EXPECT_FALSE(record());
    // The mirror says that the record was closed.
    const std::optional<AddRecordStore::Entry> mirror = AddRecordStore::read(id);
    ASSERT_TRUE(mirror);
    EXPECT_FALSE(mirror->record);
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(LibraryAddHoldTest, AHeldAddResumesItsWaitersInOrderWhenReleased)
{
    ImageLibrary library;
    QStringList steps;
    library.waitWhileAddPaused([&] { steps << "at once"; });
    EXPECT_EQ(steps, QStringList { "at once" });

    library.holdAdd(true);
    library.waitWhileAddPaused([&] { steps << "first"; });
    library.waitWhileAddPaused([&] { steps << "second"; });
    EXPECT_EQ(steps.size(), 1);
    library.holdAdd(false);
    EXPECT_EQ(steps, (QStringList { "at once", "first", "second" }));
    // Releasing again resumes nothing twice.
    library.holdAdd(false);
    EXPECT_EQ(steps.size(), 3);
}

} // namespace
} // namespace vt
