// Edits that travel with items dragged into another catalog.
#include "library/LibraryCarriedEdits.h"

#include "library/ImageLibrary.h"
#include "metadata/MediaFormats.h"
#include "platform/PathText.h"

namespace vt {

namespace LibraryCarriedEdits {

using Items = ImageLibrary::Items;
template <class T> using IDMap = ImageLibrary::IDMap<T>;

// Every edit is looked up by the id's presence in its map, not by its value, so a caption or text
// that was edited to empty still travels. What has no entry is left unset in the result.
std::optional<CarriedEdits> of(const ImageLibrary& library, const QUuid& id)
{
    const ImageAsset* item = nullptr;
    for (const ImageAsset& asset : library.assets.get()) {
        if (asset.id() == id) {
            item = &asset;
            break;
        }
    }
    if (!item)
        return std::nullopt;
    CarriedEdits carried;
    // An item with no entry yields an empty set here, so nothing counts as pending.
    carried.pending = library.pendingEmbedFields->value(id);
    const bool embeddable = MediaFormats::embeddableExtensions().contains(item->fileExtension())
        && !library.cantShowIDs->contains(id);
    // A label of a file that cannot hold it lives only in the catalog.
    if (carried.pending.contains(MetaField::label) || (!embeddable && item->label())) {
        // The flag travels apart from the label because the label may be none: flag set and no
        // label means the label was removed, flag unset means there is nothing to say about it.
        carried.labelChangePending = true;
        carried.label = item->label();
    }
    if (const auto it = library.editedRatings->constFind(id); it != library.editedRatings->constEnd())
        carried.rating = *it;
    if (const auto it = library.editedOrientations->constFind(id);
        it != library.editedOrientations->constEnd())
        carried.orientation = *it;
    if (const auto it = library.editedCaptions->constFind(id); it != library.editedCaptions->constEnd())
        carried.caption = *it;
    // The map is keyed by field first and by item second, so each field is asked for this one item
    // and enters the result only when it has an entry.
    for (auto field = library.editedTextFields->cbegin(); field != library.editedTextFields->cend();
         ++field) {
        if (const auto it = field->constFind(id); it != field->constEnd())
            carried.text.insert(field.key(), *it);
    }
    for (auto field = library.editedListFields->cbegin(); field != library.editedListFields->cend();
         ++field) {
        if (const auto it = field->constFind(id); it != field->constEnd())
            carried.lists.insert(field.key(), *it);
    }
    if (const auto it = library.editedLocationShown->constFind(id);
        it != library.editedLocationShown->constEnd())
        carried.places = *it;
    if (carried.isEmpty())
        return std::nullopt;
    return carried;
}

void stage(ImageLibrary& library, const QHash<QString, CarriedEdits>& byPath)
{
    // The keys are made canonical on the way in, so an entry has to be looked up by canonical path
    // as well.
    for (auto it = byPath.cbegin(); it != byPath.cend(); ++it)
        library.pendingCarriedEdits.insert(PathText::canonical(it.key()), *it);
}

// The label comes first and the pending fields come last. The label step reads the item's pending
// set to see whether the item has a label change of its own; if the carried fields were merged in
// before that, a carried label mark would pass for the item's own and the carried label would be
// dropped.
void apply(ImageLibrary& library, const CarriedEdits& edits, const QUuid& id, bool clobberExisting)
{
    // Each map is read fresh and written back at its own step, so that its
    // own change handling runs.
    if (edits.labelChangePending) {
        if (const std::optional<qsizetype> at = library.positionOf(id)) {
            // A label counts as the item's own edit only while it is marked pending. An item that
            // merely has a label takes the carried one even without `clobberExisting`, and a
            // carried label of none clears it.
            const bool keepsOwn
                = !clobberExisting && library.pendingEmbedFields->value(id).contains(MetaField::label);
            if (!keepsOwn) {
                Items items = library.assets.get();
                items[*at].setLabel(edits.label);
                library.assets.set(std::move(items));
            }
        }
    }
    // For example, with an own rating edit of 3 and a carried 5, the item stays at 3 without
    // `clobberExisting` and gets 5 with it.
    auto free = [&](const auto& map) { return clobberExisting || !map.contains(id); };
    if (edits.rating && free(library.editedRatings.get())) {
        IDMap<int> map = library.editedRatings.get();
        map.insert(id, int(*edits.rating));
        library.editedRatings.set(std::move(map));
    }
    if (edits.orientation && free(library.editedOrientations.get())) {
        IDMap<int> map = library.editedOrientations.get();
        map.insert(id, *edits.orientation);
        library.editedOrientations.set(std::move(map));
    }
    if (edits.caption && free(library.editedCaptions.get())) {
        IDMap<QString> map = library.editedCaptions.get();
        map.insert(id, *edits.caption);
        library.editedCaptions.set(std::move(map));
    }
    // Decided field by field: in one call the item can keep its own text for one field and take
    // the carried text for another.
    for (auto it = edits.text.cbegin(); it != edits.text.cend(); ++it) {
        if (!clobberExisting && library.editedTextFields->value(it.key()).contains(id))
            continue;
        QHash<MetaField, IDMap<QString>> map = library.editedTextFields.get();
        // The index operator creates the field's inner map when no item had an edit in that field
        // yet.
        map[it.key()].insert(id, *it);
        library.editedTextFields.set(std::move(map));
    }
    for (auto it = edits.lists.cbegin(); it != edits.lists.cend(); ++it) {
        if (!clobberExisting && library.editedListFields->value(it.key()).contains(id))
            continue;
        QHash<MetaField, IDMap<QStringList>> map = library.editedListFields.get();
        map[it.key()].insert(id, *it);
        library.editedListFields.set(std::move(map));
    }
    if (edits.places && free(library.editedLocationShown.get())) {
        IDMap<QList<ShownPlace>> map = library.editedLocationShown.get();
        map.insert(id, *edits.places);
        library.editedLocationShown.set(std::move(map));
    }
    // Looked up afresh, since the assignments above ran their change handling in between. For an
    // id that is not in the list the function ends here, before any field is marked pending.
    const std::optional<qsizetype> at = library.positionOf(id);
    if (!at)
        return;
    // A file that cannot take the fields keeps the carried values as catalog edits only.
    const bool embeddable
        = MediaFormats::embeddableExtensions().contains(MediaFormats::ext(library.assets->at(*at).path()))
        && !library.cantShowIDs->contains(id);
    if (!embeddable)
        return;
    // The carried fields join those already pending for the item; none is taken away, whatever
    // `clobberExisting` says.
    for (MetaField field : edits.pending) {
        // Orientation has a narrower list of file types than the other fields. For a type outside
        // it the carried orientation stays in editedOrientations and is not marked as something to
        // write.
        if (field == MetaField::orientation
            && !ImageLibrary::orientationWritableExtensions().contains(
                library.assets->at(*at).fileExtension()))
            continue;
        IDMap<MetaFieldSet> map = library.pendingEmbedFields.get();
        map[id].insert(field);
        library.pendingEmbedFields.set(std::move(map));
    }
}

} // namespace LibraryCarriedEdits
} // namespace vt
