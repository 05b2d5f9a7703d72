#include "relocate/LocateWords.h"

#include <QLocale>

namespace vt::LocateWords {

QString number(qint64 n)
{
    return QLocale().toString(n);
}

QString foundOf(qint64 found, qint64 total, const QString& folder)
{
    const QString items = total == 1 ? QStringLiteral("1 item") : number(total) + QStringLiteral(" items");
    return QStringLiteral("Found ") + number(found) + QStringLiteral(" of ") + items
        + QStringLiteral(" in \u201C") + folder + QStringLiteral("\u201D.");
}

QString ready(qint64 n)
{
    return n == 1 ? QStringLiteral("1 is ready to reconnect.")
                  : number(n) + QStringLiteral(" are ready to reconnect.");
}

QString toChoose(qint64 n)
{
    return n == 1 ? QStringLiteral("1 needs you to choose a file (Review All\u2026).")
                  : number(n) + QStringLiteral(" need you to choose a file (Review All\u2026).");
}

QString notFound(qint64 n)
{
    return n == 1 ? QStringLiteral("1 was not found.") : number(n) + QStringLiteral(" were not found.");
}

QString already(qint64 n)
{
    return n == 1 ? QStringLiteral("1 file is already in the catalog.")
                  : number(n) + QStringLiteral(" files are already in the catalog.");
}

QString unreadableFolders(qint64 n)
{
    return n == 1 ? QStringLiteral("1 folder could not be read.")
                  : number(n) + QStringLiteral(" folders could not be read.");
}

QString nothingChanged()
{
    return QStringLiteral("\n\nNothing was changed.");
}

QString reconnected(qint64 n)
{
    return n == 1 ? QStringLiteral("1 item reconnected.") : number(n) + QStringLiteral(" items reconnected.");
}

QString filesMoved(qint64 n)
{
    return n == 1 ? QStringLiteral("1 file moved.") : number(n) + QStringLiteral(" files moved.");
}

QString selectFirst()
{
    return QStringLiteral(
        "Select the items that show \u201CFile not found\u201D or \u201CDrive not connected\u201D, "
        "then choose Find \u25B8 Locate Missing\u2026");
}

QString title()
{
    return QStringLiteral("Locate Missing");
}

QString reconnectButton(qint64 n)
{
    return QStringLiteral("Reconnect ") + number(n);
}

QString reviewAll()
{
    return QStringLiteral("Review All\u2026");
}

QString chooseAnother()
{
    return QStringLiteral("Choose Another Folder\u2026");
}

QString cancel()
{
    return QStringLiteral("Cancel");
}

QString panelPrompt()
{
    return QStringLiteral("Choose");
}

QString panelMessage()
{
    return QStringLiteral("Choose the folder or drive where these files are now.");
}

QString lookingIn(const QString& folder)
{
    return QStringLiteral("Looking in \u201C") + folder + QStringLiteral("\u201D\u2026");
}

QString foundSoFar(qint64 n)
{
    return n == 1 ? QStringLiteral("1 photo or video found so far")
                  : number(n) + QStringLiteral(" photos and videos found so far");
}

QString stop()
{
    return QStringLiteral("Stop");
}

QString reviewTitle()
{
    return QStringLiteral("Review: Locate Missing");
}

QString reviewExplanation()
{
    return QStringLiteral(
        "Check each item to reconnect. Items marked \u201CProbably renamed\u201D or with several "
        "possible files are reconnected only when checked.");
}

QString selectAll()
{
    return QStringLiteral("Select All");
}

QString deselectAll()
{
    return QStringLiteral("Deselect All");
}

QString chooseFile()
{
    return QStringLiteral("Choose a file\u2026");
}

QString takenBy(const QString& name)
{
    return QStringLiteral(" (taken by \u201C") + name + QStringLiteral("\u201D)");
}

QString foundSameDrive()
{
    return QStringLiteral("Found on the same drive");
}

QString sameNameAndSize()
{
    return QStringLiteral("Same name and size");
}

QString possibleFiles(qint64 n)
{
    return QString::number(n) + QStringLiteral(" possible files: choose one");
}

QString probablyRenamed()
{
    return QStringLiteral("Probably renamed (same size and date)");
}

QString probablyRenamedChoose()
{
    return QStringLiteral("Probably renamed: choose one");
}

QString alreadyInCatalog()
{
    return QStringLiteral("Already in the catalog");
}

QString notFoundStatus()
{
    return QStringLiteral("Not found");
}

} // namespace vt::LocateWords
