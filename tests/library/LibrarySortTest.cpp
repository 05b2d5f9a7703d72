/*
 * Checks sorting in ImageLibrary, which runs in the background: a command starts the sort, and the
 * new order arrives later. The tests therefore wait until no sort is being applied before they
 * read the order. They cover what happens around that gap, such as a second sort, items coming and
 * going, or an edit that breaks the order, and how the last sort is remembered once the grid is
 * back in manual order.
 */
#include "library/ImageLibrary.h"

#include "library/LibraryFixtures.h"
#include "library/UndoWords.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::namesOf;
using test::picture;
using test::waitUntil;
using Items = ImageLibrary::Items;

// Names carry the rating and the starting position, so an expected order can be read off directly:
// ratings 3, 1, 2 give r3-0, r1-1 and r2-2.
Items rated(const QList<int>& ratings)
{
    Items items;
    for (qsizetype i = 0; i < ratings.size(); ++i) {
        const int r = ratings[i];
        items << picture(
            QStringLiteral("r%1-%2").arg(r).arg(i), [r](ExtendedMetadata& m) { m.setRating(r); });
    }
    return items;
}

class LibrarySortTest : public ::testing::Test {
protected:
    // Gives false if the sorts do not finish in time, which is why callers assert on it. An order
    // read without this wait may still be the old one.
    bool settled()
    {
        return waitUntil([&] { return library.sortsBeingApplied() == 0; });
    }
    QStringList order() const { return namesOf(library.assets.get()); }
    ImageLibrary library;
};

TEST_F(LibrarySortTest, SortingRecordsOneUndoStepEachTimeAndUndoPutsAllBack)
{
    const Items items = rated({ 3, 1, 2 });
    library.assets.set(items);
    library.selectedIDs.set({ items[2].id() });
    library.anchorID.set(items[2].id());
    // Compared as a whole at the end, so undoOrder has to put back all that the snapshot holds and
    // not just the sequence.
    const OrderSnapshot before = library.orderSnapshot();

    library.setSortField(SortField::rating);
    ASSERT_TRUE(settled());
    EXPECT_EQ(order(), (QStringList { "r1-1", "r2-2", "r3-0" }));
    ASSERT_TRUE(library.undoAction.get());
    EXPECT_EQ(UndoWords::menuTitle(*library.undoAction.get()), QStringLiteral("Undo Sort"));
    const auto generation = library.undoGeneration;

    library.setSortField(SortField::rating); // the same key sorts again and records again
    ASSERT_TRUE(settled());
    EXPECT_EQ(library.undoGeneration, generation + 1);

    library.undoOrder(before);
    EXPECT_EQ(library.orderSnapshot(), before);
}

TEST_F(LibrarySortTest, DirectionInManualOrderOnlyChangesTheDirection)
{
    library.assets.set(rated({ 2, 1 }));
    // No sort field is set, so there is nothing to sort by: the flag changes, but no sort starts
    // and no undo step is recorded.
    library.setSortAscending(false);
    EXPECT_FALSE(library.sortAscending);
    EXPECT_FALSE(library.undoAction.get());
    EXPECT_EQ(library.sortsBeingApplied(), 0);
    EXPECT_EQ(order(), (QStringList { "r2-0", "r1-1" }));
}

TEST_F(LibrarySortTest, CommandsAreIgnoredWhileScanning)
{
    library.assets.set(rated({ 2, 1 }));
    library.isScanning.set(true);
    library.setSortField(SortField::rating);
    // Both entry points must refuse during a scan, and without leaving a sort field or an undo
    // step behind.
    library.setSort(SortField::name, false);
    EXPECT_FALSE(library.sortField.get());
    EXPECT_FALSE(library.undoAction.get());
}

TEST_F(LibrarySortTest, OnlyTheLatestOfTwoQuickSortsApplies)
{
    library.assets.set(rated({ 3, 1, 2 }));
    library.setSort(SortField::rating, true);
    // Issued without waiting for the first. Whichever sort finishes last, the descending order
    // must stand, since the ascending result is out of date by then.
    library.setSort(SortField::rating, false);
    ASSERT_TRUE(settled());
    EXPECT_EQ(order(), (QStringList { "r3-0", "r2-2", "r1-1" }));
    EXPECT_TRUE(library.sortField.get());
}

TEST_F(LibrarySortTest, ItemsAddedOrRemovedDuringASortKeepTheirPlaceRules)
{
    Items items = rated({ 3, 1, 2 });
    library.assets.set(items);
    library.setSort(SortField::rating, true);
    // Before the result arrives: one item leaves, one arrives.
    Items changed = library.assets.get();
    changed.removeAt(0);
    changed.append(picture(QStringLiteral("new"), [](ExtendedMetadata& m) { m.setRating(0); }));
    library.assets.set(changed);
    ASSERT_TRUE(settled());
    // Its rating of 0 would put it first in an ascending sort. It was not among the items being
    // sorted, however, so it goes behind them.
    EXPECT_EQ(order().last(), QStringLiteral("new"));
    EXPECT_FALSE(order().contains(QStringLiteral("r3-0")));
}

