#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vt {

// A failed command of an ExifTool session. Reads turn it into an absent answer;
// writes show its description.
class ExifToolSessionError : public std::exception {
public:
    enum class Kind { sessionFailed, lineBreakInArgument, stalled };

    static ExifToolSessionError sessionFailed(const QString& what) { return { Kind::sessionFailed, what }; }
    static ExifToolSessionError lineBreakInArgument(const QString& start)
    {
        return { Kind::lineBreakInArgument, start };
    }
    static ExifToolSessionError stalled() { return { Kind::stalled, QString() }; }

    Kind kind() const { return m_kind; }
    // What failed (sessionFailed) or the start of the refused argument; empty for stalled.
    QString payload() const { return m_payload; }
    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ExifToolSessionError(Kind kind, const QString& payload);

    Kind m_kind;
    QString m_payload;
    QByteArray m_what;
};

} // namespace vt
