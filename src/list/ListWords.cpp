/*
 * Hands out the fixed titles of the colour-label entry and the submenus as compile-time literals.
 * An ampersand here is plain text, so a title must be escaped before it goes into a QMenu, which
 * reads "&" as a mnemonic mark.
 */
#include "list/ListWords.h"

namespace vt::ListWords {

QString label()
{
    return QStringLiteral("Label");
}

QString datesAndTimes()
{
    return QStringLiteral("Dates & Times");
}

QString description()
{
    return QStringLiteral("Description");
}

QString locationAndGPS()
{
    return QStringLiteral("Location & GPS");
}

QString creatorAndContact()
{
    return QStringLiteral("Creator & Contact");
}

QString rightsAndLegal()
{
    return QStringLiteral("Rights & Legal");
}

QString camera()
{
    return QStringLiteral("Camera");
}

QString fileAndMedia()
{
    return QStringLiteral("File & Media");
}

QString colorAndDisplay()
{
    return QStringLiteral("Color & Display");
}

QString audio()
{
    return QStringLiteral("Audio");
}

} // namespace vt::ListWords
