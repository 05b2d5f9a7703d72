/*
 * Checks what WindowFit keeps for each document ID and when it posts: a root posts when it is new
 * or differs from the stored one, while row and status needs are stored silently. The fixture
 * collects the document ID of every post.
 */
#include "content/WindowFit.h"
#include "platform/NotificationCenter.h"

#include <QObject>

#include <gtest/gtest.h>

namespace vt {
namespace {

struct WindowFitTest : ::testing::Test {
    QObject context;
    QList<QUuid> posts;
    WindowFitTest()
    {
        // The center is shared by the whole process, and each test uses new UUIDs, so entries left
        // by another test cannot hide a first post.
        NotificationCenter::shared().observe(
            WindowFit::changed(), &context, [this](const Notification& note) {
                posts << note.userInfo.value(WindowFit::documentIDKey()).toUuid();
            });
    }
};

TEST_F(WindowFitTest, TheFirstRootAlwaysPostsAndAnUnchangedOneNever)
{
    const QUuid doc = QUuid::createUuid();
    // Posts although 0 is also the default: having no entry is not the same as an entry with root
    // 0.
    WindowFit::noteRoot(doc, 0);
    EXPECT_EQ(posts, QList<QUuid> { doc });
    WindowFit::noteRoot(doc, 0);
    EXPECT_EQ(posts.size(), 1);
    WindowFit::noteRoot(doc, 812);
    EXPECT_EQ(posts.size(), 2);
    EXPECT_EQ(WindowFit::partsOf(doc).root, 812);
}

TEST_F(WindowFitTest, RowAndStatusNeedsMakeTheEntryWithoutPosting)
{
    const QUuid doc = QUuid::createUuid();
    WindowFit::noteRowNeeds(doc, 484);
    WindowFit::noteStatusNeeds(doc, 300);
    EXPECT_TRUE(posts.isEmpty());
    // The entry exists with root 0, so a first root of 0 changes nothing.
    WindowFit::noteRoot(doc, 0);
    EXPECT_TRUE(posts.isEmpty());
    EXPECT_EQ(WindowFit::partsOf(doc), (WindowFit::Parts { 0, 484, 300 }));
    // An unknown document reads as all zeros.
    EXPECT_EQ(WindowFit::partsOf(QUuid::createUuid()), WindowFit::Parts {});
}

TEST_F(WindowFitTest, TwoCatalogsKeepTheirOwnEntries)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    WindowFit::noteRoot(a, 900);
    WindowFit::noteRoot(b, 900);
    // Both post for the same 900, since a root is compared only with its own document's last one.
    EXPECT_EQ(posts, (QList<QUuid> { a, b }));
    WindowFit::noteRowNeeds(a, 500);
    EXPECT_EQ(WindowFit::partsOf(b).rowNeeds, 0);
}

} // namespace
} // namespace vt
