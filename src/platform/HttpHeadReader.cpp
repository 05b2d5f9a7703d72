/*
 * Turns the head of an HTTP/1.x answer, cut at whatever points its bytes arrive, into a status and
 * a list of fields. add() gathers one line at a time in m_partial and hands each finished line to
 * line(), whose verdict becomes m_status. The first line must be the status line, later ones are
 * fields, and an empty one completes the head; the bytes behind it go to m_rest. Once the status
 * has left incomplete it stays as it is.
 */
#include "platform/HttpHeadReader.h"

#include <algorithm>
#include <cstring>

namespace vt {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The characters of a field name (a token).
bool isTokenChar(char c)
{
    if (c >= '0' && c <= '9')
        return true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    // strchr also finds the closing zero of its string, so a zero byte has to be ruled out first.
    return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// "HTTP/1.x 200 reason": the status, or 0 when the line is not a status line.
int statusOf(const QByteArray& line)
{
    // Twelve characters are the shortest line that passes, as in "HTTP/1.1 200"; checking the size
    // first keeps the fixed indexes here and below in range.
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || line[7] < '0' || line[7] > '9' || line[8] != ' ')
        return 0;
    int status = 0;
    for (int i = 9; i < 12; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        status = status * 10 + (line[i] - '0');
    }
    if (line.size() > 12 && line[12] != ' ')
        return 0;
    // Three digits below 100, such as 099, count as no status.
    return status >= 100 ? status : 0;
}

} // namespace

QList<QByteArray> HttpHeadReader::Head::values(const QByteArray& name) const
{
    QList<QByteArray> found;
    for (const auto& [field, value] : fields) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            found.append(value);
    }
    return found;
}

std::optional<QByteArray> HttpHeadReader::Head::value(const QByteArray& name) const
{
    const QList<QByteArray> found = values(name);
    if (found.isEmpty())
        return std::nullopt;
    // Repeats that differ give none, so a caller never acts on one of two conflicting values.
    for (const QByteArray& other : found) {
        if (other != found.first())
            return std::nullopt;
    }
    return found.first();
}

HttpHeadReader::HttpHeadReader(qsizetype maxBytes)
    : m_maxBytes(std::max<qsizetype>(0, maxBytes))
{
}

HttpHeadReader::Status HttpHeadReader::add(const char* data, qsizetype size)
{
    qsizetype at = 0;
    while (m_status == Status::incomplete && at < size) {
        const char* end = static_cast<const char*>(std::memchr(data + at, '\n', size_t(size - at)));
        // With a line end the length includes it; without one it is all that is left, kept in
        // m_partial for the next call.
        const qsizetype length = end ? qsizetype(end - data) - at + 1 : size - at;
        if (length > room()) {
            // Never held: one byte past the limit already decides.
            m_taken = m_maxBytes + 1;
            m_partial.clear();
            m_status = Status::tooLarge;
            break;
        }
        m_taken += length;
        m_partial.append(data + at, length);
        at += length;
        if (!end)
            break;
        // Just one CR goes with the LF: a second one stays in the value and fails the control
        // character check in line().
        m_partial.chop(1);
        if (m_partial.endsWith('\r'))
            m_partial.chop(1);
        m_status = line(m_partial);
        m_partial.clear();
    }
    if (m_status == Status::complete)
        m_rest = QByteArray(data + at, size - at);
    return m_status;
}

HttpHeadReader::Status HttpHeadReader::line(const QByteArray& text)
{
    if (!m_statusRead) {
        m_head.status = statusOf(text);
        m_statusRead = true;
        return m_head.status ? Status::incomplete : Status::malformed;
    }
    if (text.isEmpty())
        return Status::complete;
    // A folded line continues a field in a way nothing here needs; refused.
    if (isBlank(text.front()))
        return Status::malformed;
    const qsizetype colon = text.indexOf(':');
    // No colon gives -1, and a colon at 0 means an empty name.
    if (colon <= 0)
        return Status::malformed;
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isTokenChar(text[i]))
            return Status::malformed;
    }
    qsizetype from = colon + 1;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    for (qsizetype i = from; i < to; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            return Status::malformed;
    }
    if (m_head.fields.size() >= kMaxFields)
        return Status::tooLarge;
    m_head.fields.append({ text.left(colon), text.mid(from, to - from) });
    return Status::incomplete;
}

} // namespace vt
