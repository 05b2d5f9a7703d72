/*
 * Notes pairs of item lists under rising revisions and asks which positions changed between two of
 * them. A note for revision n describes the step from n - 1 to n, and a range from a to b joins
 * the steps a + 1 to b into one ascending list without repeats. An empty list means that nothing
 * changed, while nullopt means that the trail cannot tell. The last test goes through the library,
 * which does the noting when its items are set or modified.
 */
#include "library/ItemTrail.h"

#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

QList<ImageAsset> photos(int count)
{
    QList<ImageAsset> items;
    for (int i = 0; i < count; ++i)
        items << test::picture(QStringLiteral("p%1.jpg").arg(i));
    return items;
}

// The list is taken by value, so the caller's list keeps its labels and can serve as the "before"
// side. Red turns blue and any other label turns red, so one pass always changes an item. A
// position given twice could end where it began: red, blue, red.
QList<ImageAsset> relabelled(QList<ImageAsset> items, std::initializer_list<qsizetype> positions)
{
    for (const qsizetype i : positions)
        items[i].setLabel(items[i].label() == LabelColor::red ? LabelColor::blue : LabelColor::red);
    return items;
}

using Positions = std::optional<QList<qsizetype>>;

// The optional is always filled, so known({}) is an empty answer and differs from nullopt.
Positions known(std::initializer_list<qsizetype> positions)
{
    return QList<qsizetype>(positions);
}

} // namespace

TEST(ItemTrailTest, TellsThePositionsWhoseItemsChangedOverSeveralAssignments)
{
    ItemTrail trail;
    const QList<ImageAsset> first = photos(10);
    const QList<ImageAsset> second = relabelled(first, { 7, 2 });
    // The positions were given as 7, 2 but are expected back in ascending order.
    trail.note(1, first, second);
    const QList<ImageAsset> third = relabelled(second, { 2, 5 });
    trail.note(2, second, third);
    // The same list given again changes nothing.
    const QList<ImageAsset> again = third;
    // Two list objects with equal contents count as a known step without changes. One and the same
    // object given for both sides is treated differently, as the next test shows.
    trail.note(3, third, again);

    EXPECT_EQ(trail.changedBetween(0, 1), known({ 2, 7 }));
    EXPECT_EQ(trail.changedBetween(1, 2), known({ 2, 5 }));
    // The steps give { 2, 7 }, { 2, 5 } and nothing; position 2 is in two of them and is told
    // once.
    EXPECT_EQ(trail.changedBetween(0, 3), known({ 2, 5, 7 }));
    EXPECT_EQ(trail.changedBetween(2, 3), known({}));
    EXPECT_EQ(trail.changedBetween(3, 3), known({}));
    EXPECT_EQ(trail.changedBetween(3, 4), std::nullopt) << "a revision not given yet";
    EXPECT_EQ(trail.changedBetween(2, 1), std::nullopt);
}

TEST(ItemTrailTest, AnAssignmentItCannotTellAboutMakesEveryRangeOverItUnknown)
{
    const QList<ImageAsset> items = photos(200);
    QList<ImageAsset> fewer = items;
    fewer.removeLast();
    QList<ImageAsset> many = items;
    // The loop includes kAlwaysListed itself, so one item more than that number changes. The 200
    // items must outnumber kAlwaysListed, or the index would run past the end.
    for (qsizetype i = 0; i <= ItemTrail::kAlwaysListed; ++i)
        many[i].setLabel(LabelColor::green);
    struct Case {
        const char* what;
        QList<ImageAsset> after;
        bool inPlace;
    };
    const QList<Case> cases {
        { "another count of items", fewer, false },
        { "a change made where the list is", relabelled(items, { 3 }), true },
        { "more changed items than are listed", many, false },
    };
    for (const Case& c : cases) {
        ItemTrail trail;
        trail.note(1, items, relabelled(items, { 1 }));
        // Passing the same object twice stands for a list changed where it is: the old contents
        // are gone, so no difference can be worked out.
        if (c.inPlace)
            trail.note(2, c.after, c.after);
        else
            trail.note(2, items, c.after);
        // The third step is known again, so an unknown step spoils the ranges that cross it and
        // not those after it.
        trail.note(3, c.after, relabelled(c.after, { 0 }));
        EXPECT_EQ(trail.changedBetween(0, 1), known({ 1 })) << c.what;
        EXPECT_EQ(trail.changedBetween(1, 2), std::nullopt) << c.what;
        EXPECT_EQ(trail.changedBetween(0, 3), std::nullopt) << c.what;
        EXPECT_EQ(trail.changedBetween(2, 3), known({ 0 })) << c.what;
    }
}

TEST(ItemTrailTest, OnlyTheLatestAssignmentsAreKept)
{
    ItemTrail trail;
    QList<ImageAsset> items = photos(4);
    // Revision r changes position r % 4. Steps 98, 99 and 100 therefore touch 2, 3 and 0, which
    // gives { 0, 2, 3 } for the range from 97 to 100. Step 11 must be dropped by then, so fewer
    // than the last 90 steps may be kept.
    for (quint64 revision = 1; revision <= 100; ++revision) {
        const QList<ImageAsset> next = relabelled(items, { qsizetype(revision % 4) });
        trail.note(revision, items, next);
        items = next;
    }
    EXPECT_EQ(trail.changedBetween(99, 100), known({ 0 }));
    EXPECT_EQ(trail.changedBetween(97, 100), known({ 0, 2, 3 }));
    EXPECT_EQ(trail.changedBetween(0, 100), std::nullopt);
    EXPECT_EQ(trail.changedBetween(10, 11), std::nullopt);
}

TEST(ItemTrailTest, TheLibraryNotesEveryAssignmentOfItsItems)
{
    ImageLibrary library;
    library.assets.set(photos(6));
    // Read after the first set, so that filling the library with six items, a change of count,
    // lies outside the ranges asked for.
    const quint64 start = library.assets.revision();
    library.assets.set(relabelled(library.assets.get(), { 4 }));
    EXPECT_EQ(library.itemTrail().changedBetween(start, library.assets.revision()), known({ 4 }));
    // Changed in place, the list gives nothing to compare with.
    library.assets.modify([](ImageLibrary::Items& items) { items[1].setLabel(LabelColor::green); });
    EXPECT_EQ(library.itemTrail().changedBetween(start, library.assets.revision()), std::nullopt);
    // A range that starts after the change in place leaves that step out, so the next set can be
    // told again.
    const quint64 afterModify = library.assets.revision();
    library.assets.set(relabelled(library.assets.get(), { 0, 5 }));
    EXPECT_EQ(library.itemTrail().changedBetween(afterModify, library.assets.revision()), known({ 0, 5 }));
}
