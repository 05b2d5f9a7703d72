/*
 * Checks HttpHeadReader on whole, broken and oversized response heads, on looking up fields, and
 * on how much it takes in. Table cases go through two helpers, one giving all the bytes at once
 * and one giving them singly, and both must reach the same status, fields and bound on bytes
 * taken. The remaining tests feed a reader directly, to look at repeated fields and at input that
 * never ends.
 */
#include "platform/HttpHeadReader.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

using Status = HttpHeadReader::Status;

// The reader's verdict on `bytes` given whole, and given one byte at a time.
struct Verdict {
    Status status;
    HttpHeadReader::Head head;
    // What followed the blank line that ends the head, which is where the body begins.
    QByteArray rest;
    qsizetype taken;
};

Verdict readWhole(const QByteArray& bytes, qsizetype maxBytes)
{
    HttpHeadReader reader(maxBytes);
    reader.add(bytes);
    return { reader.status(), reader.head(), reader.rest(), reader.taken() };
}

// Stops feeding at the first verdict and gathers the later bytes itself if the head was complete.
// The reader's own rest goes first, so the result can be compared with that of readWhole.
Verdict readByBytes(const QByteArray& bytes, qsizetype maxBytes)
{
    HttpHeadReader reader(maxBytes);
    QByteArray rest;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (reader.status() != Status::incomplete) {
            if (reader.status() == Status::complete)
                rest += bytes[i];
            // After malformed or tooLarge the remaining bytes are dropped, not counted as rest.
            continue;
        }
        reader.add(bytes.constData() + i, 1);
    }
    return { reader.status(), reader.head(), reader.rest() + rest, reader.taken() };
}

// Every name is different, and the lines are short, so that kMaxFields of them fit within
// kMaxBytes, as the case that must complete needs.
QByteArray fields(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "X-" + QByteArray::number(i) + ": v\r\n";
    return out;
}

} // namespace

