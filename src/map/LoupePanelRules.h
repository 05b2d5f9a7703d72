#pragma once

#include <optional>
#include <utility>

namespace vt {

// The rules of the Loupe Zoom panel's two sliders: the indices each row
// allows for a floor, how moving one drags the other along, what a release
// applies, and how scrolling turns into steps. No state but the scroll
// accumulator.
namespace LoupePanelRules {

struct Range {
    int min = 0;
    int max = 35;
    int clamp(int index) const;
};

// The outer row never offers 35 unless the floor forces it; the inner row
// never goes below floor + 1.
Range outerRange(int floor);
Range innerRange(int floor);

// While the outer slider moves to `i`, the inner slider (now at `inner`) is
// pushed to i + 1 when the outer reaches it; none when it stays.
std::optional<int> innerPushedBy(int i, int inner, Range innerRange);
// While the inner slider moves to `i`, the outer one is pushed to i − 1.
std::optional<int> outerPushedBy(int i, int outer, Range outerRange);

// The (outer, inner) pair that releasing the outer slider at `v` applies.
std::pair<int, int> outerCommit(int v, int floor, int inner);

// Scroll events on a slider: trackpad deltas add up, 25 to a step, a change
// of direction starts afresh; a wheel click is one step. Gives the steps to
// take now (0 for none); positive shortens the span.
struct ScrollSteps {
    static constexpr double perStep = 25;
    double accumulator = 0;
    int precise(double delta);
    int wheel(double delta);
};

} // namespace LoupePanelRules
} // namespace vt
