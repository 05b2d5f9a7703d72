/*
 * Collects an HTTP body from pieces of any size, as a state machine that keeps its place between
 * calls. forHead() picks the framing from the headers, add() takes the bytes as they arrive, and
 * close() settles the result when the connection ends. Once the status is no longer incomplete,
 * further bytes are ignored. In chunked framing the steps run size, data, dataEnd and back to
 * size, until a chunk of size 0 leads to the trailer.
 */
#include "platform/HttpBodyReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vt {
namespace {

// A chunk's size line with its extensions; anything longer is no chunk.
constexpr qsizetype kMaxSizeLine = 4096;

// Gives none for empty text or any character other than a digit. The value stops growing once it
// exceeds the limit: with 1000, "99999" ends at 9999, which is enough to be refused, while the
// remaining characters are still checked.
std::optional<qsizetype> decimal(const QByteArray& text, qsizetype above)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Past the limit the exact figure no longer matters.
        if (value <= above)
            value = value * 10 + (c - '0');
    }
    return value;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

HttpBodyReader HttpBodyReader::forHead(const HttpHeadReader::Head& head, qsizetype maxBytes)
{
    const QList<QByteArray> encodings = head.values("Transfer-Encoding");
    const QList<QByteArray> lengths = head.values("Content-Length");
    const QList<QByteArray> contentEncodings = head.values("Content-Encoding");
    HttpBodyReader malformed(Framing::untilClose, 0, maxBytes);
    malformed.m_status = Status::malformed;
    for (const QByteArray& coding : contentEncodings) {
        if (coding.compare("identity", Qt::CaseInsensitive) != 0)
            return malformed;
    }
    // Looked at before the length: when a transfer encoding is present, Content-Length plays no
    // part.
    if (!encodings.isEmpty()) {
        // Chunked alone: any other coding would have to be undone to read the body.
        if (encodings.size() != 1 || encodings.first().compare("chunked", Qt::CaseInsensitive) != 0)
            return malformed;
        return HttpBodyReader(Framing::chunked, 0, maxBytes);
    }
    if (!lengths.isEmpty()) {
        const std::optional<QByteArray> text = head.value("Content-Length");
        const std::optional<qsizetype> length = text ? decimal(*text, maxBytes) : std::nullopt;
        if (!length)
            return malformed;
        return HttpBodyReader(Framing::length, *length, maxBytes);
    }
    return HttpBodyReader(Framing::untilClose, 0, maxBytes);
}

HttpBodyReader::HttpBodyReader(Framing framing, qsizetype length, qsizetype maxBytes)
    : m_framing(framing)
    , m_maxBytes(maxBytes)
    , m_left(length)
{
    // A body of length 0 is complete at once, since no byte will come to make add() say so.
    if (framing == Framing::length) {
        if (length > maxBytes)
            m_status = Status::tooLarge;
        else if (length == 0)
            m_status = Status::complete;
    }
}

HttpBodyReader::Status HttpBodyReader::add(const char* data, qsizetype size)
{
    if (m_status != Status::incomplete || size <= 0)
        return m_status;
    switch (m_framing) {
    case Framing::length: {
        // Bytes beyond the announced length are left out, so m_left never falls below 0.
        const qsizetype take = std::min(size, m_left);
        m_body.append(data, take);
        m_total += take;
        m_left -= take;
        if (m_left == 0)
            m_status = Status::complete;
        break;
    }
    case Framing::untilClose:
        // Compared with the room left rather than by adding, so the sum cannot overflow. A piece
        // that does not fit is refused whole; the body keeps what came before it.
        if (size > m_maxBytes - m_total) {
            m_status = Status::tooLarge;
            break;
        }
        m_body.append(data, size);
        m_total += size;
        break;
    case Framing::chunked:
        addChunked(data, size);
        break;
    }
    return m_status;
}

