// Edits that travel with items dragged into another catalog.
#include "library/ImageLibrary.h"

#include "metadata/MediaFormats.h"
#include "platform/PathText.h"

namespace vt {

// Collects the unsaved edits of one item for another catalog. Returns no value if the item is not
// found or there is nothing to carry, so a caller need not stage empty edits.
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
        // The flag is separate from the label because the change may be a removal: then the flag
        // is set and the label is empty.
        carried.labelChangePending = true;
        carried.label = item->label();
    }
    if (const auto it = editedRatings->constFind(id); it != editedRatings->constEnd())
        carried.rating = *it;
    if (const auto it = editedOrientations->constFind(id); it != editedOrientations->constEnd())
        carried.orientation = *it;
    if (const auto it = editedCaptions->constFind(id); it != editedCaptions->constEnd())
        carried.caption = *it;
    // These maps go from field to item to value, so each field is asked whether it holds an edit
    // for this item.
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

// Keeps edits until appendNew meets their files. Keys are made canonical because appendNew looks
// them up that way; staging the same path again replaces the earlier edits.
void ImageLibrary::stageCarriedEdits(const QHash<QString, CarriedEdits>& byPath)
{
    for (auto it = byPath.cbegin(); it != byPath.cend(); ++it)
        pendingCarriedEdits.insert(PathText::canonical(it.key()), *it);
}

} // namespace vt

namespace vt {

// Gives an item its carried edits. With clobberExisting they replace what is there; without it,
// each value the item has already edited is left alone, field by field. If a caption is edited
// here and the carried edits hold a caption and a rating, only the rating is taken.
void ImageLibrary::applyCarriedEdits(const CarriedEdits& edits, const QUuid& id, bool clobberExisting)
{
    // Each map is read fresh and written back at its own step, so that its
    // own change handling runs.
    if (edits.labelChangePending) {
        if (const std::optional<qsizetype> at = positionOf(id)) {
            // Only a label change still waiting to be written protects the item's own label. A
            // label without one is replaced, and a carried removal clears it.
            const bool keepsOwn
                = !clobberExisting && pendingEmbedFields->value(id).contains(MetaField::label);
            if (!keepsOwn) {
                Items items = assets.get();
                items[*at].setLabel(edits.label);
                assets.set(std::move(items));
            }
        }
    }
    // True if the carried value may be written: either everything is replaced, or this map has no
    // edit for the item yet.
    auto free = [&](const auto& map) { return clobberExisting || !map.contains(id); };
    if (edits.rating && free(editedRatings.get())) {
        IDMap<int> map = editedRatings.get();
        map.insert(id, int(*edits.rating));
        editedRatings.set(std::move(map));
    }
    if (edits.orientation && free(editedOrientations.get())) {
        IDMap<int> map = editedOrientations.get();
        map.insert(id, *edits.orientation);
        editedOrientations.set(std::move(map));
    }
    if (edits.caption && free(editedCaptions.get())) {
        IDMap<QString> map = editedCaptions.get();
        map.insert(id, *edits.caption);
        editedCaptions.set(std::move(map));
    }
    for (auto it = edits.text.cbegin(); it != edits.text.cend(); ++it) {
        // Checked per field, since an item may have its own edit in one text field and none in
        // another.
        if (!clobberExisting && editedTextFields->value(it.key()).contains(id))
            continue;
        QHash<MetaField, IDMap<QString>> map = editedTextFields.get();
        map[it.key()].insert(id, *it);
        editedTextFields.set(std::move(map));
    }
    for (auto it = edits.lists.cbegin(); it != edits.lists.cend(); ++it) {
        if (!clobberExisting && editedListFields->value(it.key()).contains(id))
            continue;
        QHash<MetaField, IDMap<QStringList>> map = editedListFields.get();
        map[it.key()].insert(id, *it);
        editedListFields.set(std::move(map));
    }
    if (edits.places && free(editedLocationShown.get())) {
        IDMap<QList<ShownPlace>> map = editedLocationShown.get();
        map.insert(id, *edits.places);
        editedLocationShown.set(std::move(map));
    }
    // The fields below are queued for writing into the file, which needs the item's path and
    // extension, so an item that is not in the catalog ends here.
    const std::optional<qsizetype> at = positionOf(id);
    if (!at)
        return;
    // A file that cannot take the fields keeps the carried values as catalog edits only.
    const bool embeddable
        = MediaFormats::embeddableExtensions().contains(MediaFormats::ext(assets->at(*at).path()))
        && !cantShowIDs->contains(id);
    if (!embeddable)
        return;
    for (MetaField field : edits.pending) {
        // Orientation has its own, separate list of file types that can take it. For other types
        // the carried orientation stays an edit in the catalog and is not queued.
        if (field == MetaField::orientation
            && !orientationWritableExtensions().contains(assets->at(*at).fileExtension()))
            continue;
        IDMap<MetaFieldSet> map = pendingEmbedFields.get();
        map[id].insert(field);
        pendingEmbedFields.set(std::move(map));
    }
}

} // namespace vt
