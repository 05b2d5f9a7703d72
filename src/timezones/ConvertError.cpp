#include "timezones/ConvertError.h"

namespace vt::TimeZoneMapBuilder {

ConvertError::ConvertError(Kind kind, const QString& message)
    : m_kind(kind)
    , m_message(message)
{
    m_what = description().toStdString();
}

QString ConvertError::description() const
{
    switch (m_kind) {
    case Kind::zip:
        return QStringLiteral("the zip: ") + m_message;
    case Kind::shapefile:
        return QStringLiteral("the shapes: ") + m_message;
    case Kind::build:
        break;
    }
    return QStringLiteral("the map: ") + m_message;
}

} // namespace vt::TimeZoneMapBuilder
