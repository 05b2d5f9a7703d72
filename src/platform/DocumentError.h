#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace vt {

// An error a document reports to the user: where it comes from (domain and
// code), the texts an alert shows, and what it replaces. Thrown as an exception
// by reads and writes; the document turns it into what the user sees.
class DocumentError : public std::exception {
public:
    // Domains of errors raised below the document.
    static constexpr const char* posixDomain = "posix"; // code is an errno value
    static constexpr const char* fileDomain = "file"; // code is one of the file codes below

    // File codes, the numbers the save classification is written in.
    enum FileCode {
        noSuchFile = 4,
        userCancelled = 3072,
        readNoPermission = 257,
        readNoSuchFile = 260,
        writeUnknown = 512,
        writeNoPermission = 513,
        writeOutOfSpace = 640,
        writeVolumeReadOnly = 642,
    };

    DocumentError() = default;
    DocumentError(QString domain, int code, QString description = {}, QString recoverySuggestion = {});

    static DocumentError posix(int error, const QString& path = {});
    static DocumentError file(FileCode code, const QString& path = {});
    static DocumentError cancelled();

    QString domain;
    int code = 0;
    QString description;
    QString recoverySuggestion;
    // Buttons of the alert, first one default; empty means a single OK.
    QStringList recoveryOptions;
    QString filePath; // the file the error is about, when known
    std::exception_ptr underlying; // the failure this one replaces

    bool isPosix() const { return domain == QLatin1String(posixDomain); }
    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

} // namespace vt
