/*
 * Holds one OpeningPasses object for the whole process, created on first use.
 */
#include "library/ImageLibrary.h"

namespace vt {

ImageLibrary::OpeningPasses& ImageLibrary::openingPasses()
{
    static OpeningPasses passes;
    return passes;
}

} // namespace vt
