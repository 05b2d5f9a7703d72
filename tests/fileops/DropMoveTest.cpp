#include "fileops/DropMove.h"

#include "fileops/NameClashMemory.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace vt {
namespace {

using namespace vt::test;

using Kind = DropJob::Result::Kind;
using Op = DropRule::Operation;

// Delivery into temporary folders: "a" and "b" share a drive, "other" stands
// for another drive (its device is told apart by the disk seam).
class DropMoveTest : public ::testing::Test {
protected:
    TempFolder root;
    QString a, b, other;
    DropMove::Disk disk = DropMove::Disk::system();
    QStringList trashed;
    bool trashFails = false;
    double uptime = 100;
    DropJob job { 1, 10, 6 };

    void SetUp() override
    {
        NameClashMemory::forget(UserDefaults::shared());
        a = root.file("a");
        b = root.file("b");
        other = root.file("other");
        for (const QString& folder : { a, b, other })
            QDir().mkpath(folder);
        const auto system = disk.device;
        disk.device = [this, system](const QString& folder) -> std::optional<quint64> {
            if (folder.startsWith(other))
                return 2;
            return system(folder) ? std::optional<quint64>(1) : std::nullopt;
        };
        disk.trash = [this](const QString& path) {
            trashed << path;
            if (trashFails)
                return DropMove::Step::failedWith(QStringLiteral("no Trash here"));
            QFile::remove(path);
            return DropMove::Step::ok();
        };
        disk.uptime = [this] { return uptime; };
    }
    void TearDown() override { NameClashMemory::forget(UserDefaults::shared()); }

