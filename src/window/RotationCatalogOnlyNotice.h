#pragma once

namespace vt {

// The notice that a rotation is kept only in the catalog is shown once a run,
// unless silenced for good; Reset Warnings lets it show once more.
namespace RotationCatalogOnlyNotice {

// False at launch; set when the notice is shown. Main thread.
bool& shownThisSession();

} // namespace RotationCatalogOnlyNotice
} // namespace vt
