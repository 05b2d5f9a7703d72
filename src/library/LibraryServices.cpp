#include "library/LibraryServices.h"

namespace vt {

LibraryServices& LibraryServices::shared()
{
    static LibraryServices services;
    return services;
}

} // namespace vt
