/*
 * Runs HttpBodyReader over a table of response heads and bodies and checks the status and body it
 * ends with. Each case builds a head from its fields, makes a reader for that head and a size
 * limit, feeds the bytes in pieces and may then close the connection. The same case is run with
 * several piece sizes, since the verdict must not depend on how the bytes were split on arrival.
 */
#include "platform/HttpBodyReader.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

using Status = HttpBodyReader::Status;

HttpHeadReader::Head headWith(QList<QPair<QByteArray, QByteArray>> fields)
{
    HttpHeadReader::Head head;
    head.status = 200;
    head.fields = std::move(fields);
    return head;
}

struct Verdict {
    Status status;
    QByteArray body;
};

// The body read from `bytes`, `step` bytes at a time, then the end of the connection.
Verdict read(const HttpHeadReader::Head& head, const QByteArray& bytes, qsizetype step, qsizetype maxBytes,
    bool closeAfter)
{
    HttpBodyReader reader = HttpBodyReader::forHead(head, maxBytes);
    // Nothing stops the loop at a verdict, so a reader that is already complete is still given
    // what follows. In the first case "junk" arrives after the 12 bytes of the body and must
    // change neither status nor body.
    for (qsizetype at = 0; at < bytes.size(); at += step)
        reader.add(bytes.mid(at, step));
    // Closing decides the cases that have no other end: a body without a length or chunks becomes
    // complete, while one short of its length, or cut before its last chunk, becomes malformed.
    if (closeAfter)
        reader.close();
    return { reader.status(), reader.body() };
}

} // namespace

TEST(HttpBodyReaderTest, BodiesAreReadAsTheirHeadFramesThem)
{
    // Exactly 12 bytes, which the lengths, the limits and the chunk sizes below rely on: "C" is 12
    // in hexadecimal, and 5 and 7 add up to it.
    const QByteArray feed = "{\"feed\":\"x\"}";
    const QList<QPair<QByteArray, QByteArray>> chunked { { "Transfer-Encoding", "Chunked" } };
    struct Case {
        const char* name;
        QList<QPair<QByteArray, QByteArray>> fields;
        QByteArray bytes;
        bool closeAfter;
        qsizetype maxBytes;
        Status status;
        // For a body that breaks off or turns malformed, this is the part read up to then, such as
        // the 5 bytes of the first chunk.
        QByteArray body;
    };
    // Sizes are refused as soon as they are announced: chunk size "65" is hexadecimal for 101,
    // over the limit of 100, and no data follows it. Twenty nines and forty "f" digits do not fit
    // in 64 bits, yet must give tooLarge rather than wrap round to a small number.
    const Case cases[] = {
        { "by its length, bytes after it left", { { "Content-Length", "12" } }, feed + "junk", false, 100,
            Status::complete, feed },
        { "the same length twice", { { "Content-Length", "12" }, { "content-length", "12" } }, feed, false,
            100, Status::complete, feed },
        { "two lengths that differ", { { "Content-Length", "12" }, { "Content-Length", "13" } }, feed, false,
            100, Status::malformed, {} },
        { "a length that is no number", { { "Content-Length", "+12" } }, feed, false, 100, Status::malformed,
            {} },
        { "a length of twenty digits", { { "Content-Length", QByteArray(20, '9') } }, feed, false, 100,
            Status::tooLarge, {} },
        { "a length past the limit", { { "Content-Length", "101" } }, {}, false, 100, Status::tooLarge, {} },
        { "a length at the limit", { { "Content-Length", "12" } }, feed, false, 12, Status::complete, feed },
        { "shorter than its length", { { "Content-Length", "20" } }, feed, true, 100, Status::malformed,
            feed },
        { "no length: up to the end", {}, feed, true, 100, Status::complete, feed },
        { "no length, not ended yet", {}, feed, false, 100, Status::incomplete, feed },
        { "no length, past the limit", {}, feed, true, 11, Status::tooLarge, {} },
        { "chunks with an extension and a trailer", chunked,
            "5;name=value\r\n{\"fee\r\n7\r\nd\":\"x\"}\r\n0\r\nTrailer: t\r\n\r\nafter", false, 100,
            Status::complete, feed },
        { "chunks with bare line feeds and capital digits", chunked, "C\n" + feed + "\n0\n\n", false, 100,
            Status::complete, feed },
        { "chunks cut before their last", chunked, "5\r\n{\"fee\r\n", true, 100, Status::malformed,
            "{\"fee" },
        { "a chunk announced past the limit", chunked, "65\r\n", false, 100, Status::tooLarge, {} },
        { "a chunk size of many digits", chunked, QByteArray(40, 'f') + "\r\n", false, 100, Status::tooLarge,
            {} },
        { "chunks adding up past the limit", chunked, "8\r\n12345678\r\n8\r\n12345678\r\n", false, 10,
            Status::tooLarge, "12345678" },
        { "a chunk size that is no number", chunked, "x\r\n", false, 100, Status::malformed, {} },
        { "a chunk longer than its size", chunked, "2\r\nabc\r\n0\r\n\r\n", false, 100, Status::malformed,
            "ab" },
        { "a size line without end", chunked, "1" + QByteArray(10000, ' '), false, 100, Status::malformed,
            {} },
        { "trailers without end", chunked, "0\r\n" + QByteArray(100000, 'a'), false, 100, Status::tooLarge,
            {} },
        { "gzip", { { "Content-Encoding", "gzip" }, { "Content-Length", "12" } }, feed, false, 100,
            Status::malformed, {} },
        { "identity", { { "Content-Encoding", "identity" }, { "Content-Length", "12" } }, feed, false, 100,
            Status::complete, feed },
        { "chunks of gzip", { { "Transfer-Encoding", "gzip, chunked" } }, "0\r\n\r\n", false, 100,
            Status::malformed, {} },
        { "chunked named twice", { { "Transfer-Encoding", "chunked" }, { "Transfer-Encoding", "chunked" } },
            "0\r\n\r\n", false, 100, Status::malformed, {} },
        { "chunks win over a length", { { "Content-Length", "3" }, { "Transfer-Encoding", "chunked" } },
            "C\r\n" + feed + "\r\n0\r\n\r\n", false, 100, Status::complete, feed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps of 1 and 3 split size lines and line ends between calls; the last step exceeds the
        // input, so everything comes in one call. Where there are no bytes, add is not called at
        // all and the head alone must give the verdict.
        for (const qsizetype step : { qsizetype(1), qsizetype(3), c.bytes.size() + 1 }) {
            SCOPED_TRACE(step);
            const Verdict v = read(headWith(c.fields), c.bytes, step, c.maxBytes, c.closeAfter);
            EXPECT_EQ(v.status, c.status);
            // How much was kept before a tooLarge verdict is left open here; only the bound below
            // applies to it.
            if (c.status != Status::tooLarge) {
                EXPECT_EQ(v.body, c.body);
            }
            // Holds for every status: two chunks of 8 under a limit of 10 may not leave 16 bytes
            // in the body.
            EXPECT_LE(v.body.size(), c.maxBytes);
        }
    }
}
