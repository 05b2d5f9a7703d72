/*
 * Finds catalog windows by casting top-level widgets to the role; a null widget casts to null.
 */
#include "catalog/ui/CatalogWindowRole.h"

#include <QApplication>
#include <QWidget>

namespace vt {

CatalogWindowRole* CatalogWindowRole::of(QWidget* window)
{
    return dynamic_cast<CatalogWindowRole*>(window);
}

QWidget* CatalogWindowRole::windowFor(const ImageLibrary* library)
{
    // Without this check, a window that has no catalog yet would match a null library.
    if (!library)
        return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (CatalogWindowRole* role = of(window); role && role->catalogLibrary() == library)
            return window;
    return nullptr;
}

} // namespace vt