HttpBodyReader::Status HttpBodyReader::close()
{
    // Without a length or chunks the end of the connection is the end of the body; in the other
    // framings it came too early. A status already settled stays.
    if (m_status == Status::incomplete)
        m_status = m_framing == Framing::untilClose ? Status::complete : Status::malformed;
    return m_status;
}

// True once a whole line is in m_line, without its line feed and one carriage return before it. A
// part of a line stays in m_line for the next call: "1" and then "A\r\n" give "1A". `at` moves
// past what was used, and the caller clears m_line after a whole line.
bool HttpBodyReader::lineDone(const char* data, qsizetype size, qsizetype& at)
{
    const char* end = static_cast<const char*>(std::memchr(data + at, '\n', size_t(size - at)));
    const qsizetype length = end ? qsizetype(end - data) - at : size - at;
    if (m_line.size() + length > kMaxSizeLine) {
        m_status = m_step == Step::trailer ? Status::tooLarge : Status::malformed;
        return false;
    }
    m_line.append(data + at, length);
    at += length + (end ? 1 : 0);
    if (!end)
        return false;
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    return true;
}

void HttpBodyReader::sizeLine()
{
    qsizetype i = 0;
    qsizetype size = 0;
    while (i < m_line.size() && hexDigit(m_line[i]) >= 0) {
        // Past the room left the exact size no longer matters.
        if (size <= m_maxBytes)
            size = size * 16 + hexDigit(m_line[i]);
        ++i;
    }
    // At least one hex digit is needed, and only an extension or blank may follow: "1A;x" is a
    // chunk of 26 bytes, ";x" is malformed.
    if (i == 0 || (i < m_line.size() && m_line[i] != ';' && m_line[i] != ' ' && m_line[i] != '\t')) {
        m_status = Status::malformed;
        return;
    }
    // With a limit of 100 and 90 bytes read, a chunk of "10" (16 bytes) is refused, as only 10
    // more fit.
    if (size > m_maxBytes - m_total) {
        m_status = Status::tooLarge;
        return;
    }
    m_left = size;
    m_step = size == 0 ? Step::trailer : Step::data;
}

void HttpBodyReader::trailerLine()
{
    // The 2 stands for the line ending that was cut off, so that empty lines count too. The
    // trailer's fields are not kept; an empty line ends the body.
    m_trailerBytes += m_line.size() + 2;
    if (m_trailerBytes > HttpHeadReader::kMaxBytes)
        m_status = Status::tooLarge;
    else if (m_line.isEmpty())
        m_status = Status::complete;
}

void HttpBodyReader::addChunked(const char* data, qsizetype size)
{
    qsizetype at = 0;
    // One call may carry several chunks or a fraction of one. "5\r\nhello\r\n0\r\n\r\n" passes
    // through size, data, dataEnd, size and trailer, and ends complete. Each pass uses up bytes or
    // settles the status: the data step is entered only with m_left above 0.
    while (at < size && m_status == Status::incomplete) {
        switch (m_step) {
        case Step::size:
            if (lineDone(data, size, at)) {
                sizeLine();
                m_line.clear();
            }
            break;
        case Step::data: {
            const qsizetype take = std::min(size - at, m_left);
            m_body.append(data + at, take);
            m_total += take;
            m_left -= take;
            at += take;
            if (m_left == 0)
                m_step = Step::dataEnd;
            break;
        }
        case Step::dataEnd:
            if (lineDone(data, size, at)) {
                // Only the line ending may stand between a chunk's last byte and the next size
                // line.
                if (!m_line.isEmpty())
                    m_status = Status::malformed;
                m_line.clear();
                m_step = Step::size;
            }
            break;
        case Step::trailer:
            if (lineDone(data, size, at)) {
                trailerLine();
                m_line.clear();
            }
            break;
        }
    }
}

QByteArray HttpBodyReader::takeBody()
{
    // m_total is left as it is, which is why the limit holds for the whole body and not just for
    // the part still here.
    return std::exchange(m_body, QByteArray());
}

} // namespace vt
