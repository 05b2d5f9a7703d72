#include "grid/GridWords.h"

namespace vt::GridWords {

QString fileName()
{
    return QStringLiteral("File Name");
}

QString rating()
{
    return QStringLiteral("Rating");
}

QString captureDate()
{
    return QStringLiteral("Capture Date");
}

QString title()
{
    return QStringLiteral("Title");
}

QString description()
{
    return QStringLiteral("Description");
}

QString people()
{
    return QStringLiteral("People");
}

QString camera()
{
    return QStringLiteral("Camera");
}

QString dimensions()
{
    return QStringLiteral("Dimensions");
}

QString duration()
{
    return QStringLiteral("Duration");
}

QString fileType()
{
    return QStringLiteral("File Type");
}

QString fileSize()
{
    return QStringLiteral("File Size");
}

QString locationBadge()
{
    return QStringLiteral("Location Badge");
}

QString small()
{
    return QStringLiteral("Small");
}

QString medium()
{
    return QStringLiteral("Medium");
}

QString large()
{
    return QStringLiteral("Large");
}

QString extraLarge()
{
    return QStringLiteral("Extra Large");
}

} // namespace vt::GridWords
