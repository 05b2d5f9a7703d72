#pragma once

#include "library/CarriedEdits.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

class ImageLibrary;

// Edits that travel with items dragged into another catalog or added again.
// Main thread.
namespace LibraryCarriedEdits {

// An item's unsaved edits and pending fields to carry to another catalog;
// none when it carries nothing.
std::optional<CarriedEdits> of(const ImageLibrary& library, const QUuid& id);
// Keeps carried edits by canonical file path until the files are added.
void stage(ImageLibrary& library, const QHash<QString, CarriedEdits>& byPath);
// Turns edits carried with an arriving item into the library's edit state;
// without `clobberExisting` an edit the item already has stays.
void apply(ImageLibrary& library, const CarriedEdits& edits, const QUuid& id, bool clobberExisting);

} // namespace LibraryCarriedEdits
} // namespace vt
