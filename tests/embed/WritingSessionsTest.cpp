#include "EmbedFixtures.h"

#include "embed/EmbedCommands.h"
#include "embed/LabelEmbed.h"
#include "embed/WriterWarmUp.h"
#include "metadata/ExifToolSession.h"
#include "metadata/ReadingPool.h"
#include "platform/AppTemp.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Value = MetaFieldWriter::Value;

class WritingSessionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::writingToolsMissing())
            GTEST_SKIP() << "exiftool or ImageMagick missing";
        ReadingPool::shared().endWriters();
    }
    void TearDown() override { ReadingPool::shared().endWriters(); }

    QString picture(const QString& name)
    {
        const QString path = folder.file(name);
        EXPECT_TRUE(test::makePicture(path));
        return path;
    }
    // Writes a rating into the file as one embed run does, ending with the run's end.
    void run(const QString& path, int rating)
    {
        const QList<EmbedCommands::Outcome> outcomes = EmbedCommands::embed(
            { EmbedCommands::File { { test::fieldEdit(MetaField::rating, Value::numeric(rating)) }, path } });
        ASSERT_EQ(outcomes.size(), 1);
        EXPECT_FALSE(outcomes.first().error);
        LabelEmbed::endSession();
    }
    // Scratch folders of the warm-up left in the temporary folder.
    static int warmUpScratchLeft()
    {
        return int(QDir(AppTemp::path())
                .entryList({ QStringLiteral("LabelEmbed-*") }, QDir::Dirs | QDir::NoDotAndDotDot)
                .size());
    }

    test::TempFolder folder;
};

// The end of a run leaves its session warm: the next run writes with it.
TEST_F(WritingSessionsTest, ASecondRunStartsNoSession)
{
    const QString path = picture(QStringLiteral("photo.jpg"));
    const std::uint64_t before = ExifToolSession::startCount();
    run(path, 2);
    EXPECT_EQ(ExifToolSession::startCount() - before, 1u);
    run(path, 5);
    EXPECT_EQ(ExifToolSession::startCount() - before, 1u);
    EXPECT_EQ(test::readTags(path).value("XMP-xmp:Rating").toInt(), 5);
}

// A write that finds no idle session waits for one warming up instead of starting its own.
TEST_F(WritingSessionsTest, AWriteTakesTheSessionWarmingUp)
{
    const QString path = picture(QStringLiteral("photo.jpg"));
    const std::uint64_t before = ExifToolSession::startCount();
    WriterWarmUp::start(1);
    run(path, 3);
    EXPECT_EQ(ExifToolSession::startCount() - before, 1u);
    EXPECT_EQ(test::readTags(path).value("XMP-xmp:Rating").toInt(), 3);
}

// Sessions warmed before a run are the ones it writes with, and the warm-up leaves nothing behind.
TEST_F(WritingSessionsTest, WarmedSessionsAreTheOnesARunUses)
{
    const int scratchBefore = warmUpScratchLeft();
    WriterWarmUp::start(2);
    ASSERT_TRUE(test::waitUntil([] { return ReadingPool::shared().idleWriterCount() == 2; }));
    // Asking again for as many starts none.
    const std::uint64_t before = ExifToolSession::startCount();
    WriterWarmUp::start(2);
    EXPECT_EQ(ReadingPool::shared().idleWriterCount(), 2);
    run(picture(QStringLiteral("photo.jpg")), 4);
    EXPECT_EQ(ExifToolSession::startCount() - before, 0u);
    EXPECT_EQ(warmUpScratchLeft(), scratchBefore);
}

// Lingering sessions end once the linger has passed with none lent.
TEST_F(WritingSessionsTest, IdleSessionsEndAfterTheLinger)
{
    ReadingPool::Timing timing;
    timing.writerLinger = 0.05;
    ReadingPool pool(timing);
    std::shared_ptr<ExifToolSession> session = pool.lendWriter();
    pool.giveBackWriter(session);
    ASSERT_EQ(pool.idleWriterCount(), 1);
    pool.lingerWriters();
    EXPECT_TRUE(test::waitUntil([&] { return pool.idleWriterCount() == 0; }));
    EXPECT_TRUE(test::waitUntil([&] { return !session->isAlive(); }));
}

// At the end of the application no writing session outlives it, nor one given back later.
TEST_F(WritingSessionsTest, TheEndOfTheApplicationEndsEveryWriter)
{
    ReadingPool pool;
    std::shared_ptr<ExifToolSession> idle = pool.lendWriter();
    std::shared_ptr<ExifToolSession> lent = pool.lendWriter();
    pool.giveBackWriter(idle);
    pool.lingerWriters();
    pool.endOfRun();
    EXPECT_EQ(pool.idleWriterCount(), 0);
    EXPECT_FALSE(idle->isAlive());
    pool.giveBackWriter(lent);
    EXPECT_EQ(pool.idleWriterCount(), 0);
    EXPECT_FALSE(lent->isAlive());
}

} // namespace
} // namespace vt
