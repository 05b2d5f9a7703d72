#include "map/MapWords.h"

namespace vt::MapWords {

QString windowTitle()
{
    return QStringLiteral("Map");
}

QString windowTitle(const QString& catalogName)
{
    return QStringLiteral("Map - ") + (catalogName.isEmpty() ? QStringLiteral("this catalog") : catalogName);
}

QString fixFlaggedSubtitle()
{
    return QStringLiteral("GPS fix flagged invalid");
}

QString zoomIn()
{
    return QStringLiteral("Zoom In");
}

QString zoomOut()
{
    return QStringLiteral("Zoom Out");
}

} // namespace vt::MapWords
