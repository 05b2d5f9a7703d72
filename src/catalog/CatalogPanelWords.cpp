/*
 * Returns the fixed texts of the save panel and its alerts, built on each call; the two texts that
 * name a package or a file put the given name between curly quotes.
 */
#include "catalog/CatalogPanelWords.h"

namespace vt::CatalogPanelWords {

QString saveTitle()
{
    return QStringLiteral("Save");
}

QString saveAsTitle()
{
    return QStringLiteral("Save As");
}

QString filter()
{
    // A Qt file dialog matches names against the pattern in parentheses; the words before it are
    // for reading.
    return QStringLiteral("Vantorelle Catalog (*.vantorelle)");
}

QString insidePackage(const QString& packageName)
{
    // The name is joined on rather than filled in with arg(), so a package called “50%1” shows
    // unchanged.
    return QStringLiteral("A catalog can’t be saved inside the catalog “") + packageName
        + QStringLiteral("”.");
}

QString insidePackageInformative()
{
    return QStringLiteral("Choose a folder that is not a catalog.");
}

QString alreadyExists(const QString& fileName)
{
    return QStringLiteral("“") + fileName + QStringLiteral("” already exists. Do you want to replace it?");
}

QString alreadyExistsInformative()
{
    return QStringLiteral("An item with the same name already exists in this folder. Replacing it will "
                          "overwrite its current contents.");
}

QString replace()
{
    return QStringLiteral("Replace");
}

QString cancel()
{
    return QStringLiteral("Cancel");
}

QString ok()
{
    return QStringLiteral("OK");
}

QString unknownError()
{
    return QStringLiteral("The operation couldn’t be completed.");
}

} // namespace vt::CatalogPanelWords
