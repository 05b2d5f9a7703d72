#pragma once

#include "library/TileDetails.h"
#include "library/TileTextSize.h"

#include <QString>

namespace vt {

// The texts of the thumbnail grid's settings.
namespace GridWords {

// The title of a text line or the Location Badge; empty for any other value.
QString detailTitle(TileDetails detail);

// The name of a tile text size.
QString textSizeName(TileTextSize size);

} // namespace GridWords
} // namespace vt
