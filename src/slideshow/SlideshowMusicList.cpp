#include "slideshow/SlideshowMusicList.h"

#include "library/ImageLibrary.h"

namespace vt::SlideshowMusicList {

QStringList tracks(const ImageLibrary& library)
{
    const auto& missing = library.missingIDs.get();
    const auto& changed = library.changedIDs.get();
    const auto& notes = library.fileNotes.get();
    QStringList paths;
    for (const ImageAsset& item : library.cachedDisplayedAssets()) {
        if (item.mediaKind() != MediaKind::audio)
            continue;
        if (const ExtendedMetadata* ext = item.extendedMetadata(); ext && ext->audioPlayable() == false)
            continue;
        if (missing.contains(item.id()) || changed.contains(item.id()))
            continue;
        if (const auto note = notes.constFind(item.id()); note != notes.constEnd()) {
            if (note->kind == FileNote::Kind::inTrash || note->kind == FileNote::Kind::offline)
                continue;
        }
        paths << item.path();
    }
    return paths;
}

} // namespace vt::SlideshowMusicList
