/*
 * Tells from the library's marks whether the single selected item has a Location Shown edit
 * waiting that the file will not take.
 */
#include "infopane/LocationShownRefusal.h"

#include "infopane/SelectedItems.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"

namespace vt::LocationShownRefusal {

bool showRefusalNote(const SelectedItems& selected, const ImageLibrary& library)
{
    if (selected.size() != 1)
        return false;
    const ImageAsset& item = selected[0];
    const auto pending = library.pendingEmbedFields->value(item.id());
    // Without a waiting edit the refusal marks below do not matter.
    if (!pending.contains(MetaField::locationShown))
        return false;
    const ExtendedMetadata* ext = item.extendedMetadata();
    return (ext && ext->locationShownUnsafe().value_or(false))
        || library.locationShownRefusedIDs->contains(item.id());
}

} // namespace vt::LocationShownRefusal
