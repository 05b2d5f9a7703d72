/*
 * Hands each of the batch's six id lists to the helper that fits its edit map, plain or per field,
 * which removes those entries and notes the map's new revision in the trail.
 */
#include "library/EditDrop.h"

namespace vt::EditDrop {

void apply(ImageLibrary& library, const Batch& batch)
{
    items(library, library.editedRatings, EditTrail::Map::ratings, batch.ratings);
    items(library, library.editedOrientations, EditTrail::Map::orientations, batch.orientations);
    items(library, library.editedCaptions, EditTrail::Map::captions, batch.captions);
    fieldItems(library, library.editedTextFields, EditTrail::Map::texts, batch.texts);
    fieldItems(library, library.editedListFields, EditTrail::Map::lists, batch.lists);
    items(library, library.editedLocationShown, EditTrail::Map::places, batch.places);
}

} // namespace vt::EditDrop
