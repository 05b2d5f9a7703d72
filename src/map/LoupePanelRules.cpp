/*
 * Keeps the outer index below the inner one while a slider is dragged and when it is released,
 * except at floor 35, where both rows hold only 35. Separately, scroll deltas are gathered into
 * whole steps.
 */
#include "map/LoupePanelRules.h"

#include "map/LoupeZoom.h"

#include <algorithm>
#include <cmath>

namespace vt::LoupePanelRules {

int Range::clamp(int index) const
{
    return std::min(std::max(index, min), max);
}

Range outerRange(int floor)
{
    return { floor, floor >= LoupeZoom::lastIndex ? floor : LoupeZoom::lastIndex - 1 };
}

Range innerRange(int floor)
{
    return { std::min(floor + 1, LoupeZoom::lastIndex), LoupeZoom::lastIndex };
}

std::optional<int> innerPushedBy(int i, int inner, Range range)
{
    if (i >= inner && i < range.max)
        return i + 1;
    return std::nullopt;
}

std::optional<int> outerPushedBy(int i, int outer, Range range)
{
    if (outer >= i && range.min < i)
        return i - 1;
    return std::nullopt;
}

std::pair<int, int> outerCommit(int v, int floor, int inner)
{
    v = std::max(v, floor);
    int outer = std::min(v, LoupeZoom::lastIndex);
    // With v = 35 and floor 10, inner becomes 35 and outer drops to 34. With floor 35, outer may
    // not drop and both end at 35.
    if (inner <= outer) {
        inner = std::min(v, LoupeZoom::lastIndex - 1) + 1;
        if (v >= LoupeZoom::lastIndex)
            outer = std::max(std::min(v, LoupeZoom::lastIndex - 1), floor);
    }
    return { outer, inner };
}

int ScrollSteps::precise(double d)
{
    if (d == 0)
        return 0;
    if ((d > 0) != (accumulator > 0))
        accumulator = d;
    else
        accumulator += d;
    // Truncating towards zero leaves a rest for the next event: 60 gives 2 steps and keeps 10, -30
    // gives -1 and keeps -5.
    const int steps = int(std::trunc(accumulator / perStep));
    if (steps != 0)
        accumulator -= steps * perStep;
    return steps;
}

int ScrollSteps::wheel(double d)
{
    if (d == 0)
        return 0;
    accumulator = 0;
    return d > 0 ? 1 : -1;
}

} // namespace vt::LoupePanelRules
