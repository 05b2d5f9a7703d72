/*
 * Runs the scroll as a clock of four phases: restart() sets the offsets, then step() works out the
 * offset from the time since the phase began, so uneven ticks do not change the speed.
 */
#include "help/CreditsScroll.h"

#include <algorithm>

namespace vt {

void CreditsScroll::restart(double startY, double outY, double now)
{
    m_startY = startY;
    m_outY = outY;
    enter(Phase::holdStart, now);
}

void CreditsScroll::enter(Phase phase, double now)
{
    m_phase = phase;
    m_phaseBegan = now;
}

std::optional<double> CreditsScroll::step(double now)
{
    const double t = now - m_phaseBegan;
    switch (m_phase) {
    case Phase::holdStart:
        if (t >= kHoldStart)
            enter(Phase::scrollOut, now);
        return std::nullopt;
    case Phase::scrollOut: {
        const double y = std::min(m_outY, m_startY + kSpeed * t);
        if (y >= m_outY)
            enter(Phase::holdBlank, now);
        return y;
    }
    case Phase::holdBlank:
        if (t < kHoldBlank)
            return std::nullopt;
        enter(Phase::scrollIn, now);
        return m_startY - kVisibleHeight;
    case Phase::scrollIn: {
        // Begins 110 above the text's resting offset startY and is capped there; at 18 a second
        // this takes about 6.1 seconds.
        const double y = std::min(m_startY, m_startY - kVisibleHeight + kSpeed * t);
        if (y >= m_startY)
            enter(Phase::holdStart, now);
        return y;
    }
    }
    return std::nullopt;
}

} // namespace vt
