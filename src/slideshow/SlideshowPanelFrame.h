#pragma once

#include "platform/PlistValue.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace vt {

class UserDefaults;

// Where the slideshow settings panel opens again: the frame it last had,
// kept as x, y, width and height in screen coordinates (y grows downwards),
// fitted to the screen that holds its top-left corner.
namespace SlideshowPanelFrame {

inline constexpr const char* frameKey = "VT.slideshowPrefsPanel.topLeft";

struct Screen {
    QRectF frame;
    // The frame less the panels and docks of the desktop.
    QRectF available;
};

// None unless the value is four numbers and a screen, taken in the order
// given, holds the corner moved 2 points into the frame. The frame is then
// made no larger than that screen's available area and moved inside it.
std::optional<QRectF> fitted(const PlistValue& stored, const QList<Screen>& screens);
std::optional<QRectF> savedFrame(const UserDefaults& defaults, const QList<Screen>& screens);

} // namespace SlideshowPanelFrame
} // namespace vt
