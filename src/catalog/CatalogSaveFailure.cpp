/*
 * Sorts a failed save into one of four classes and wraps it in an error with the texts for that
 * class. error() asks classify(), which weighs the file error code together with the errno number
 * that posixNumber() finds in the failure or in its underlying error. The failure itself travels
 * on under `underlying`, so its details stay within reach.
 */
#include "catalog/CatalogSaveFailure.h"

#include "catalog/CatalogSaveWords.h"

#include <cerrno>

namespace vt::CatalogSaveFailure {

namespace {

enum class FailureClass { diskFull, cannotBeChanged, diskNotAvailable, other };

FailureClass classify(const DocumentError& failure)
{
    const std::optional<int> number = posixNumber(failure);
    // The codes are file codes; a POSIX error speaks through its number.
    const int code = failure.domain == QLatin1String(DocumentError::fileDomain) ? failure.code : -1;
    auto numberIs = [&](std::initializer_list<int> values) {
        return number && std::find(values.begin(), values.end(), *number) != values.end();
    };
    // Either the code or the number is enough: a file error with a code not listed here but ENOSPC
    // underneath still counts as a full disk.
    if (code == DocumentError::writeOutOfSpace || numberIs({ ENOSPC, EDQUOT }))
        return FailureClass::diskFull;
    if (code == DocumentError::writeNoPermission || code == DocumentError::writeVolumeReadOnly
        || code == DocumentError::readNoPermission || numberIs({ EPERM, EACCES, EROFS }))
        return FailureClass::cannotBeChanged;
    // A file that is gone is reported as a disk that is not available.
    if (code == DocumentError::noSuchFile || code == DocumentError::readNoSuchFile
        || (number && diskNotAvailableNumbers().contains(*number)))
        return FailureClass::diskNotAvailable;
    return FailureClass::other;
}

} // namespace

const QList<int>& diskNotAvailableNumbers()
{
    static const QList<int> numbers { ENOENT, ENXIO, ENODEV, EIO, ENOTCONN, ETIMEDOUT, ESTALE, ENETDOWN,
        EHOSTDOWN };
    return numbers;
}

// Looks one level down: an underlying error that is not POSIX, or not a DocumentError at all, is
// passed over and the failure's own code gets its turn. Rethrowing is how the type inside the
// exception_ptr is told, so nothing may escape the catch blocks.
std::optional<int> posixNumber(const DocumentError& failure)
{
    if (failure.underlying) {
        try {
            std::rethrow_exception(failure.underlying);
        } catch (const DocumentError& underlying) {
            if (underlying.isPosix())
                return underlying.code;
        } catch (...) {
        }
    }
    if (failure.isPosix())
        return failure.code;
    return std::nullopt;
}

DocumentError error(const DocumentError& failure, const QString& name)
{
    DocumentError result(QString::fromLatin1(saveDomain), classified);
    switch (classify(failure)) {
    case FailureClass::diskFull:
        result.description = CatalogSaveWords::diskFull(name);
        result.recoverySuggestion = CatalogSaveWords::diskFullSuggestion();
        break;
    case FailureClass::cannotBeChanged:
        result.description = CatalogSaveWords::cannotBeChanged(name);
        result.recoverySuggestion = CatalogSaveWords::cannotBeChangedSuggestion();
        break;
    case FailureClass::diskNotAvailable:
        result.description = CatalogSaveWords::diskNotAvailable(name);
        result.recoverySuggestion = CatalogSaveWords::diskNotAvailableSuggestion();
        break;
    case FailureClass::other:
        result.description = CatalogSaveWords::notSaved(name);
        result.recoverySuggestion = CatalogSaveWords::notSavedSuggestion();
        break;
    }
    result.underlying = std::make_exception_ptr(failure);
    return result;
}

} // namespace vt::CatalogSaveFailure
