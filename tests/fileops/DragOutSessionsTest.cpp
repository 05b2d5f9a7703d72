/*
 * Checks the bookkeeping of drag sessions and the timed decisions about what became of each
 * dragged file. A session shields its items from begin() on; end() hands it over with a resolver
 * holding the pending ids, and adopt() takes in the outcomes of a step that ran on a copy of that
 * resolver. The resolver tests replace the disk with sets of paths and pass the time in as seconds
 * after the end of the drag, so no test has to wait. One resolver is kept through a test and
 * remembers what it saw, so steps run in rising time.
 */
#include "fileops/DragOutSessions.h"

#include "support/TestSupport.h"

#include <QFile>

#include <utime.h>

#include <gtest/gtest.h>

namespace vt {
namespace {

using namespace vt::test;

using Outcome = DragOutResolver::Outcome;
using SessionPtr = DragOutSessions::SessionPtr;

const QDateTime kEnd = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

QList<DragOutFollow::Target> targets(const QList<QUuid>& ids)
{
    QList<DragOutFollow::Target> list;
    for (const QUuid& id : ids)
        list.append(
            { id, QStringLiteral("/p/%1.jpg").arg(id.toString(QUuid::Id128)), std::nullopt, std::nullopt });
    return list;
}

TEST(DragOutSessionsTest, EndingOnceOnTheTrashOrElsewhere)
{
    DragOutSessions sessions;
    const QUuid a = QUuid::createUuid();
    const SessionPtr first = sessions.begin(targets({ a }), QStringList {});
    EXPECT_EQ(first->number, 1);
    EXPECT_EQ(sessions.shielded(), QSet<QUuid> { a });
    // A number that belongs to no session gives null.
    EXPECT_FALSE(sessions.end(99, 0, kEnd));

    const SessionPtr ended = sessions.end(1, DragOutSessions::kMoveBit, kEnd);
    ASSERT_EQ(ended, first);
    EXPECT_TRUE(ended->resolver->moveReported);
    EXPECT_EQ(ended->resolver->pending, QSet<QUuid> { a });
    EXPECT_FALSE(sessions.end(1, 0, kEnd)); // an end is taken once

    const SessionPtr trashed = sessions.begin(targets({ QUuid::createUuid() }), QStringList {});
    // A drop on the trash leaves nothing to resolve: end() gives null, the session is dropped and
    // its shield emptied. The pointer kept here still lets the test look at it.
    EXPECT_FALSE(sessions.end(trashed->number, DragOutSessions::kDeleteBit, kEnd));
    EXPECT_FALSE(sessions.session(trashed->number));
    EXPECT_TRUE(trashed->shielded.isEmpty());
}

TEST(DragOutSessionsTest, ANewerDragTakesOverItsItems)
{
    DragOutSessions sessions;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const SessionPtr never = sessions.begin(targets({ a }), QStringList {});
    // A drag that never reported its end is closed by the next one.
    const SessionPtr first = sessions.begin(targets({ a, b }), QStringList {});
    EXPECT_FALSE(sessions.isCurrent(never));
    EXPECT_TRUE(never->shielded.isEmpty());
    ASSERT_TRUE(sessions.end(first->number, 0, kEnd));

    const SessionPtr second = sessions.begin(targets({ b }), QStringList {});
    // Item b moves from the first session to the second, out of both its shield and its pending
    // ids. The union of the shields still covers a and b.
    EXPECT_EQ(first->shielded, QSet<QUuid> { a });
    EXPECT_EQ(first->resolver->pending, QSet<QUuid> { a });
    EXPECT_EQ(sessions.shielded(), (QSet<QUuid> { a, b }));

    // A step that ran meanwhile on the first session's old copy cannot settle b.
    DragOutResolver stale = *first->resolver;
    stale.pending = {};
    // The step reports on both items, but b now belongs to the newer drag, so just the outcome for
    // a is taken over. Accepting b would settle it as lost while the second drag is still running.
    const QHash<QUuid, Outcome> adopted
        = sessions.adopt(first, stale, { { a, Outcome::notMoved() }, { b, Outcome::lost() } }, true);
    EXPECT_EQ(adopted, (QHash<QUuid, Outcome> { { a, Outcome::notMoved() } }));
    EXPECT_TRUE(sessions.isSettled(first));
    EXPECT_FALSE(sessions.isSettled(second));
    sessions.finish(first);
    // A finished session accepts no outcome, even one it accepted before.
    EXPECT_TRUE(sessions.adopt(first, stale, { { a, Outcome::notMoved() } }, true).isEmpty());
    EXPECT_EQ(second->number, 3);
}

// One step of the resolver over a disk the test describes.
class DragOutResolverTest : public ::testing::Test {
protected:
    TempFolder folder;
    QUuid id = QUuid::createUuid();
    QString original = QStringLiteral("/p/a.jpg");
    QSet<QString> present { original };
    QSet<QString> unreachable;
    std::optional<QString> bookmarkSays;
    DragOutResolver resolver;
    DragOutResolver::Disk disk;
    std::unique_ptr<DragOutFollow> follow;

