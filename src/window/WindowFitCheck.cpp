#include "window/WindowFitCheck.h"

#include <algorithm>
#include <cmath>

namespace vt::WindowFitCheck {

Fit check(const WindowFit::Parts& needs, double width, double minimumWidth, const Frame& frame,
    std::optional<std::pair<double, double>> visibleX)
{
    // The minimum only ever rises: once widened for a need, the window cannot
    // be made narrower than that again, even when the content needs less.
    // The root is the content as laid out, the window's own width: it may
    // widen the window, but a minimum taken from it would keep the user from
    // ever making the window narrower.
    const double need = std::max({ needs.root, minimumWidth, needs.rowNeeds, needs.statusNeeds });
    Fit fit { std::max(minimumWidth, std::ceil(std::max(needs.rowNeeds, needs.statusNeeds))), std::nullopt };
    if (need <= width + 0.5)
        return fit;
    const double grow = std::ceil(need) - width;
    Frame widened { frame.x, frame.width + grow };
    if (visibleX) {
        const auto [minX, maxX] = *visibleX;
        widened.width = std::min(frame.width + grow, maxX - minX);
        widened.x = std::min(maxX - widened.width, frame.x);
    }
    fit.frame = widened;
    return fit;
}

} // namespace vt::WindowFitCheck
