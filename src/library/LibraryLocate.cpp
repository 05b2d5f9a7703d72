// The library's side of Locate Missing.
#include "library/LibraryLocate.h"

#include "library/ImageLibrary.h"
#include "library/Relocating.h"
#include "platform/PathText.h"

namespace vt::LibraryLocate {

// The items are flagged as declined before the pending map is emptied, because that map is what
// tells which items to flag. All flags go in with one assignment, and with nothing pending the
// items are not assigned at all.
void dismissRelocations(ImageLibrary& library)
{
    const ImageLibrary::IDMap<QString> pending = library.pendingRelocations.get();
    if (!pending.isEmpty()) {
        ImageLibrary::Items items = library.assets.get();
        for (ImageAsset& asset : items)
            if (pending.contains(asset.id()))
                asset.setRelocationDeclined(true);
        library.assets.set(std::move(items));
    }
    library.pendingRelocations.set({});
}

// Canonical paths let different spellings of one location compare equal, and items that share a
// file give a single entry.
QSet<QString> catalogPaths(const ImageLibrary& library)
{
    QSet<QString> paths;
    paths.reserve(library.assets->size());
    for (const ImageAsset& asset : library.assets.get())
        paths.insert(PathText::canonical(asset.path()));
    return paths;
}

void rearmRelocation(ImageLibrary& library, const QSet<QUuid>& ids)
{
    ImageLibrary::Items items = library.assets.get();
    for (ImageAsset& asset : items) {
        // Items that were not declined are passed over, so when none qualifies the list is never
        // assigned and no change handling runs.
        if (!ids.contains(asset.id()) || !asset.relocationDeclined())
            continue;
        asset.setRelocationDeclined(false);
        library.assets.set(items);
    }
}

void relocateMissing(ImageLibrary& library, const QSet<QUuid>& missing)
{
    if (Relocating* relocating = library.relocating())
        relocating->relocateMissing(missing);
}

void findRelocations(ImageLibrary& library, const QList<QPair<QUuid, FileIdentity>>& pairs,
    const QStringList& rootPaths, std::function<void(const QHash<QUuid, QString>& found)> found)
{
    // Without a relocation the callback still runs, with an empty result and before this function
    // returns, so a caller waiting for the answer is not left hanging.
    if (Relocating* relocating = library.relocating())
        relocating->findRelocations(pairs, rootPaths, std::move(found));
    else
        found({});
}

int reconnect(ImageLibrary& library, const QHash<QUuid, QString>& located, bool announce)
{
    Relocating* relocating = library.relocating();
    // The result is 0 when no relocation is set on the library.
    return relocating ? relocating->reconnect(located, announce) : 0;
}

} // namespace vt::LibraryLocate
