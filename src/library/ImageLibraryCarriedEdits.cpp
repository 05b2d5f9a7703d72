// Edits that travel with items dragged into another catalog.
#include "library/ImageLibrary.h"

#include "platform/PathText.h"
#include "metadata/MediaFormats.h"

namespace vt {

std::optional<ImageLibrary::CarriedEdits> ImageLibrary::carriedEdits(const QUuid& id) const
{
    const ImageAsset* item = nullptr;
    for (const ImageAsset& asset : assets.get()) {
        if (asset.id() == id) {
            item = &asset;
            break;
        }
    }
    if (!item)
        return std::nullopt;
    CarriedEdits carried;
    carried.pending = pendingEmbedFields->value(id);
    const bool embeddable
        = MediaFormats::embeddableExtensions().contains(item->fileExtension()) && !cantShowIDs->contains(id);
    // A label of a file that cannot hold it lives only in the catalog.
    if (carried.pending.contains(MetaField::label) || (!embeddable && item->label())) {
        carried.labelChangePending = true;
        carried.label = item->label();
    }
    if (const auto it = editedRatings->constFind(id); it != editedRatings->constEnd())
        carried.rating = *it;
    if (const auto it = editedOrientations->constFind(id); it != editedOrientations->constEnd())
        carried.orientation = *it;
    if (const auto it = editedCaptions->constFind(id); it != editedCaptions->constEnd())
        carried.caption = *it;
    for (auto field = editedTextFields->cbegin(); field != editedTextFields->cend(); ++field) {
        if (const auto it = field->constFind(id); it != field->constEnd())
            carried.text.insert(field.key(), *it);
    }
    for (auto field = editedListFields->cbegin(); field != editedListFields->cend(); ++field) {
        if (const auto it = field->constFind(id); it != field->constEnd())
            carried.lists.insert(field.key(), *it);
    }
    if (const auto it = editedLocationShown->constFind(id); it != editedLocationShown->constEnd())
        carried.places = *it;
    if (carried.isEmpty())
        return std::nullopt;
    return carried;
}

void ImageLibrary::stageCarriedEdits(const QHash<QString, CarriedEdits>& byPath)
{
    for (auto it = byPath.cbegin(); it != byPath.cend(); ++it)
        pendingCarriedEdits.insert(PathText::canonical(it.key()), *it);
}

} // namespace vt