TEST_F(LibrarySortTest, AnEditThatBreaksTheOrderDropsTheSortWithoutMovingItems)
{
    const Items items = rated({ 1, 2, 3 });
    library.assets.set(items);
    library.setSort(SortField::rating, false);
    ASSERT_TRUE(settled());
    EXPECT_EQ(order(), (QStringList { "r3-2", "r2-1", "r1-0" }));

    // An edit that keeps the order keeps the sort.
    const std::uint64_t generation = library.sortCheckGeneration();
    // Sets the rating r2-1 already has, so the order 3, 2, 1 still holds after the edit.
    library.editedRatings.set({ { items[1].id(), 2 } });
    // The check of the order also runs later. The first condition makes sure a new check was asked
    // for, since the two counters may already be equal from an earlier one; the second waits until
    // that check is done.
    ASSERT_TRUE(waitUntil([&] {
        return library.sortCheckGeneration() > generation
            && library.sortCheckedGeneration() == library.sortCheckGeneration();
    }));
    EXPECT_EQ(library.sortField.get(), SortField::rating);

    // r1-0 now counts as 5 but stands last in a descending order. The library gives up the sort,
    // returns the direction to ascending and remembers the old pair, while the items stay where
    // they are.
    library.editedRatings.set({ { items[0].id(), 5 } });
    ASSERT_TRUE(waitUntil([&] { return !library.sortField.get(); }));
    EXPECT_TRUE(library.sortAscending);
    EXPECT_EQ(order(), (QStringList { "r3-2", "r2-1", "r1-0" }));
    EXPECT_EQ(library.lastSortField.get(), SortField::rating);
    EXPECT_FALSE(library.lastSortAscending);

    // Sort Again uses the remembered sort.
    library.setSort(*library.lastSortField.get(), library.lastSortAscending);
    ASSERT_TRUE(settled());
    // The repeated sort reads the edited rating: 5 beats 3 and 2, so r1-0 moves from last to
    // first.
    EXPECT_EQ(order().first(), QStringLiteral("r1-0"));
}

// The library sorts with the services it was handed: capture moments and
// drive names come from them, in an order neither the names nor the paths give.
TEST(LibrarySortServicesTest, TheLibrarysOwnSortsAskTheServicesItWasHanded)
{
    LibraryServices services;
    // Reads the moment from the title, so 300, 200 and 100 for a, b and c must sort to c, b, a,
    // the reverse of the names. Missing metadata or a missing title gives no moment.
    services.captureMoment = [](const ExtendedMetadata* m) -> std::optional<CaptureMomentKeys> {
        if (!m || !m->title())
            return std::nullopt;
        CaptureMomentKeys keys;
        keys.utc = m->title()->toLongLong();
        return keys;
    };
    // The path ending in b gets drive name A and the others Z, so b comes first; a and c tie and
    // keep their given order.
    services.diskName = [](const QString& path) { return path.endsWith(QLatin1String("b")) ? "A" : "Z"; };
    // The lambda stores the bare pointer, which stays valid because the arguments are string
    // literals.
    const auto at = [](const char* name, const char* moment) {
        return picture(QString::fromLatin1(name),
            [moment](ExtendedMetadata& m) { m.setTitle(QString::fromLatin1(moment)); });
    };
    const Items items { at("a", "300"), at("b", "200"), at("c", "100") };
    const struct {
        SortField field;
        QStringList order;
    } cases[] = {
        { SortField::captureDate, { "c", "b", "a" } },
        { SortField::diskName, { "b", "a", "c" } },
    };
    for (const auto& c : cases) {
        ImageLibrary library(services);
        library.assets.set(items);
        library.setSortField(c.field);
        ASSERT_TRUE(waitUntil([&] { return library.sortsBeingApplied() == 0; }));
        EXPECT_EQ(namesOf(library.assets.get()), c.order) << SortFields::rawValue(c.field).toStdString();
    }
}

TEST_F(LibrarySortTest, RememberedSortCountsOnlyInManualOrder)
{
    library.sortField.set(SortField::name);
    library.sortAscending.set(false);
    // A sort by name is in force, so the remembered size is ignored and the name sort, descending,
    // is what counts as last.
    library.restoreRememberedSort(SortField::size, true);
    EXPECT_EQ(library.lastSortField.get(), SortField::name);
    EXPECT_FALSE(library.lastSortAscending);

    ImageLibrary manual;
    // In manual order the remembered field is accepted, and a missing direction is read as
    // ascending.
    manual.restoreRememberedSort(SortField::size, std::nullopt);
    EXPECT_EQ(manual.lastSortField.get(), SortField::size);
    EXPECT_TRUE(manual.lastSortAscending);
}

} // namespace
} // namespace vt
