#include "platform/DocumentError.h"

#include <cstring>

namespace vt {

DocumentError::DocumentError(QString domain_, int code_, QString description_, QString recoverySuggestion_)
    : domain(std::move(domain_))
    , code(code_)
    , description(std::move(description_))
    , recoverySuggestion(std::move(recoverySuggestion_))
{
}

DocumentError DocumentError::posix(int error, const QString& path)
{
    DocumentError result(
        QString::fromLatin1(posixDomain), error, QString::fromLocal8Bit(std::strerror(error)));
    result.filePath = path;
    return result;
}

DocumentError DocumentError::file(FileCode code, const QString& path)
{
    DocumentError result(QString::fromLatin1(fileDomain), int(code));
    result.filePath = path;
    if (code == noSuchFile || code == readNoSuchFile)
        result.description
            = QStringLiteral("The file “%1” doesn’t exist.").arg(path.section(QLatin1Char('/'), -1));
    return result;
}

DocumentError DocumentError::cancelled()
{
    return DocumentError(QString::fromLatin1(fileDomain), userCancelled);
}

const char* DocumentError::what() const noexcept
{
    m_what
        = (domain + QLatin1Char(' ') + QString::number(code) + QStringLiteral(": ") + description).toUtf8();
    return m_what.constData();
}

} // namespace vt
