/*
 * Checks that FileFacts keeps the main thread from waiting on a disk: there it answers from its
 * cache and queues a read, while other threads read at once. FakeReads stands in for the disk, the
 * reachability check, the background queue and the thread check, so a test decides when a queued
 * read runs. The last test reads real files.
 */
#include "filestate/FileFacts.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vt {
namespace {

struct FakeReads {
    QList<std::function<void()>> queued;
    bool reachable = true;
    bool mainThread = true;
    int reads = 0;
    FileFacts::Facts onDisk { 5, PlistDate { 1.0 }, PlistDate { 2.0 }, QStringLiteral("JPEG image") };

    // The functions capture this, so the FakeReads must outlive the FileFacts made from it, and
    // its fields can be changed between questions.
    FileFacts make()
    {
        return FileFacts({
            [this](const QString&) {
                ++reads;
                return onDisk;
            },
            [this](const QString&) { return reachable; },
            [this](std::function<void()> work) { queued.append(std::move(work)); },
            [this] { return mainThread; },
        });
    }
};

TEST(FileFactsTest, TheMainThreadGetsCachedFactsAndOneBackgroundReadPerPath)
{
    FakeReads fake;
    FileFacts facts = fake.make();
    const QString path = QStringLiteral("/home/u/a.jpg");
    EXPECT_FALSE(facts.facts(path).size);
    EXPECT_FALSE(facts.facts(path).size);
    ASSERT_EQ(fake.queued.size(), 1);
    EXPECT_EQ(fake.reads, 0);
    // Empties the queue before running the job, so the later isEmpty check sees just what was
    // queued after this point.
    std::exchange(fake.queued, {}).first()();
    EXPECT_EQ(facts.facts(path).size, 5);
    EXPECT_EQ(facts.facts(path).type, "JPEG image");

    // A file that changes later keeps its first facts on the main thread;
    // background work reads it every time.
    fake.onDisk.size = 6;
    EXPECT_EQ(facts.facts(path).size, 5);
    fake.mainThread = false;
    EXPECT_EQ(facts.facts(path).size, 6);
    // One read came from the queued job and one from the direct question off the main thread; the
    // cached answer in between cost none.
    EXPECT_EQ(fake.reads, 2);
    EXPECT_TRUE(fake.queued.isEmpty());
}

TEST(FileFactsTest, ADriveThatDoesNotAnswerIsNotAskedUntilItDoes)
{
    FakeReads fake;
    FileFacts facts = fake.make();
    fake.reachable = false;
    const QString path = QStringLiteral("/mnt/nas/a.jpg");
    EXPECT_FALSE(facts.facts(path).size);
    EXPECT_TRUE(fake.queued.isEmpty());
    fake.reachable = true;
    // The unreachable answer was not remembered for this path: the same question now queues a
    // read, though it still returns empty facts until that read has run.
    EXPECT_FALSE(facts.facts(path).size);
    EXPECT_EQ(fake.queued.size(), 1);
}

TEST(FileFactsTest, ReadsTheFileItself)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("a.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    const FileFacts::Facts read = FileFacts::read(path);
    EXPECT_EQ(read.size, 5);
    ASSERT_TRUE(read.modified);
    // The minute of tolerance allows for a slow run and for coarse file times.
    EXPECT_NEAR(read.modified->toDateTime().toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch(), 60);
    EXPECT_FALSE(read.type.value_or(QString()).isEmpty());
    const FileFacts::Facts none = FileFacts::read(folder.file(QStringLiteral("missing")));
    EXPECT_FALSE(none.size || none.created || none.modified || none.type);
}

} // namespace
} // namespace vt
