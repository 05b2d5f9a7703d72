#pragma once

#include <QString>

namespace vt {

// The texts of the catalog's save panel and alerts that the document's own
// words do not hold.
namespace CatalogPanelWords {

QString saveTitle(); // "Save"
QString saveAsTitle(); // "Save As"
QString filter(); // the panel's file-type choice

// A place inside another catalog package was chosen.
QString insidePackage(const QString& packageName);
QString insidePackageInformative();

// The chosen name already names an item in the folder.
QString alreadyExists(const QString& fileName);
QString alreadyExistsInformative();
QString replace(); // "Replace"
QString cancel(); // "Cancel"
QString ok(); // "OK"

// An error that says nothing of itself.
QString unknownError();

} // namespace CatalogPanelWords
} // namespace vt
