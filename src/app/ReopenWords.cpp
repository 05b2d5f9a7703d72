/*
 * Builds the texts about catalogs not reopened or still waiting for a share. The phrase functions
 * supply the verb and reason, and group() puts the catalog names in front, so the caller must
 * choose the plural to match the count it passes.
 */
#include "app/ReopenWords.h"

#include <QLocale>

namespace vt::ReopenWords {

QString notReopenedPrefix()
{
    return QStringLiteral("Not reopened: ");
}

QString groupSeparator()
{
    return QStringLiteral(" · ");
}

QString inTrash(bool plural)
{
    return plural ? QStringLiteral("are in the Trash") : QStringLiteral("is in the Trash");
}

// The wording is the same for one and for several, so the argument is ignored.
QString cannotBeFound(bool)
{
    return QStringLiteral("cannot be found");
}

QString onDriveNotConnected(const QString& drive, bool plural)
{
    return (plural ? QStringLiteral("are on a drive that is not connected (")
                   : QStringLiteral("is on a drive that is not connected ("))
        + drive + QLatin1Char(')');
}

QString group(const QString& name, qsizetype others, const QString& phrase)
{
    const QString quoted = QStringLiteral("“") + name + QStringLiteral("”");
    // For Trips, 0 others gives “Trips” is in the Trash; 2 others gives “Trips” and 2 other
    // catalogs are in the Trash. The count follows the user's locale.
    if (others < 1)
        return quoted + QLatin1Char(' ') + phrase;
    return quoted + QStringLiteral(" and ") + QLocale().toString(qlonglong(others))
        + (others == 1 ? QStringLiteral(" other catalog ") : QStringLiteral(" other catalogs ")) + phrase;
}

QString waitingForShare(const QString& drive, const QString& name)
{
    return QStringLiteral("Waiting for “") + drive + QStringLiteral("” to respond. “") + name
        + QStringLiteral("” will open when it does.");
}

} // namespace vt::ReopenWords