    void SetUp() override
    {
        resolver.originals = { { id, original } };
        resolver.endedAt = kEnd;
        resolver.pending = { id };
        // The functions read the sets at each call, so a test changes the disk between two steps
        // by changing a set.
        disk.exists = [this](const QString& path) { return present.contains(path); };
        disk.knownUnreachable = [this](const QString& path) { return unreachable.contains(path); };
        follow = std::make_unique<DragOutFollow>(QList<DragOutFollow::Target> { { id, original, 5,
                                                     QDateTime::fromSecsSinceEpoch(1000, Qt::UTC) } },
            QStringList {});
    }
    // Runs one step at that many seconds after the end. No value means the file is still
    // undecided.
    std::optional<Outcome> at(double seconds)
    {
        const QHash<QUuid, Outcome> out = resolver.step(
            kEnd.addMSecs(qint64(seconds * 1000)), *follow, [this](const QUuid&) { return bookmarkSays; },
            disk);
        if (!out.contains(id))
            return std::nullopt;
        return out.value(id);
    }
    // A copy elsewhere that the follower saw, of `size` bytes.
    QString copyOf(qint64 size)
    {
        const QString path = folder.file("a.jpg");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        file.close();
        // The same date as the target's, so the size alone decides: 2 bytes are a growing copy, 5
        // a complete one.
        struct utimbuf times {
            1000, 1000
        };
        ::utime(QFile::encodeName(path).constData(), &times);
        follow->consider(path);
        return path;
    }
};

TEST_F(DragOutResolverTest, AFileThatStaysWithNoCopyInSight)
{
    EXPECT_EQ(at(14.9), std::nullopt);
    // The limit itself counts: 14.9 s is too early, 15 s settles it.
    EXPECT_EQ(at(15), Outcome::notMoved());
}

TEST_F(DragOutResolverTest, AReportedMoveWaitsLonger)
{
    resolver.moveReported = true;
    EXPECT_EQ(at(59), std::nullopt);
    EXPECT_EQ(at(60), Outcome::notMoved());
}

TEST_F(DragOutResolverTest, ACompleteCopyElsewhereMeansCopied)
{
    copyOf(2);
    EXPECT_EQ(at(1), std::nullopt); // still growing
    copyOf(5);
    EXPECT_EQ(at(2), std::nullopt); // complete since now
    EXPECT_EQ(at(31.9), std::nullopt);
    // Thirty seconds count from the step that first saw the copy complete, at 2, not from the end
    // of the drag.
    EXPECT_EQ(at(32), Outcome::notMoved());
}

TEST_F(DragOutResolverTest, MovedOnItsOwnDriveOrToAnother)
{
    present.clear();
    bookmarkSays = QStringLiteral("/p/sub/a.jpg");
    EXPECT_EQ(at(0.5), Outcome::moved(QStringLiteral("/p/sub/a.jpg"), false));

    // Puts the id back as pending for a second round in which the bookmark knows nothing and the
    // follower's copy has to give the answer. The flag is then true instead of false.
    resolver.pending = { id };
    bookmarkSays.reset();
    const QString there = copyOf(5);
    EXPECT_EQ(at(1), Outcome::moved(there, true));
}

TEST_F(DragOutResolverTest, GoneWithoutATraceIsLostTenSecondsLater)
{
    present.clear();
    EXPECT_EQ(at(1), std::nullopt);
    EXPECT_EQ(at(10.9), std::nullopt);
    // Back again: the gone-since date is dropped.
    present.insert(original);
    EXPECT_EQ(at(11), std::nullopt);
    present.clear();
    // Ten seconds count anew from here, giving 22. Had the absence first seen at 1 still counted,
    // this step would already be 11 s later and report a loss.
    EXPECT_EQ(at(12), std::nullopt);
    EXPECT_EQ(at(22), Outcome::lost());
}

TEST_F(DragOutResolverTest, UnknownOrUnreachableFilesAreNotMovedAtOnce)
{
    unreachable.insert(original);
    EXPECT_EQ(at(0), Outcome::notMoved());
    // An id without an entry in originals must still get an outcome in its first step, or it would
    // stay pending.
    resolver.pending = { QUuid::createUuid() };
    EXPECT_EQ(resolver.step(kEnd, *follow, {}, disk).size(), 1);
}

TEST_F(DragOutResolverTest, AFileInPlaceSettlesAfterFourHoursWhateverTheCopies)
{
    // An unfinished copy of 2 bytes keeps the question open past the 15 s limit. Four hours are
    // 14400 s, so 14000 still waits and 14401 settles.
    copyOf(2);
    EXPECT_EQ(at(14000), std::nullopt);
    EXPECT_EQ(at(14401), Outcome::notMoved());
}

} // namespace
} // namespace vt
