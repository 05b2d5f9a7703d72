#pragma once

namespace vt {

class ImageLibrary;
struct SelectedItems;

// Whether the Location Shown editor says that the edit stays in the catalog.
namespace LocationShownRefusal {

// One selected item whose Location Shown is pending and cannot be written safely.
bool showRefusalNote(const SelectedItems& selected, const ImageLibrary& library);

} // namespace LocationShownRefusal
} // namespace vt
