#pragma once

#include <exiv2/exiv2.hpp>

class QString;

namespace vt {

class RegularFile;

// Readies the metadata library once per process, before any thread uses it: its
// XMP toolkit's first initialisation is not thread-safe, HEIC files need their
// reader switched on, and its warnings are not for the user.
void prepareExiv2();

// The regular file at `path` opened by the metadata library, readied first;
// `file` holds it open for what else the caller reads of it. Null when it is no
// regular file or the library does not open it; the library's exceptions pass.
Exiv2::Image::AutoPtr openExiv2(const QString& path, RegularFile& file);

} // namespace vt
