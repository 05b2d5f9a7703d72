/*
 * Looks up a file's item in the library and turns the difference between its stored and effective
 * orientation into extra turns.
 */
#include "slideshow/SlideshowTileTurns.h"

#include "library/ImageLibrary.h"
#include "library/Orientation.h"

namespace vt::SlideshowTileTurns {

int forPath(const ImageLibrary* library, const QString& path)
{
    if (!library || path.isEmpty())
        return 0;
    for (const ImageAsset& item : library->assets.get()) {
        if (item.path() != path)
            continue;
        const ExtendedMetadata* ext = item.extendedMetadata();
        // Without a recorded orientation the file counts as 1, the upright one.
        const int stored = ext && ext->orientation() ? int(*ext->orientation()) : 1;
        return Orientation::extraTurns(stored, library->effectiveOrientation(item));
    }
    return 0;
}

} // namespace vt::SlideshowTileTurns
