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

QString resetLoupe()
{
    return QStringLiteral("Reset Loupe");
}

QString loupeZoom()
{
    return QStringLiteral("Loupe Zoom");
}

QString outerLevel()
{
    return QStringLiteral("Outer");
}

QString innerLevel()
{
    return QStringLiteral("Inner");
}

QString followMain()
{
    return QStringLiteral("Follow Main");
}

QString styleName(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("Standard (Light)");
    case 1:
        return QStringLiteral("Standard (Dark)");
    case 2:
        return QStringLiteral("Satellite");
    default:
        return QStringLiteral("Hybrid");
    }
}

QString collapsePanel()
{
    return QStringLiteral("Collapse Loupe Zoom Panel");
}

QString expandPanel()
{
    return QStringLiteral("Expand Loupe Zoom Panel");
}

} // namespace vt::MapWords
