#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vt {

// Why a catalog cannot be opened. Thrown by the open check and by decoding;
// errors compare by kind.
class CatalogError : public std::exception {
public:
    enum Kind { olderVersion, oldFormat, damaged };

    explicit CatalogError(Kind kind);

    Kind kind() const { return m_kind; }
    // The alert's message and informative text.
    QString description() const;
    QString recoverySuggestion() const;
    const char* what() const noexcept override { return m_what.constData(); }

    bool operator==(const CatalogError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
    QByteArray m_what;
};

} // namespace vt
