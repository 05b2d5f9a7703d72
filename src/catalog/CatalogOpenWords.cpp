/*
 * Builds the message and the advice for a catalog that may not be read. The name or folder is
 * joined in as it stands, so one containing "%1" comes out unchanged and nothing is shortened.
 */
#include "catalog/CatalogOpenWords.h"

namespace vt::CatalogOpenWords {

QString notAllowed(const QString& name)
{
    return QStringLiteral("Vantorelle is not allowed to open the catalog “") + name + QStringLiteral("”.");
}

QString notAllowedSuggestion(const QString& folder)
{
    return QStringLiteral("You need permission to read the folder “") + folder
        + QStringLiteral(
            "” and its contents. Change its permissions or ask its owner, then open the catalog "
            "again. On a network drive, you may also need permission from its administrator. The "
            "catalog has not been changed.");
}

} // namespace vt::CatalogOpenWords
