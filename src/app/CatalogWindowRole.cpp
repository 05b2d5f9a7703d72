/*
 * Finds a window's catalog role by a run-time cast, null without one.
 */
#include "app/CatalogWindowRole.h"

#include <QWidget>

namespace vt {

CatalogWindowRole* CatalogWindowRole::of(QWidget* window)
{
    return dynamic_cast<CatalogWindowRole*>(window);
}

} // namespace vt
