#include "library/PositionIndex.h"

#include <gtest/gtest.h>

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
