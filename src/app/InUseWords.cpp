/*
 * Builds the title, texts and button names for a catalog held by another session, from the marker
 * and whether that session is on this machine.
 */
#include "app/InUseWords.h"

#include "platform/OutsideText.h"

namespace vt::InUseWords {

QString catalogTitle(const QString& displayName)
{
    if (displayName.isEmpty())
        return QStringLiteral("This catalog");
    return QStringLiteral("\u201C") + displayName + QStringLiteral("\u201D");
}

// On another computer the marker describes its holder through who(). On this one the full name is
// preferred, then the user name, then "another user".
QString message(const QString& catalogTitle, const CatalogInUse::Marker& marker, bool sameMachine)
{
    if (!sameMachine)
        return catalogTitle + QStringLiteral(" is open on another computer: ") + marker.who()
            + QLatin1Char('.');
    QString person = OutsideText::shown(marker.fullName.isEmpty() ? marker.user : marker.fullName);
    // The test is made on what shown() returns, not on the marker's fields, so a name that comes
    // back empty from it also gets the general wording.
    if (person.isEmpty())
        person = QStringLiteral("another user");
    return catalogTitle + QStringLiteral(" is open on this computer by ") + person + QLatin1Char('.');
}

QString informative(bool sameMachine)
{
    if (sameMachine)
        return QStringLiteral(
            "If you both make changes, some changes may be lost. If it is not really open there "
            "(for example, after a crash), choose Open Anyway.");
    return QStringLiteral(
        "If both computers make changes, some changes may be lost. If it is not really open there "
        "(for example, after that computer crashed), choose Open Anyway.");
}

QString openElsewhereBy(const CatalogInUse::Marker& marker, bool sameMachine)
{
    // The local wording is fixed and leaves out the name that message() would show.
    return sameMachine ? QStringLiteral("this computer by another user") : marker.who();
}

QString openReadOnly()
{
    return QStringLiteral("Open Read-Only");
}

QString openAnyway()
{
    return QStringLiteral("Open Anyway");
}

QString close()
{
    return QStringLiteral("Close");
}

} // namespace vt::InUseWords
