#pragma once

#include <QRectF>
#include <QString>

#include <optional>

namespace vt {

// The map window's saved frame: the text a named window frame is stored as
// ("x y width height" and then the screen's numbers).
namespace MapWindowFrame {

// The first four numbers of the text as a rectangle, when the width and
// height are above 0; pieces that are not decimal numbers are skipped.
std::optional<QRectF> parse(const std::optional<QString>& text);
// The saved frame when it may be restored as a floating window's: none for one
// saved while the desktop laid the window out (filling the free area it was
// saved with across or down, as a tiled or maximised window does).
std::optional<QRectF> floatingFrame(const std::optional<QString>& text);
// The text stored for a frame on a screen's available area.
QString text(const QRectF& frame, const QRectF& screen);

// "NSWindow Frame VTPhotoLocationWindow"
QString key();

} // namespace MapWindowFrame
} // namespace vt
