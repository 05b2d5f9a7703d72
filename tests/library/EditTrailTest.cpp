/*
 * Checks the record of which items changed at which revision, kept separately for each map. A
 * reader holding an older revision asks for the items touched since then. The answer is true only
 * if each revision after the older one, up to and including the newer, still has its entry;
 * otherwise the reader cannot rely on the set. The trail is bounded, so old entries drop out and
 * such questions then fail.
 */
#include "library/EditTrail.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

QList<QUuid> someIDs(int count)
{
    QList<QUuid> ids;
    for (int i = 0; i < count; ++i)
        ids.append(QUuid::createUuid());
    return ids;
}

} // namespace

TEST(EditTrailTest, GivesTheItemsOfEveryRevisionInBetweenOrSaysItCannot)
{
    using Map = EditTrail::Map;
    EditTrail trail;
    const QList<QUuid> first = someIDs(2);
    const QList<QUuid> second = someIDs(1);
    trail.note(Map::ratings, 1, first);
    trail.note(Map::ratings, 2, second);
    trail.note(Map::captions, 7, someIDs(3));

    QSet<QUuid> touched;
    ASSERT_TRUE(trail.changedBetween(Map::ratings, 0, 2, touched));
    EXPECT_EQ(touched, QSet<QUuid>({ first[0], first[1], second[0] }));

    touched.clear();
    ASSERT_TRUE(trail.changedBetween(Map::ratings, 1, 2, touched));
    EXPECT_EQ(touched, QSet<QUuid>({ second[0] })) << "only what came after the first";

    touched.clear();
    EXPECT_TRUE(trail.changedBetween(Map::ratings, 2, 2, touched));
    EXPECT_TRUE(touched.isEmpty());

    // A revision given without an entry, another map's entries, a revision not
    // reached yet, or one older than the reader's.
    EXPECT_FALSE(trail.changedBetween(Map::ratings, 0, 3, touched));
    // Going from 5 to 7 needs entries 6 and 7, and just 7 was noted. Going from 6, as below, needs
    // 7 alone.
    EXPECT_FALSE(trail.changedBetween(Map::captions, 5, 7, touched));
    EXPECT_TRUE(trail.changedBetween(Map::captions, 6, 7, touched));
    EXPECT_FALSE(trail.changedBetween(Map::orientations, 0, 1, touched));
    EXPECT_FALSE(trail.changedBetween(Map::ratings, 2, 1, touched));

    trail.note(Map::ratings, 4, someIDs(1));
    EXPECT_FALSE(trail.changedBetween(Map::ratings, 2, 4, touched)) << "revision 3 left no entry";
    EXPECT_TRUE(trail.changedBetween(Map::ratings, 3, 4, touched));
}

TEST(EditTrailTest, KeepsOnlyTheLatestEntries)
{
    using Map = EditTrail::Map;
    EditTrail trail;
    for (quint64 revision = 1; revision <= 200; ++revision)
        trail.note(Map::texts, revision, someIDs(1));
    QSet<QUuid> touched;
    EXPECT_FALSE(trail.changedBetween(Map::texts, 0, 200, touched));
    EXPECT_TRUE(trail.changedBetween(Map::texts, 190, 200, touched));
    // Revisions 191 to 200 with one item each. The set was not cleared after the failed call, so
    // the 10 also shows that the call added no older items.
    EXPECT_EQ(touched.size(), 10);

    // Very large entries push out the older ones of their own map first.
    trail.note(Map::lists, 1, someIDs(1));
    // Going from 202 needs entries 203 and 204, 1.4 million items, which are kept. Going from 201
    // needs 2.1 million, and that is more than the trail holds. The small entry of the other map
    // survives although it was noted earlier.
    for (quint64 revision = 201; revision <= 204; ++revision)
        trail.note(Map::texts, revision, someIDs(700000));
    EXPECT_FALSE(trail.changedBetween(Map::texts, 200, 204, touched));
    EXPECT_FALSE(trail.changedBetween(Map::texts, 201, 204, touched));
    EXPECT_TRUE(trail.changedBetween(Map::texts, 202, 204, touched));
    EXPECT_TRUE(trail.changedBetween(Map::lists, 0, 1, touched));
}
