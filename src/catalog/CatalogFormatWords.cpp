/*
 * Returns fixed sentences for a catalog that cannot be opened; no text is put together at run
 * time. damagedSuggestion() begins with the very sentence fileNotChanged() returns, so a change to
 * that wording has to be made in both.
 */
#include "catalog/CatalogFormatWords.h"

namespace vt::CatalogFormatWords {

QString olderVersion()
{
    return QStringLiteral("This catalog was made by an older version of Vantorelle and cannot be opened.");
}

QString oldFormat()
{
    return QStringLiteral("This catalog was made by a test version of Vantorelle and cannot be opened.");
}

QString damaged()
{
    return QStringLiteral("This catalog cannot be opened because it is damaged.");
}

QString fileNotChanged()
{
    return QStringLiteral("The file has not been changed.");
}

QString damagedSuggestion()
{
    return QStringLiteral(
        "The file has not been changed. If you have a backup (for example, on a backup drive), "
        "open that instead.");
}

} // namespace vt::CatalogFormatWords
