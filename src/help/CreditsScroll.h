#pragma once

#include <optional>

namespace vt {

// The about window's credits scroll by themselves in a loop: they rest 2 s on
// their first line, move up at 18 points a second until the last line has
// left the top, leave the area blank for 4 s, come in from the bottom edge and
// rest again. Times are seconds on any clock the caller keeps.
class CreditsScroll {
public:
    enum class Phase { holdStart, scrollOut, holdBlank, scrollIn };

    // The visible height of the credits area; the spacers around the credits
    // and the start of the scroll-in use the same number.
    static constexpr double kVisibleHeight = 110;
    static constexpr double kSpeed = 18;
    static constexpr double kHoldStart = 2;
    static constexpr double kHoldBlank = 4;

    // startY: offset showing the first line at the top; outY: offset at which
    // the last line has just left the top.
    void restart(double startY, double outY, double now);
    // One tick: the offset to scroll to, if the offset changes.
    std::optional<double> step(double now);

    Phase phase() const { return m_phase; }
    double startY() const { return m_startY; }
    double outY() const { return m_outY; }

private:
    void enter(Phase phase, double now);

    Phase m_phase = Phase::holdStart;
    double m_phaseBegan = 0;
    double m_startY = 0;
    double m_outY = 0;
};

} // namespace vt
