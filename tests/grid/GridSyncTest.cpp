#include "grid/GridSync.h"

#include "../library/LibraryFixtures.h"

#include <gtest/gtest.h>

using namespace vt;
using vt::test::picture;

namespace {

QList<ImageAsset> items(int n)
{
    QList<ImageAsset> list;
    for (int i = 0; i < n; ++i)
        list << picture(QStringLiteral("p%1.jpg").arg(i));
    return list;
}

} // namespace

TEST(GridSyncTest, SameStorageComparesNothing)
{
    const QList<ImageAsset> list = items(3);
    const GridSync::Result r = GridSync::compare(list, list, false);
    EXPECT_EQ(r.kind, GridSync::Kind::sameIDs);
    EXPECT_TRUE(r.reload.isEmpty());
}

TEST(GridSyncTest, ANewLabelReloadsOnlyThatTile)
{
    const QList<ImageAsset> before = items(4);
    QList<ImageAsset> after = before;
    after[2].setLabel(LabelColor::red);
    const GridSync::Result r = GridSync::compare(before, after, false);
    EXPECT_EQ(r.kind, GridSync::Kind::sameIDs);
    EXPECT_EQ(r.reload, QSet<QUuid> { before.at(2).id() });
}

TEST(GridSyncTest, AStampAloneDoesNotReload)
{
    const QList<ImageAsset> before = items(2);
    QList<ImageAsset> after = before;
    // A new record with the same values: only the stamp changes.
    after[0].setMetadata(after[0].metadata());
    ASSERT_NE(after[0].metadataStamp(), before[0].metadataStamp());
    EXPECT_TRUE(GridSync::compare(before, after, false).reload.isEmpty());
    // A new rating with a new stamp does.
    after[1].updateMetadata([](std::optional<AssetMetadata>& m) { m->extendedMetadata.edit().setRating(4); });
    EXPECT_EQ(GridSync::compare(before, after, false).reload, QSet<QUuid> { before[1].id() });
    // So does a new orientation stored in the file.
    QList<ImageAsset> turned = before;
    turned[0].updateMetadata(
        [](std::optional<AssetMetadata>& m) { m->extendedMetadata.edit().setOrientation(6); });
    EXPECT_EQ(GridSync::compare(before, turned, false).reload, QSet<QUuid> { before[0].id() });
}

TEST(GridSyncTest, DetailDifferences)
{
    const ImageAsset a = picture(QStringLiteral("a.jpg"), [](ExtendedMetadata& e) { e.setLatitude(1.0); });
    ImageAsset b = a;
    b.setMetadata(a.metadata());
    EXPECT_FALSE(GridSync::tileDetailsDiffer(a, b));
    b.updateMetadata(
        [](std::optional<AssetMetadata>& m) { m->extendedMetadata.edit().setLatitude(std::nan("")); });
    EXPECT_TRUE(GridSync::tileDetailsDiffer(a, b));
    ImageAsset c = a;
    c.updateMetadata([](std::optional<AssetMetadata>& m) { m->pixelWidth = 10; });
    EXPECT_TRUE(GridSync::tileDetailsDiffer(a, c));
    ImageAsset d = a;
    d.setMetadata(std::nullopt);
    EXPECT_TRUE(GridSync::tileDetailsDiffer(a, d));
}

TEST(GridSyncTest, ListChangesApplyPlainlyPastFiftyItems)
{
    const QList<ImageAsset> all = items(120);
    struct Case {
        int kept;
        bool scanning;
        GridSync::Kind kind;
    };
    const QList<Case> cases {
        { 70, false, GridSync::Kind::differential }, // 50 hidden
        { 69, false, GridSync::Kind::plain }, // 51 hidden
        { 119, true, GridSync::Kind::plain }, // while adding
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridSync::compare(all, all.mid(0, c.kept), c.scanning).kind, c.kind) << c.kept;
    // The same items sorted anew: a differential change.
    QList<ImageAsset> reversed(all.rbegin(), all.rend());
    EXPECT_EQ(GridSync::compare(all, reversed, false).kind, GridSync::Kind::differential);
    // The first list is always plain.
    EXPECT_EQ(GridSync::compare({}, all, false).kind, GridSync::Kind::plain);
}

TEST(GridSyncTest, FileStateAndOrientationChanges)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    const QUuid d = QUuid::createUuid();
    const QUuid e = QUuid::createUuid();
    const QUuid f = QUuid::createUuid();
    const QHash<QUuid, FileNote> notesBefore { { c, FileNote::offline(QStringLiteral("Disk A")) },
        { d, FileNote::offline(QStringLiteral("Disk A")) },
        { e, FileNote::offline(QStringLiteral("Disk A")) } };
    const QHash<QUuid, FileNote> notesAfter { { c, FileNote::offline(QStringLiteral("Disk B")) },
        { e, FileNote::offline(QStringLiteral("Disk A")) },
        { f, FileNote::offline(QStringLiteral("Disk A")) } };
    const QSet<QUuid> missingBefore { a, e };
    const QSet<QUuid> missingAfter { e };
    const QSet<QUuid> changedBefore;
    const QSet<QUuid> changedAfter { b };
    const GridSync::FileStates before { missingBefore, changedBefore, notesBefore };
    const GridSync::FileStates after { missingAfter, changedAfter, notesAfter };
    // Found again, replaced, another note, a note gone, a note come; an item
    // missing and noted alike both times does not change.
    for (const QUuid& id : { a, b, c, d, f })
        EXPECT_TRUE(GridSync::fileStateDiffers(id, before, after));
    EXPECT_FALSE(GridSync::fileStateDiffers(e, before, after));
    EXPECT_FALSE(GridSync::fileStateDiffers(QUuid::createUuid(), before, after));
    for (const QUuid& id : { a, b, c, d, e, f })
        EXPECT_FALSE(GridSync::fileStateDiffers(id, after, after));
    EXPECT_EQ(GridSync::mapChanges({ { a, 6 } }, {}), QSet<QUuid> { a });
    EXPECT_EQ(GridSync::mapChanges({ { a, 6 } }, { { a, 8 }, { b, 1 } }), (QSet<QUuid> { a, b }));
    EXPECT_TRUE(GridSync::mapChanges({ { a, 6 } }, { { a, 6 } }).isEmpty());
}

// A slice of many changed places is read in parts: the tiles to redraw are
// exactly those whose shown details changed, whichever part read them, and
// places the list did not name are not read.
TEST(GridSyncTest, ManyNamedPlacesReloadExactlyTheTilesWhoseDetailsChanged)
{
    const QList<ImageAsset> before = items(20000);
    QList<ImageAsset> after = before;
    QList<qsizetype> changedAt;
    QSet<QUuid> expected;
    for (qsizetype i = 0; i < after.size(); i += 3) {
        changedAt.append(i);
        if (i % 7 == 0) {
            after[i].updateMetadata(
                [](std::optional<AssetMetadata>& m) { m->extendedMetadata.edit().setRating(4); });
            expected.insert(after[i].id());
        } else {
            // A value of its own whose tile shows nothing new.
            after[i].updateMetadata([](std::optional<AssetMetadata>& m) {
                m->extendedMetadata.edit().setLocationZone(QStringLiteral("Europe/Paris"));
            });
        }
    }
    // A change at a place not named is not looked at.
    after[1].setLabel(LabelColor::red);
    const GridSync::Result r = GridSync::compare(before, after, false, changedAt);
    ASSERT_GT(changedAt.size(), 2 * GridSync::kLookedAtPerThread);
    EXPECT_EQ(r.kind, GridSync::Kind::sameIDs);
    EXPECT_EQ(r.reload, expected);
}
