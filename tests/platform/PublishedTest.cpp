/*
 * Checks the order in which a change to a value is told. The owner's object-wide signal comes
 * first, then the field's will-set subscribers, both while the old value is still stored, and the
 * owner's did-set reaction runs once the new one is in place. Setting an equal value goes through
 * the same steps. A Subscription keeps its callback registered until it is cancelled, reassigned
 * or destroyed, so the tests hold each one in a local.
 */
#include "platform/Published.h"

#include <QList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt {
namespace {

TEST(PublishedTest, SubscribersHearBeforeTheValueIsStoredEvenWhenEqual)
{
    // Declared before the value, which is given a pointer to it, so that it is destroyed after the
    // value.
    ObjectWillChange objectChanges;
    Published<int> value(&objectChanges, 1);
    std::vector<std::string> events;
    Subscription whole = objectChanges.add([&] { events.push_back("object sees " + std::to_string(value.get())); });
    Subscription own = value.subscribeWillSet([&](const int& newValue, const int& oldValue) {
        events.push_back("field " + std::to_string(oldValue) + "->" + std::to_string(newValue) + " stored "
            + std::to_string(value.get()));
    });

    value.set(2);
    // The same value again, to show that no comparison cuts the telling short: the events come as
    // "object sees 2" and "field 2->2".
    value.set(2);
    EXPECT_EQ(events,
        (std::vector<std::string> { "object sees 1", "field 1->2 stored 1", "object sees 2", "field 2->2 stored 2" }));
    EXPECT_EQ(value.get(), 2);
}

TEST(PublishedTest, CurrentValueIsDeliveredUnlessSkipped)
{
    Published<QString> text(nullptr, QStringLiteral("first"));
    QStringList withCurrent;
    QStringList skipping;
    // Called at once with "first", before anything is set, and again with "second". The other
    // subscriber joins without that first call.
    Subscription a = text.subscribe([&](const QString& v) { withCurrent << v; });
    Subscription b
        = text.subscribe([&](const QString& v) { skipping << v; }, Published<QString>::Start::skipCurrentValue);
    text.set(QStringLiteral("second"));
    EXPECT_EQ(withCurrent, (QStringList { QStringLiteral("first"), QStringLiteral("second") }));
    EXPECT_EQ(skipping, (QStringList { QStringLiteral("second") }));
}

TEST(PublishedTest, CancellingDuringDeliveryIsSafeAndFinal)
{
    Published<int> value;
    int firstCalls = 0;
    int secondCalls = 0;
    // Declared ahead of the first subscription because its callback captures this one, but filled
    // in afterwards, so that the second callback stands later in the list than the one that
    // cancels it.
    Subscription second;
    Subscription first = value.subscribe(
        [&](const int&) {
            ++firstCalls;
            second.cancel(); // leaves while the list is being called
        },
        Published<int>::Start::skipCurrentValue);
    second = value.subscribe([&](const int&) { ++secondCalls; }, Published<int>::Start::skipCurrentValue);
    value.set(5);
    value.set(6);
    // The second callback was still due when the first cancelled it during set(5). Its count of 0
    // shows that cancelling takes effect within the delivery under way and not just from the next
    // one.
    EXPECT_EQ(firstCalls, 2);
    EXPECT_EQ(secondCalls, 0);

    {
        // Dropped at the end of the block without a call to cancel(), so set(7) shows that the
        // destructor is enough to end it.
        Subscription scoped = value.subscribe([&](const int&) { ++secondCalls; }, Published<int>::Start::skipCurrentValue);
    }
    value.set(7);
    EXPECT_EQ(secondCalls, 0);
}

TEST(PublishedTest, OwnerReactionRunsAfterTheValueIsStored)
{
    Published<int> value(nullptr, 1);
    std::vector<std::string> events;
    value.onDidSet([&](const int& oldValue) {
        // The reaction is handed the old value and finds the new one through get(), the other way
        // round from a will-set subscriber.
        events.push_back("did " + std::to_string(oldValue) + "->" + std::to_string(value.get()));
    });
    Subscription s = value.subscribeWillSet(
        [&](const int& newValue, const int&) { events.push_back("will " + std::to_string(newValue)); });
    value.set(3);
    value.set(3);
    EXPECT_EQ(events, (std::vector<std::string> { "will 3", "did 1->3", "will 3", "did 3->3" }));
}

TEST(PublishedTest, SubscriptionOutlivingItsSourceCancelsQuietly)
{
    // Outlives the value it listens to, so cancelling it later must not reach for the source that
    // is gone.
    Subscription s;
    {
        Published<int> value;
        s = value.subscribe([](const int&) { });
    }
    s.cancel();
    EXPECT_FALSE(s.isActive());
}

TEST(PublishedTest, AChangeInPlaceIsToldLikeAnAssignmentWithoutCopying)
{
    ObjectWillChange owner;
    int ownerCalls = 0;
    Subscription o = owner.add([&] { ++ownerCalls; });
    Published<QList<int>> value(&owner, QList<int> { 1, 2 });
    // constData() reads the address without making the list copy itself, as data() could do.
    const int* storage = value->constData();
    std::vector<std::string> events;
    value.onDidSet([&](const QList<int>& old) { events.push_back("did " + std::to_string(old.size())); });
    Subscription s = value.subscribe(
        [&](const QList<int>& now) { events.push_back("sub " + std::to_string(now.size())); },
        Published<QList<int>>::Start::skipCurrentValue);
    const quint64 revision = value.revision();
    value.modify([&](QList<int>& list) {
        // Runs inside the change, where a count of 1 proves that the owner has been told before
        // the list is touched.
        EXPECT_EQ(ownerCalls, 1) << "the owner hears before the change";
        list[0] = 5;
    });
    EXPECT_EQ(value.get(), (QList<int> { 5, 2 }));
    // QList shares its storage between copies and separates them on the first write. Had modify()
    // held a second copy while list[0] was written, the data would have moved to a new address.
    EXPECT_EQ(value->constData(), storage) << "changed where it was";
    EXPECT_EQ(value.revision(), revision + 1);
    // The subscriber comes before the did-set reaction, as with set(). Both events carry the size,
    // which is 2 before and after, since an element is replaced and none is added.
    EXPECT_EQ(events, (std::vector<std::string> { "sub 2", "did 2" }));
}

} // namespace
} // namespace vt
