/*
 * Stores and reads texts as UTF-8 extended attributes; a read that fails and a value that is empty
 * both give none.
 */
#include "catalog/Identity.h"

#include "platform/ExtendedAttributes.h"

namespace vt::Identity {

void set(const QString& value, const QString& path, const char* key)
{
    QByteArray bytes = value.toUtf8();
    // indexOf() gives -1 without a zero byte; "ab", zero, "c" is cut to "ab".
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    ExtendedAttributes::set(path, QString::fromLatin1(key), bytes);
}

std::optional<QString> get(const QString& path, const char* key)
{
    const ExtendedAttributes::Result result = ExtendedAttributes::get(path, QString::fromLatin1(key));
    if (result.status != ExtendedAttributes::Status::Done || result.value.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(result.value);
}

} // namespace vt::Identity
