#include "library/PositionIndex.h"

#include <gtest/gtest.h>

#include <functional>

namespace vt {
namespace {

using Items = PositionIndex::Items;

Items makeItems(qsizetype count)
{
    Items items;
    items.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        items.append(
            ImageAsset(QUuid::createUuid(), QStringLiteral("/photos/%1.jpg").arg(i), QStringLiteral("jpg")));
    return items;
}

// The first position of each wanted id, in list order, by the plain walk.
QList<qsizetype> walked(const Items& items, const QSet<QUuid>& ids)
{
    QList<qsizetype> positions;
    QSet<QUuid> seen;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (ids.contains(items.at(i).id()) && !seen.contains(items.at(i).id())) {
            seen.insert(items.at(i).id());
            positions.append(i);
        }
    }
    return positions;
}

TEST(PositionIndexTest, FindsTheFirstPositionsInListOrderWhetherTheListIsWalkedOnOneThreadOrMany)
{
    // Large enough for the walk to be split between threads; the ragged size
    // leaves a short last part.
    Items items = makeItems(50'003);
    struct Case {
        const char* name;
        bool duplicate; // an id held twice makes the index inexact
        qsizetype every; // every n-th item is wanted
    };
    const Case cases[] = {
        { "all", false, 1 },
        { "every third", false, 3 },
        { "a few, through the index", false, 9'000 },
        { "all, one id held twice", true, 1 },
        { "every other, one id held twice", true, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Items list = items;
        if (c.duplicate)
            list.append(list.at(10)); // held again at the end: only the first counts
        QSet<QUuid> ids;
        for (qsizetype i = 0; i < list.size(); i += c.every)
            ids.insert(list.at(i).id());
        ids.insert(QUuid::createUuid()); // not in the list

        PositionIndex index;
        ASSERT_TRUE(index.positionOf(list, 1, list.at(0).id())); // makes the index for revision 1
        EXPECT_EQ(index.positionsOf(list, 1, ids), walked(list, ids));
        // The same answer from an index made for another list.
        EXPECT_EQ(index.positionsOf(list, 2, ids), walked(list, ids));
    }
}

// An index of an earlier list serves a lookup of many items while those looked
// for stand where it saw them; one that moved, came twice or went makes it
// anew. Every answer is the plain walk's.
TEST(PositionIndexTest, AnEarlierIndexServesWhileTheItemsStandAndIsMadeAnewOtherwise)
{
    const Items items = makeItems(30'001);
    QSet<QUuid> all;
    QSet<QUuid> everyOther;
    for (qsizetype i = 0; i < items.size(); ++i) {
        all.insert(items.at(i).id());
        if (i % 2 == 0)
            everyOther.insert(items.at(i).id());
    }
    struct Case {
        const char* name;
        std::function<void(Items&)> change;
        const QSet<QUuid>& ids;
        bool madeAnew;
    };
    const Case cases[] = {
        { "items changed where they stand", [](Items& list) { list[5].setRelocationDeclined(true); }, all,
            false },
        { "two items not looked for swapped", [](Items& list) { list.swapItemsAt(1, 3); }, everyOther,
            false },
        { "an item moved", [](Items& list) { list.move(3, 20'000); }, all, true },
        { "an item held again at the end", [](Items& list) { list.append(list.at(10)); }, all, true },
        { "an item held again, looked for among others", [](Items& list) { list.append(list.at(10)); },
            everyOther, true },
        { "an item removed", [](Items& list) { list.removeAt(7); }, everyOther, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PositionIndex index;
        ASSERT_TRUE(index.positionOf(items, 1, items.at(0).id()));
        ASSERT_EQ(index.builds(), 1);
        Items list = items;
        c.change(list);
        EXPECT_EQ(index.positionsOf(list, 2, c.ids), walked(list, c.ids));
        EXPECT_EQ(index.builds(), c.madeAnew ? 2 : 1);
    }
}

TEST(PositionIndexTest, AKnownPositionIsNeverAWrongOneAndAskingDoesNotMakeTheIndex)
{
    Items items = makeItems(20);
    PositionIndex index;
    // Nothing asked yet: the index knows nothing and does not make itself.
    EXPECT_FALSE(index.knownPositionOf(items, items.at(5).id()));
    EXPECT_FALSE(index.knownPositionOf(items, items.at(5).id()));

    ASSERT_EQ(index.positionOf(items, 1, items.at(5).id()), 5);
    EXPECT_EQ(index.knownPositionOf(items, items.at(7).id()), 7);

    // The list changes: an item moved is not where the index saw it, one that
    // stayed still is, and one removed past the end is not looked at.
    const QUuid moved = items.at(7).id();
    const QUuid still = items.at(2).id();
    const QUuid last = items.last().id();
    items.move(7, 15);
    items.removeLast();
    EXPECT_FALSE(index.knownPositionOf(items, moved));
    EXPECT_EQ(index.knownPositionOf(items, still), 2);
    EXPECT_FALSE(index.knownPositionOf(items, last));

    // Asked through the index of the new revision, it is found again.
    EXPECT_EQ(index.positionOf(items, 2, moved), 15);
    EXPECT_EQ(index.knownPositionOf(items, moved), 15);
    EXPECT_FALSE(index.positionOf(items, 2, last));
}

} // namespace
} // namespace vt

namespace vt {
namespace {

// The ids of one share fall on every part of its own table: the table places
// an id by the low bits of its seeded hash, which for a QUuid is the plain
// hash with the seed folded in, so shares cut by those bits filled one bucket
// in sixteen and made each look-up walk a long run of taken ones.
TEST(PositionIndexTest, TheIdsOfAShareSpreadOverItsTable)
{
    std::array<QSet<std::size_t>, 16> lowBits;
    const std::size_t seed = QHashSeed::globalSeed();
    for (int i = 0; i < 8192; ++i) {
        const QUuid id = QUuid::createUuid();
        const std::size_t share = PositionIndex::shareOf(id);
        ASSERT_LT(share, lowBits.size());
        lowBits[share].insert(qHash(id, seed) & 15);
    }
    for (std::size_t share = 0; share < lowBits.size(); ++share)
        EXPECT_EQ(lowBits[share].size(), 16) << "share " << share;
}

} // namespace
} // namespace vt
