/*
 * Hands out one process-wide flag by reference, to read and set.
 */
#include "window/RotationCatalogOnlyNotice.h"

namespace vt::RotationCatalogOnlyNotice {

bool& shownThisSession()
{
    static bool shown = false;
    return shown;
}

} // namespace vt::RotationCatalogOnlyNotice
