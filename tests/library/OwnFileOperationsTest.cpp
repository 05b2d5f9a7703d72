#include "library/OwnFileOperations.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace vt {
namespace {

const QUuid a = QUuid::createUuid();
const QUuid b = QUuid::createUuid();
const QUuid c = QUuid::createUuid();

// Two operations on one item: it stays under way until both have ended; an
// end said twice, or said and then followed by the mark's going, counts once.
TEST(OwnFileOperationsTest, AnItemIsUnderWayUntilEveryOperationOnItHasEnded)
{
    OwnFileOperations operations;
    std::shared_ptr<OwnFileOperations::Mark> trash = operations.begin({ a, b });
    std::shared_ptr<OwnFileOperations::Mark> rename = operations.begin({ b });
    EXPECT_EQ(operations.underWay(), (QSet<QUuid> { a, b }));

    trash->end();
    trash->end();
    EXPECT_EQ(operations.underWay(), QSet<QUuid> { b });
    trash.reset();
    EXPECT_EQ(operations.underWay(), QSet<QUuid> { b });

    // A mark that goes without an end said ends with it.
    rename.reset();
    EXPECT_TRUE(operations.underWay().isEmpty());
}

// A watch holds the items whose operation began after it was made, also once
// that operation has ended; nothing of what began before it.
TEST(OwnFileOperationsTest, AWatchKeepsWhatBeganWhileItWatched)
{
    OwnFileOperations operations;
    const std::shared_ptr<OwnFileOperations::Mark> before = operations.begin({ a });
    const std::shared_ptr<OwnFileOperations::Watch> first = operations.watch();
    operations.begin({ b })->end();
    const std::shared_ptr<OwnFileOperations::Watch> second = operations.watch();
    const std::shared_ptr<OwnFileOperations::Mark> during = operations.begin({ c });

    EXPECT_EQ(first->begun(), (QSet<QUuid> { b, c }));
    EXPECT_EQ(second->begun(), QSet<QUuid> { c });
    EXPECT_EQ(operations.underWay(), (QSet<QUuid> { a, c }));
}

// A check run's watch and an operation's mark may outlive their catalog: the
// watch still tells what it saw, the mark ends without touching the catalog.
TEST(OwnFileOperationsTest, AWatchAndAMarkMayOutliveTheirCatalog)
{
    std::shared_ptr<OwnFileOperations::Watch> watch;
    std::shared_ptr<OwnFileOperations::Mark> mark;
    {
        OwnFileOperations operations;
        watch = operations.watch();
        mark = operations.begin({ a });
    }
    mark->end();
    mark.reset();
    EXPECT_EQ(watch->begun(), QSet<QUuid> { a });
}

} // namespace
} // namespace vt
