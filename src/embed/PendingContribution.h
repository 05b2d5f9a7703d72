#pragma once

#include "embed/MetaFieldWriter.h"
#include "library/MetaField.h"

namespace vt {

class ImageAsset;
class ImageLibrary;

// What an item's pending edit of one field writes into its file: the field's
// tag and the value from the library's edit maps, nothing when there is no
// edit, or that the field cannot be written.
namespace PendingContribution {

// Main thread.
MetaFieldWriter::Contribution of(MetaField field, const ImageAsset& asset, const ImageLibrary& library);

} // namespace PendingContribution

} // namespace vt
