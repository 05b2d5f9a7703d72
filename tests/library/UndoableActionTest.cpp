#include "library/UndoableAction.h"

#include <gtest/gtest.h>

#include <QList>

namespace vt {
namespace {

using A = UndoableAction;

TEST(UndoableActionTest, EditCasesAreTheEightAnnotationEdits)
{
    int edits = 0;
    for (const A& action : { A { A::Reorder {} }, A { A::EditRating {} }, A { A::EditOrientation {} },
             A { A::EditGPSTrust {} }, A { A::EditLabel {} }, A { A::EditCaption {} }, A { A::EditField {} },
             A { A::EditListField {} }, A { A::EditLocationShown {} }, A { A::AddItems {} } })
        edits += action.isEdit() ? 1 : 0;
    EXPECT_EQ(edits, 8);
    EXPECT_EQ(std::variant_size_v<A::Payload>, 20u);
}

TEST(UndoableActionTest, EarlierValuesAreReadInOrderAndLookedUpThroughAnIndexMadeOnce)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    A::Previous<int> values;
    values.insert(a, 3);
    values.insert(b, std::nullopt);
    values.insert(c, 1);
    // Walked and listed in the order they were put in, without an index.
    QList<QUuid> walked;
    QList<std::optional<int>> earlier;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        walked.append(it.key());
        earlier.append(*it);
    }
    EXPECT_EQ(walked, (QList<QUuid> { a, b, c }));
    EXPECT_EQ(earlier, (QList<std::optional<int>> { 3, std::nullopt, 1 }));
    EXPECT_EQ(values.keys(), walked);
    EXPECT_EQ(values.indexesMade(), 0);

    // Looked up: an item without an earlier value and one not changed both read as none.
    EXPECT_EQ(values.value(a), 3);
    EXPECT_EQ(values.value(b), std::nullopt);
    EXPECT_TRUE(values.contains(b));
    EXPECT_FALSE(values.contains(QUuid::createUuid()));
    EXPECT_EQ(values.value(QUuid::createUuid()), std::nullopt);
    EXPECT_EQ(values.constFind(QUuid::createUuid()), values.constEnd());
    EXPECT_EQ(values.indexesMade(), 1);

    // A copy shares the entries; one put in after is seen by the copy that took it alone.
    A::Previous<int> copy = values;
    const QUuid d = QUuid::createUuid();
    copy.insert(d, 5);
    EXPECT_EQ(copy.value(d), 5);
    EXPECT_FALSE(values.contains(d));
    EXPECT_EQ(values.size(), 3);
    // An item put in again: its last value counts.
    copy.insert(a, 4);
    EXPECT_EQ(copy.value(a), 4);

    // Equal whatever the order; a value of its own or an item more is not.
    A::Previous<int> reversed;
    reversed.insert(c, 1);
    reversed.insert(b, std::nullopt);
    reversed.insert(a, 3);
    EXPECT_EQ(values, reversed);
    EXPECT_EQ((A { A::EditRating { values, {} } }), (A { A::EditRating { reversed, {} } }));
    A::Previous<int> otherValue;
    otherValue.insert(a, 3);
    otherValue.insert(b, 2);
    otherValue.insert(c, 1);
    EXPECT_FALSE(values == otherValue);
    reversed.insert(d, 5);
    EXPECT_FALSE(values == reversed);
}

} // namespace
} // namespace vt
