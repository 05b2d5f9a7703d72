/*
 * Steers which video plays in a grid tile by writing one optional id in the library. toggle does
 * nothing for a video known to be unplayable, and stopIfRemoving clears the id when its item is
 * about to go.
 */
#include "library/GridPlayback.h"

#include "library/ImageLibrary.h"

namespace vt::GridPlayback {

bool videoCanPlay(const ImageLibrary& library, const QUuid& id)
{
    for (const ImageAsset& asset : library.assets.get()) {
        if (asset.id() != id)
            continue;
        const ExtendedMetadata* ext = asset.extendedMetadata();
        // Missing details or an unset flag count as playable; only a stored false refuses.
        return !ext || !ext->videoPlayable() || *ext->videoPlayable();
    }
    // An id that is not among the assets also counts as playable.
    return true;
}

void toggle(ImageLibrary& library, const QUuid& id)
{
    if (!videoCanPlay(library, id))
        return;
    if (library.gridPlayingID.get() == id && library.gridPlaybackEnded) {
        // The player sees the end still marked and starts again from the
        // beginning; it clears the mark itself.
        library.gridPlayingID.set(id);
    } else if (library.gridPlayingID.get() == id) {
        library.gridPlayingID.set(std::nullopt);
    } else {
        library.gridPlayingID.set(id);
    }
}

void stopIfRemoving(ImageLibrary& library, const QSet<QUuid>& ids)
{
    if (library.gridPlayingID.get() && ids.contains(*library.gridPlayingID.get()))
        library.gridPlayingID.set(std::nullopt);
}

} // namespace vt::GridPlayback