    QString make(const QString& folder, const QString& name, const QByteArray& bytes = "photo")
    {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    DropJob::Result perform(const QString& source, const QString& destination)
    {
        return DropMove::perform(job, source, destination, disk);
    }
    void answer(ClashAnswer answer, bool dontShowAgain = false)
    {
        job.askClash
            = [this, answer, dontShowAgain](const QString& name, const QString& folder, bool moving) {
                  asked << QStringLiteral("%1 in %2 %3").arg(name, folder, moving ? "moving" : "copying");
                  return ClashReply { answer, dontShowAgain, false };
              };
    }
    QStringList asked;
};

TEST_F(DropMoveTest, TheOperationRule)
{
    struct Case {
        bool option, command, same;
        Op op;
    };
    const Case cases[] = {
        { false, false, true, Op::move },
        { true, false, true, Op::copy },
        { false, true, true, Op::move },
        { false, false, false, Op::copy },
        { false, true, false, Op::move },
        { true, true, false, Op::copy },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropMove::operation(c.option, c.command, c.same), c.op) << c.option << c.command << c.same;
}

TEST_F(DropMoveTest, DeliveriesWithinAndAcrossDrives)
{
    // Within a drive, no key: moved.
    const QString one = make(a, "one.jpg", "1");
    EXPECT_EQ(perform(one, b + "/one.jpg").kind, Kind::moved);
    EXPECT_FALSE(QFile::exists(one));
    EXPECT_EQ(read(b + "/one.jpg"), "1");

    // Within a drive with Alt: copied.
    job.option = true;
    const QString two = make(a, "two.jpg", "2");
    EXPECT_EQ(perform(two, b + "/two.jpg").kind, Kind::copied);
    EXPECT_EQ(read(two), "2");
    EXPECT_EQ(read(b + "/two.jpg"), "2");
    job.option = false;

    // Across drives, no key: copied; with Ctrl: moved (copy, then the source removed).
    const QString three = make(a, "three.jpg", "3");
    EXPECT_EQ(perform(three, other + "/three.jpg").kind, Kind::copied);
    EXPECT_TRUE(QFile::exists(three));
    job.command = true;
    const QString four = make(a, "four.jpg", "4");
    EXPECT_EQ(perform(four, other + "/four.jpg").kind, Kind::moved);
    EXPECT_FALSE(QFile::exists(four));
    EXPECT_EQ(read(other + "/four.jpg"), "4");

    std::lock_guard guard(job.lock);
    EXPECT_EQ(job.moved, 2);
    EXPECT_EQ(job.copied, 2);
    EXPECT_EQ(job.done, 4);
    EXPECT_EQ(job.firstOp, Op::move);
    EXPECT_EQ(job.records.value(four).destination, other + "/four.jpg");
    EXPECT_EQ(job.volumes.size(), 3); // looked up once per folder
}

TEST_F(DropMoveTest, DroppedOntoItsOwnFolderIsUntouched)
{
    answer(ClashAnswer::replace);
    const QString file = make(a, "own.jpg");
    EXPECT_EQ(perform(file, a + "/own.jpg").kind, Kind::untouched);
    EXPECT_EQ(read(file), "photo");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(trashed.isEmpty());
}

TEST_F(DropMoveTest, APathDifferingOnlyInCaseIsAnotherFileWhereCaseCounts)
{
    // "trip/own.jpg" dropped on the folder "Trip", which holds its own
    // "own.jpg": on this file system that is another file, so the drop is a
    // clash to ask about, not a drop onto the source's own folder.
    const QString lower = root.file("trip");
    const QString upper = root.file("Trip");
    QDir().mkpath(lower);
    QDir().mkpath(upper);
    const QString source = make(lower, "own.jpg", "source");
    const QString there = make(upper, "own.jpg", "another");
    ASSERT_FALSE(disk.sameEntry(source, there));
    answer(ClashAnswer::keepBoth);
    EXPECT_EQ(perform(source, upper + "/own.jpg").kind, Kind::moved);
    EXPECT_EQ(asked, QStringList { "own.jpg in Trip moving" });
    EXPECT_EQ(read(there), "another");
    EXPECT_EQ(read(upper + "/own 2.jpg"), "source");

    // On a drive that ignores case both spellings reach the source itself:
    // left untouched, nothing asked.
    const QString same = make(lower, "same.jpg");
    disk.sameEntry = [](const QString&, const QString&) { return true; };
    const auto exists = disk.exists;
    disk.exists
        = [exists, upper](const QString& path) { return path == upper + "/same.jpg" || exists(path); };
    asked.clear();
    EXPECT_EQ(perform(same, upper + "/same.jpg").kind, Kind::untouched);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(QFile::exists(same));
}

TEST_F(DropMoveTest, ClashAnswers)
{
    // Keep Both: two files of one job get two different free names.
    answer(ClashAnswer::keepBoth);
    make(b, "x.jpg", "old");
    const QString x1 = make(a, "x.jpg", "first");
    const QString x2 = make(root.path(), "x.jpg", "second");
    EXPECT_EQ(perform(x1, b + "/x.jpg").kind, Kind::moved);
    EXPECT_EQ(perform(x2, b + "/x.jpg").kind, Kind::moved);
    EXPECT_EQ(read(b + "/x.jpg"), "old");
    EXPECT_EQ(read(b + "/x 2.jpg"), "first");
    EXPECT_EQ(read(b + "/x 3.jpg"), "second");

    // Replace: the file already there goes to the Trash first.
    answer(ClashAnswer::replace);
    make(b, "r.jpg", "old");
    const QString r = make(a, "r.jpg", "new");
    EXPECT_EQ(perform(r, b + "/r.jpg").kind, Kind::moved);
    EXPECT_EQ(trashed, QStringList { b + "/r.jpg" });
    EXPECT_EQ(read(b + "/r.jpg"), "new");

    // Replace when the Trash refuses: failed, the file there is left alone.
    trashFails = true;
    make(b, "t.jpg", "kept");
    const QString t = make(a, "t.jpg", "new");
    const DropJob::Result refused = perform(t, b + "/t.jpg");
    EXPECT_EQ(refused.kind, Kind::failed);
    EXPECT_EQ(refused.reason,
        QStringLiteral("the file already there could not be moved to the Trash: no Trash here"));
    EXPECT_EQ(read(b + "/t.jpg"), "kept");
    EXPECT_EQ(read(t), "new");

    std::lock_guard guard(job.lock);
    EXPECT_EQ(job.keptBoth, 2);
    EXPECT_EQ(job.replaced, 1);
    EXPECT_EQ(job.failed, 1);
}

TEST_F(DropMoveTest, StopLeavesThisAndLaterFilesUntouched)
{
    answer(ClashAnswer::stop, true);
    make(b, "s.jpg");
    const QString s = make(a, "s.jpg");
    const QString later = make(a, "later.jpg");
    EXPECT_EQ(perform(s, b + "/s.jpg").kind, Kind::untouched);
    EXPECT_EQ(perform(later, b + "/later.jpg").kind, Kind::untouched);
    EXPECT_TRUE(QFile::exists(later));
    // A Stop is never remembered.
    EXPECT_FALSE(NameClashMemory::remembered());
    uptime += 1;
    EXPECT_TRUE(job.isFinished(uptime, 5));
    std::lock_guard guard(job.lock);
    EXPECT_TRUE(job.stop);
    EXPECT_EQ(job.untouched, 2);
    EXPECT_EQ(job.records.value(later).result.kind, Kind::untouched);
}

TEST_F(DropMoveTest, ARememberedAnswerAsksNoQuestion)
{
    answer(ClashAnswer::keepBoth, true);
    make(b, "m.jpg");
    const QString first = make(a, "m.jpg");
    EXPECT_EQ(perform(first, b + "/m.jpg").kind, Kind::moved);
    EXPECT_EQ(asked.size(), 1);
    make(a, "m.jpg");
    EXPECT_EQ(perform(a + "/m.jpg", b + "/m.jpg").kind, Kind::moved);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(QFile::exists(b + "/m 3.jpg"));
}

TEST_F(DropMoveTest, NoQuestionOrAVanishedSource)
{
    // Without a question a taken name leaves the file where it is.
    make(b, "n.jpg", "there");
    const QString n = make(a, "n.jpg", "here");
    EXPECT_EQ(perform(n, b + "/n.jpg").kind, Kind::nameTaken);
    EXPECT_EQ(read(b + "/n.jpg"), "there");
    EXPECT_EQ(read(n), "here");

    const DropJob::Result gone = perform(a + "/gone.jpg", b + "/gone.jpg");
    EXPECT_EQ(gone.kind, Kind::failed);
    EXPECT_EQ(gone.reason, QStringLiteral("the file is not where it was"));

    std::lock_guard guard(job.lock);
    ASSERT_EQ(job.clashes.size(), 1);
    EXPECT_EQ(job.clashes.first().name, QStringLiteral("n.jpg"));
    EXPECT_EQ(job.clashes.first().folder, QStringLiteral("b"));
}

TEST_F(DropMoveTest, AReceiverAskingForFewerFilesEndsTheJobAfterAQuietSpell)
{
    EXPECT_FALSE(job.isFinished(uptime, 5));
    EXPECT_EQ(perform(make(a, "q.jpg"), b + "/q.jpg").kind, Kind::moved);
    EXPECT_FALSE(job.isFinished(uptime + 4.9, 5));
    EXPECT_TRUE(job.isFinished(uptime + 5, 5));
    {
        std::lock_guard guard(job.lock);
        job.queuedOperations = 1;
    }
    EXPECT_FALSE(job.isFinished(uptime + 60, 5));
}

TEST_F(DropMoveTest, MovingFollowsWhatWasDelivered)
{
    EXPECT_TRUE(job.moving());
    job.option = true;
    EXPECT_FALSE(job.moving());
    EXPECT_EQ(perform(make(a, "c.jpg"), b + "/c.jpg").kind, Kind::copied);
    job.option = false;
    EXPECT_FALSE(job.moving());
}

TEST_F(DropMoveTest, ConcurrentKeepBothNeverPickTheSameName)
{
    answer(ClashAnswer::keepBoth);
    make(b, "k.jpg");
    QStringList sources;
    for (int i = 0; i < 12; ++i) {
        const QString folder = root.file(QStringLiteral("s%1").arg(i));
        QDir().mkpath(folder);
        sources << make(folder, "k.jpg", QByteArray::number(i));
    }
    std::vector<std::thread> workers;
    for (const QString& source : sources)
        workers.emplace_back([this, source] { perform(source, b + "/k.jpg"); });
    for (std::thread& worker : workers)
        worker.join();
    QSet<QByteArray> contents;
    for (int n = 2; n <= 13; ++n)
        contents.insert(read(b + QStringLiteral("/k %1.jpg").arg(n)));
    EXPECT_EQ(contents.size(), 12);
    EXPECT_FALSE(contents.contains("(none)"));
}

} // namespace
} // namespace vt
