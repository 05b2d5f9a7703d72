#pragma once

#include <QString>

namespace vt {

class ImageLibrary;

// The clockwise quarter turns a tile adds to a file's picture: from the file's
// own orientation to the one the user sees (an edit not yet written into the
// file turns it). 0 without a library or an item of that file. Main thread.
namespace SlideshowTileTurns {

int forPath(const ImageLibrary* library, const QString& path);

} // namespace SlideshowTileTurns
} // namespace vt
