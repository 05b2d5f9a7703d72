#pragma once

#include "library/TileDetails.h"
#include "library/TileTextSize.h"

#include <QString>

namespace vt {

// The texts of the thumbnail grid's settings and tiles.
namespace GridWords {

// The title of a text line or the Location Badge; empty for any other value.
QString detailTitle(TileDetails detail);

// The name of a tile text size.
QString textSizeName(TileTextSize size);

// The tips of the badges over a tile's picture.
QString locationBadgeTip();
QString clockBadgeTip();
QString catalogOnlyBadgeTip();

} // namespace GridWords
} // namespace vt
