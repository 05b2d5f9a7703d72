/*
 * Drives ReadAhead over a real descriptor and over bytes in memory, checking both the bytes it
 * returns and how many it took from the file. The fixture writes a known pattern and registers a
 * box for the thread, so `own` shows whether a request was answered from the chunk already held or
 * caused a new read. The last tests take DetailsIO alone: a box belongs to one thread, while the
 * totals are shared by all of them.
 */
#include "metadata/ReadAhead.h"
#include "metadata/DetailsIO.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

using namespace vt;

namespace {

// The product alone would repeat every 256 bytes, so i / 251 adds a slow drift: index 0 gives 0,
// index 256 gives 1793 & 0xFF = 1. Bytes taken from a wrong chunk then differ from the expected
// ones.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// A file of known bytes, open for reading, with a box counting what is read.
class ReadAheadFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A little more than three chunks of 65,536 (196,608), which leaves room for several
        // refills and a short read at the end.
        content = pattern(200000);
        ASSERT_TRUE(folder.write("movie.mov", content));
        fd = ::open(folder.file("movie.mov").toLocal8Bit().constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        DetailsIO::setBox(&box);
    }
    void TearDown() override
    {
        // The box is a member of the fixture, so the thread must stop pointing at it before the
        // fixture is destroyed.
        DetailsIO::setBox(nullptr);
        ::close(fd);
    }

    test::TempFolder folder;
    QByteArray content;
    int fd = -1;
    DetailsIO::Box box;
};

} // namespace

TEST_F(ReadAheadFile, RequestsInsideTheChunkReadOnce)
{
    ReadAhead reader(fd);
    EXPECT_EQ(reader.bytes(0, 8), content.first(8));
    EXPECT_EQ(box.f.own, 65536);
    EXPECT_EQ(reader.bytes(1000, 16), content.mid(1000, 16));
    // 65,528 + 8 = 65,536: the request ends on the chunk's last byte and needs no new read.
    EXPECT_EQ(reader.bytes(65528, 8), content.mid(65528, 8));
    EXPECT_EQ(box.f.own, 65536);
}

TEST_F(ReadAheadFile, RequestRunningPastTheChunkRereadsFromItsOffset)
{
    ReadAhead reader(fd);
    ASSERT_TRUE(reader.bytes(0, 4));
    // Two of the eight bytes lie past the chunk. The whole request is read afresh from 65,530, the
    // six bytes already held included.
    EXPECT_EQ(reader.bytes(65530, 8), content.mid(65530, 8));
    EXPECT_EQ(box.f.own, 2 * 65536);
    // The new chunk starts at 65,530: bytes before it need another read.
    EXPECT_EQ(reader.bytes(65530 + 65535, 1), content.mid(65530 + 65535, 1));
    // Byte 131,065 is the last one of the chunk that begins at 65,530.
    EXPECT_EQ(box.f.own, 2 * 65536);
    EXPECT_EQ(reader.bytes(65529, 1), content.mid(65529, 1));
    EXPECT_EQ(box.f.own, 3 * 65536);
}

TEST_F(ReadAheadFile, LargeRequestReadsExactlyItsSize)
{
    ReadAhead reader(fd);
    EXPECT_EQ(reader.bytes(0, 100000), content.first(100000));
    EXPECT_EQ(box.f.own, 100000);
    // The large read stays in memory as the current chunk, so its last ten bytes cost nothing.
    EXPECT_EQ(reader.bytes(99990, 10), content.mid(99990, 10));
    EXPECT_EQ(box.f.own, 100000);
    // Near the end only what is left comes back.
    EXPECT_EQ(reader.bytes(150000, 100000), content.mid(150000));
    // Only the 50,000 bytes that came back are added, not the 100,000 asked for.
    EXPECT_EQ(box.f.own, 150000);
}

TEST_F(ReadAheadFile, EndOfFileNeverGivesOldBytes)
{
    ReadAhead reader(fd);
    ASSERT_TRUE(reader.bytes(0, 4));
    // An offset equal to the file's size gives nullopt, not an empty array.
    EXPECT_EQ(reader.bytes(200000, 4), std::nullopt);
    EXPECT_EQ(reader.bytes(500000, 4), std::nullopt);
    EXPECT_EQ(reader.bytes(199998, 4), content.mid(199998));
    // Adding 4 to this offset would wrap round to 3, a place near the start of the file.
    EXPECT_EQ(reader.bytes(std::numeric_limits<std::uint64_t>::max(), 4), std::nullopt);
    EXPECT_EQ(reader.bytes(0, -1), std::nullopt);
}

