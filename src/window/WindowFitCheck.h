#pragma once

#include "content/WindowFit.h"

#include <optional>
#include <utility>

namespace vt::WindowFitCheck {

// What the fit check does to a window whose content is `width` wide, with a
// minimum content width and a frame on a screen's visible area (none when
// the window is on no screen).
struct Frame {
    double x = 0;
    double width = 0;
};

struct Fit {
    double minimumWidth = 0; // the new minimum content width
    std::optional<Frame> frame; // the new frame; none when the window fits
};

Fit check(const WindowFit::Parts& needs, double width, double minimumWidth, const Frame& frame,
    std::optional<std::pair<double, double>> visibleX);

} // namespace vt::WindowFitCheck
