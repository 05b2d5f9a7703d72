#pragma once

#include "platform/HttpHeadReader.h"

#include <QByteArray>

namespace vt {

// Reads the body of an HTTP/1.x answer as its head frames it: by its length,
// in chunks, or up to the end of the connection. It holds at most `maxBytes`
// of body; more is too large however it is framed, and a chunk or a length
// announced beyond that is refused before its bytes arrive. Encodings other
// than chunked (gzip and the like) are not read: they are malformed here.
class HttpBodyReader {
public:
    enum class Status { incomplete, complete, tooLarge, malformed };

    // The reader for the body that follows `head`.
    static HttpBodyReader forHead(const HttpHeadReader::Head& head, qsizetype maxBytes);

    // Takes the next bytes of the connection; bytes past the body are not taken.
    Status add(const char* data, qsizetype size);
    Status add(const QByteArray& bytes) { return add(bytes.constData(), bytes.size()); }
    // The connection ended: complete only when the body was.
    Status close();
    Status status() const { return m_status; }

    const QByteArray& body() const { return m_body; }
    // The body's bytes since the last call, for a reader that passes them on
    // as they come; the limit still counts every byte of the body.
    QByteArray takeBody();

private:
    enum class Framing { length, chunked, untilClose };
    enum class Step { size, data, dataEnd, trailer };

    HttpBodyReader(Framing framing, qsizetype length, qsizetype maxBytes);
    void addChunked(const char* data, qsizetype size);
    bool lineDone(const char* data, qsizetype size, qsizetype& at);
    void sizeLine();
    void trailerLine();

    Framing m_framing;
    qsizetype m_maxBytes;
    qsizetype m_left = 0; // of the body (length) or of the chunk (chunked)
    Step m_step = Step::size;
    QByteArray m_line;
    qsizetype m_trailerBytes = 0;
    Status m_status = Status::incomplete;
    QByteArray m_body;
    qsizetype m_total = 0; // of the body, taken or not
};

} // namespace vt
