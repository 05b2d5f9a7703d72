/*
 * Looks a type name up in the MIME database and turns both an unknown name and a type without a
 * suffix into no value, so callers never receive an empty extension.
 */
#include "platform/UniformType.h"

#include <QMimeDatabase>
#include <QMimeType>

namespace vt::UniformType {

std::optional<QString> preferredExtension(const QString& identifier)
{
    if (identifier.isEmpty())
        return std::nullopt;
    const QMimeType type = QMimeDatabase().mimeTypeForName(identifier);
    if (!type.isValid())
        return std::nullopt;
    const QString suffix = type.preferredSuffix();
    if (suffix.isEmpty())
        return std::nullopt;
    return suffix;
}

} // namespace vt::UniformType
