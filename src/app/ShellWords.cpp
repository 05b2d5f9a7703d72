/*
 * Supplies the fixed texts of the shell's windows and menus, with itemCount() alone depending on
 * an argument.
 */
#include "app/ShellWords.h"

namespace vt::ShellWords {

QString nameColumn()
{
    return QStringLiteral("Name");
}

QString typeColumn()
{
    return QStringLiteral("Type");
}

QString ratingColumn()
{
    return QStringLiteral("Rating");
}

QString itemCount(qsizetype n)
{
    // Only exactly 1 is singular, so 0 gives 0 items; the number has no digit grouping.
    return n == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(n);
}

QString readOnlySuffix()
{
    // Starts with a space, as it is appended straight to a name.
    return QStringLiteral(" (Read-Only)");
}

QString editedSuffix()
{
    return QStringLiteral(" - Edited");
}

QString openRecent()
{
    return QStringLiteral("Open Recent");
}

QString clearMenu()
{
    return QStringLiteral("Clear Menu");
}

QString openPanelTitle()
{
    return QStringLiteral("Open");
}

QString catalogFilter()
{
    // Qt's file dialogs take the pattern from the parentheses, so these are syntax as well as
    // text.
    return QStringLiteral("Catalogs (*.vantorelle)");
}

QString openFailed()
{
    return QStringLiteral("The catalog could not be opened.");
}

QString ok()
{
    return QStringLiteral("OK");
}

} // namespace vt::ShellWords
