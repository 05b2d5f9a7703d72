#pragma once

#include <QString>

namespace vt {

// Text that came from outside the application (a marker another computer
// wrote, a server's answer) as a window shows it: on one line, each run of
// control, format and line-break characters one space, and cut to a length a
// person reads at a glance, with an ellipsis where it was cut.
namespace OutsideText {

inline constexpr int kShownCharacters = 80;

// At most `characters` user-perceived characters (graphemes), the ellipsis included.
QString shown(const QString& text, int characters = kShownCharacters);

} // namespace OutsideText
} // namespace vt
