#include "window/WindowFitCheck.h"

#include <algorithm>
#include <cmath>

namespace vt::WindowFitCheck {

Fit check(const WindowFit::Parts& needs, double width, double minimumWidth, const Frame& frame,
    std::optional<std::pair<double, double>> visibleX)
{
    // What the content needs now; the minimum follows it down again, so that
    // a passing status text does not keep the window wide for good.
    const double need = std::max({ needs.root, needs.rowNeeds, needs.statusNeeds });
    Fit fit { std::ceil(need), std::nullopt };
    if (need <= width + 0.5)
        return fit;
    const double grow = fit.minimumWidth - width;
    Frame widened { frame.x, frame.width + grow };
    if (visibleX) {
        const auto [minX, maxX] = *visibleX;
        widened.width = std::min(frame.width + grow, maxX - minX);
        widened.x = std::min(maxX - widened.width, frame.x);
    }
    Q_UNUSED(minimumWidth);
    fit.frame = widened;
    return fit;
}

} // namespace vt::WindowFitCheck
