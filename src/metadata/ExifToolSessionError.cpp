#include "metadata/ExifToolSessionError.h"

#include "metadata/ExifToolWords.h"

namespace vt {

ExifToolSessionError::ExifToolSessionError(Kind kind, const QString& payload)
    : m_kind(kind)
    , m_payload(payload)
{
    m_what = errorDescription().toUtf8();
}

QString ExifToolSessionError::errorDescription() const
{
    switch (m_kind) {
    case Kind::sessionFailed:
        return ExifToolWords::sessionFailed(m_payload);
    case Kind::lineBreakInArgument:
        return ExifToolWords::lineBreakInArgument(m_payload);
    case Kind::stalled:
        return ExifToolWords::stalled();
    }
    return QString();
}

} // namespace vt
