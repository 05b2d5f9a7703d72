#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

namespace vt {

// Reads the head of an HTTP/1.x answer (status line and fields) from bytes as
// they arrive, holding at most `maxBytes` of it: a server that sends header
// lines without end is cut there, and so is one that sends too many fields.
// Lines end with CRLF or a bare LF; a folded line is refused.
class HttpHeadReader {
public:
    static constexpr qsizetype kMaxBytes = 64 * 1024;
    static constexpr int kMaxFields = 100;

    enum class Status { incomplete, complete, tooLarge, malformed };

    struct Head {
        int status = 0;
        QList<QPair<QByteArray, QByteArray>> fields; // names as sent, values trimmed
        // Every value of the field, names compared without regard to case.
        QList<QByteArray> values(const QByteArray& name) const;
        // The field's value when it is there once, or several times alike.
        std::optional<QByteArray> value(const QByteArray& name) const;
    };

    explicit HttpHeadReader(qsizetype maxBytes = kMaxBytes);

    // Takes the next bytes; once complete, what follows the head is in rest().
    // Bytes after an answer that is complete, too large or malformed are not taken.
    Status add(const char* data, qsizetype size);
    Status add(const QByteArray& bytes) { return add(bytes.constData(), bytes.size()); }
    Status status() const { return m_status; }

    // How many more bytes the head may take before it is too large.
    qsizetype room() const { return m_maxBytes - m_taken; }
    // The bytes of the head taken so far, the blank line included once complete.
    qsizetype taken() const { return m_taken; }

    const Head& head() const { return m_head; }
    const QByteArray& rest() const { return m_rest; }

private:
    Status line(const QByteArray& text);

    const qsizetype m_maxBytes;
    qsizetype m_taken = 0;
    QByteArray m_partial; // the line under way
    bool m_statusRead = false;
    Status m_status = Status::incomplete;
    Head m_head;
    QByteArray m_rest;
};

} // namespace vt
