#pragma once

namespace vt {

// Readies the metadata library once per process, before any thread uses it: its
// XMP toolkit's first initialisation is not thread-safe, HEIC files need their
// reader switched on, and its warnings are not for the user.
void prepareExiv2();

} // namespace vt
