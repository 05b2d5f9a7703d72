/*
 * Returns the fixed English texts about time zone data, completing two of them with an argument, a
 * service's name or a rules day; the functions share no state, so they can be called in any order.
 */
#include "timezones/TimeZoneWords.h"

namespace vt::TimeZoneWords {

QString never()
{
    return QStringLiteral("Never");
}

QString inUse()
{
    return QStringLiteral("In use");
}

QString latestAvailable()
{
    return QStringLiteral("Latest available");
}

QString lastChecked()
{
    return QStringLiteral("Last checked");
}

QString rulesExpired()
{
    return QStringLiteral("Time zone rules have expired.");
}

QString rulesUpToDate()
{
    return QStringLiteral("Time zone rules are up to date.");
}

QString rulesNotChecked()
{
    return QStringLiteral("Time zone rules have not been checked yet.");
}

QString mapExpired()
{
    return QStringLiteral("The Time Zone Regions Map has expired.");
}

QString mapUpToDate()
{
    return QStringLiteral("The Time Zone Regions Map is up to date.");
}

QString mapNotChecked()
{
    return QStringLiteral("The Time Zone Regions Map has not been checked yet.");
}

// The name goes in exactly as passed and the possessive ending joins it without a space, so
// "GitHub" gives "waiting for GitHub’s limit".
QString waitingFor(const QString& service)
{
    return QStringLiteral("waiting for ") + service + QStringLiteral("\u2019s limit");
}

QString cantCheckMessage()
{
    return QStringLiteral("Could not check for time zone updates");
}

QString cantReadSystemMessage()
{
    return QStringLiteral("Cannot read the system time zone data");
}

QString cantCheckMapMessage()
{
    return QStringLiteral("Could not check for time zone map updates");
}

QString cantCheckText()
{
    return QStringLiteral("An internet connection is needed to keep the time zone rules up to date.");
}

QString cantReadSystemText(const std::optional<QString>& rulesDay)
{
    QString text = QStringLiteral("Vantorelle will keep using its time zone data");
    // Without a day the whole " from ..." phrase drops out and the sentence still reads well. The
    // full stop belongs to the closing part, so it follows either the day or the word "data".
    if (rulesDay)
        text += QStringLiteral(" from ") + *rulesDay;
    return text + QStringLiteral(". Updating Vantorelle installs newer data.");
}

QString cantCheckMapText()
{
    return QStringLiteral("An internet connection is needed to keep the time zone map up to date.");
}

QString ok()
{
    return QStringLiteral("OK");
}

} // namespace vt::TimeZoneWords