TEST_F(ReadAheadFile, ZeroBytesStillRefillsAtTheOffset)
{
    ReadAhead reader(fd);
    ASSERT_TRUE(reader.bytes(0, 4));
    // 120,000 lies outside the first chunk, so even an empty request moves the chunk there.
    const std::optional<QByteArray> none = reader.bytes(120000, 0);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_EQ(box.f.own, 65536 + 65536);
    // Served from the chunk that starts at 120,000.
    EXPECT_EQ(reader.bytes(130000, 4), content.mid(130000, 4));
    EXPECT_EQ(box.f.own, 65536 + 65536);
}

TEST_F(ReadAheadFile, ReadsWithoutABoxAreNotCounted)
{
    DetailsIO::setBox(nullptr);
    ReadAhead reader(fd);
    EXPECT_EQ(reader.bytes(10, 4), content.mid(10, 4));
    EXPECT_EQ(box.f.own, 0);
    EXPECT_EQ(DetailsIO::box(), nullptr);
}

TEST(ReadAheadTest, UnreadableHandleGivesNothing)
{
    ReadAhead reader(987); // a descriptor that is not open
    EXPECT_EQ(reader.bytes(0, 4), std::nullopt);
}

TEST(ReadAheadTest, BytesInMemory)
{
    const QByteArray ten = "0123456789";
    ReadAhead reader(ten);
    EXPECT_EQ(reader.bytes(8, 4), QByteArray("89"));
    EXPECT_EQ(reader.bytes(10, 1), std::nullopt);
    EXPECT_EQ(reader.bytes(2, 3), QByteArray("234"));
    EXPECT_EQ(reader.bytes(0, 10), ten);
    EXPECT_EQ(reader.bytes(3, 0), QByteArray());
    EXPECT_EQ(ReadAhead(QByteArray()).bytes(0, 1), std::nullopt);
}

TEST(DetailsIOTest, TotalsKeepTheFirstLargestAndResetOnlyIt)
{
    DetailsIO::Totals totals;
    totals.add({ 500, 1, 0, 2 }, "a.jpg");
    // A tie: 500 is not more than 500, so the first name stays.
    totals.add({ 500, 1, 1, 0 }, "b.jpg");
    DetailsIO::Totals::Snapshot s = totals.snapshot();
    EXPECT_EQ(s.files, 2);
    EXPECT_EQ(s.own, 1000);
    EXPECT_EQ(s.largest, 500);
    EXPECT_EQ(s.largestName, "a.jpg");
    EXPECT_EQ(s.imageIO, 2);
    EXPECT_EQ(s.avFoundation, 1);
    EXPECT_EQ(s.exifTool, 2);

    totals.resetLargest();
    s = totals.snapshot();
    EXPECT_EQ(s.largest, 0);
    EXPECT_EQ(s.largestName, "");
    EXPECT_EQ(s.own, 1000);
    // Zero bytes do not beat a largest of 0, so the name stays empty, yet the file is counted.
    totals.add({ 0, 0, 0, 0 }, "empty.jpg");
    EXPECT_EQ(totals.snapshot().largestName, "");
    totals.add({ 3, 0, 0, 0 }, "tiny.jpg");
    EXPECT_EQ(totals.snapshot().largestName, "tiny.jpg");
    EXPECT_EQ(totals.snapshot().files, 4);
}

TEST(DetailsIOTest, BoxBelongsToItsThread)
{
    DetailsIO::Box mine;
    DetailsIO::setBox(&mine);
    // Starts as &mine, so a null afterwards can only have come from the other thread.
    DetailsIO::Box* seenElsewhere = &mine;
    std::thread([&] { seenElsewhere = DetailsIO::box(); }).join();
    EXPECT_EQ(seenElsewhere, nullptr);
    EXPECT_EQ(DetailsIO::box(), &mine);
    DetailsIO::setBox(nullptr);
}

TEST(DetailsIOTest, TotalsAreSharedByEveryThread)
{
    DetailsIO::Totals& totals = DetailsIO::totals();
    const DetailsIO::Totals::Snapshot before = totals.snapshot();
    // The totals outlive each test, so sums are compared with `before`. The largest is no sum and
    // must be reset for 700 to win.
    totals.resetLargest();
    std::thread([] { DetailsIO::totals().add({ 700, 1, 2, 3 }, "far.mov"); }).join();
    const DetailsIO::Totals::Snapshot after = totals.snapshot();
    EXPECT_EQ(after.files, before.files + 1);
    EXPECT_EQ(after.own, before.own + 700);
    EXPECT_EQ(after.imageIO, before.imageIO + 1);
    EXPECT_EQ(after.avFoundation, before.avFoundation + 2);
    EXPECT_EQ(after.exifTool, before.exifTool + 3);
    EXPECT_EQ(after.largest, 700);
    EXPECT_EQ(after.largestName, "far.mov");
}