TEST(HttpHeadReaderTest, HeadsAreReadOrRefused)
{
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype maxBytes;
        Status status;
        // Stays 0 when the status line itself is refused; a fault in a later line leaves the
        // status already read in place.
        int httpStatus;
        // Counts the fields accepted before the verdict: a folded line leaves the one field before
        // it, a line with no colon leaves none.
        qsizetype fieldCount;
    };
    // The byte limit covers the head with its closing blank line. The status line is 17 bytes and
    // "A: b" with two line ends is 8, so a limit of 25 completes and one of 24 is tooLarge.
    const Case cases[] = {
        { "fields and a body after", ok + "Content-Length: 4\r\nServer:  x y \r\n\r\nbody", 1024,
            Status::complete, 200, 2 },
        { "bare line feeds", "HTTP/1.0 404 Not Found\nA: b\n\n", 1024, Status::complete, 404, 1 },
        { "no reason", "HTTP/1.1 204\r\n\r\n", 1024, Status::complete, 204, 0 },
        { "empty value", ok + "A:\r\n\r\n", 1024, Status::complete, 200, 1 },
        { "not yet ended", ok + "A: b\r\n", 1024, Status::incomplete, 200, 1 },
        { "not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", 1024, Status::malformed, 0, 0 },
        { "HTTP/2 status line", "HTTP/2 200\r\n\r\n", 1024, Status::malformed, 0, 0 },
        { "status of two digits", "HTTP/1.1 20 OK\r\n\r\n", 1024, Status::malformed, 0, 0 },
        { "status of four digits", "HTTP/1.1 2000 OK\r\n\r\n", 1024, Status::malformed, 0, 0 },
        { "status below 100", "HTTP/1.1 099 x\r\n\r\n", 1024, Status::malformed, 0, 0 },
        { "blank line first", "\r\n" + ok + "\r\n", 1024, Status::malformed, 0, 0 },
        { "folded line", ok + "A: b\r\n c\r\n\r\n", 1024, Status::malformed, 200, 1 },
        { "no colon", ok + "A b\r\n\r\n", 1024, Status::malformed, 200, 0 },
        { "space before the colon", ok + "A : b\r\n\r\n", 1024, Status::malformed, 200, 0 },
        { "empty name", ok + ": b\r\n\r\n", 1024, Status::malformed, 200, 0 },
        { "control byte in a value",
            ok
                + "A: b\x01"
                  "c\r\n\r\n",
            1024, Status::malformed, 200, 0 },
        { "carriage return inside a value", ok + "A: b\rc\r\n\r\n", 1024, Status::malformed, 200, 0 },
        { "exactly at the byte limit", ok + "A: b\r\n\r\n", ok.size() + 8, Status::complete, 200, 1 },
        { "one byte over the limit", ok + "A: b\r\n\r\n", ok.size() + 7, Status::tooLarge, 200, 1 },
        { "a line that never ends", ok + "A: " + QByteArray(5000, 'a'), 4096, Status::tooLarge, 200, 0 },
        { "the most fields", ok + fields(HttpHeadReader::kMaxFields) + "\r\n", HttpHeadReader::kMaxBytes,
            Status::complete, 200, HttpHeadReader::kMaxFields },
        { "one field too many", ok + fields(HttpHeadReader::kMaxFields + 1) + "\r\n",
            HttpHeadReader::kMaxBytes, Status::tooLarge, 200, HttpHeadReader::kMaxFields },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Verdict& v : { readWhole(c.bytes, c.maxBytes), readByBytes(c.bytes, c.maxBytes) }) {
            EXPECT_EQ(v.status, c.status);
            EXPECT_EQ(v.head.status, c.httpStatus);
            EXPECT_EQ(v.head.fields.size(), c.fieldCount);
            // One byte past the limit may be taken, which is enough to tell that a head is too
            // long.
            EXPECT_LE(v.taken, c.maxBytes + 1);
        }
    }

    // The first case again, for its contents: names match in any case, and the spaces around "x y"
    // are gone while the one inside stays.
    const Verdict v = readWhole(cases[0].bytes, 1024);
    EXPECT_EQ(v.rest, QByteArray("body"));
    EXPECT_EQ(v.head.value("content-length"), QByteArray("4"));
    EXPECT_EQ(v.head.value("SERVER"), QByteArray("x y"));
    EXPECT_EQ(readByBytes(cases[0].bytes, 1024).rest, QByteArray("body"));
}

TEST(HttpHeadReaderTest, AFieldSentTwiceHasAValueOnlyWhenBothAgree)
{
    HttpHeadReader reader;
    // Names differing only in case are the same field, so this head holds two pairs of repeats,
    // one that agrees and one that does not.
    reader.add("HTTP/1.1 200 OK\r\nLength: 5\r\nlength: 5\r\nOther: 1\r\nOTHER: 2\r\n\r\n");
    ASSERT_EQ(reader.status(), Status::complete);
    EXPECT_EQ(reader.head().value("Length"), QByteArray("5"));
    // Both values come back in the order they were sent.
    EXPECT_EQ(reader.head().values("other"), QList<QByteArray>({ "1", "2" }));
    // Two values that differ read like a missing field, so a caller who needs to tell these apart
    // has to ask values.
    EXPECT_FALSE(reader.head().value("Other"));
    EXPECT_FALSE(reader.head().value("Missing"));
}

TEST(HttpHeadReaderTest, NoMoreThanTheLimitIsEverHeld)
{
    // A head without end, given in large blocks: the reader stops at the limit
    // and takes nothing more, whatever follows.
    HttpHeadReader reader;
    reader.add("HTTP/1.1 200 OK\r\nX: ");
    // The block must be larger than kMaxBytes for the limit to be reached in a single call.
    const QByteArray block(1024 * 1024, 'a');
    EXPECT_EQ(reader.add(block), Status::tooLarge);
    // The blank line that would have ended the head comes too late: tooLarge is final.
    EXPECT_EQ(reader.add("\r\n\r\n"), Status::tooLarge);
    EXPECT_LE(reader.taken(), HttpHeadReader::kMaxBytes + 1);
    EXPECT_TRUE(reader.rest().isEmpty());
}
