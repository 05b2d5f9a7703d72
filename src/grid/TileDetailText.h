#pragma once

#include "library/TileDetailValues.h"
#include "library/TileDetails.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// The texts of a tile: each detail line with its fallback, and the words a
// screen reader speaks for the whole tile.
namespace TileDetailText {

// The text of one line; empty when the item has nothing to show for it.
QString text(TileDetails line, const TileDetailValues& values);
// What a line shows when its text is empty.
QString fallback(TileDetails line);
// One text per element of details.lines(), fallbacks applied.
QStringList lines(const TileDetailValues& values, TileDetails details);
QString spoken(const TileDetailValues& values, TileDetails details, const std::optional<QString>& labelName,
    const std::optional<QString>& fileState);
// The first line that is not blank, trimmed of spaces and tabs.
QString firstLine(const std::optional<QString>& text);

} // namespace TileDetailText
} // namespace vt
