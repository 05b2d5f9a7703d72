/*
 * Moves the number shown for embed runs along from a timer, working on the library's shared state.
 * start() puts up the sum of the runs and makes the ticker. tick() then smooths the count while
 * runs are listed, steps it on to embedEnding once the list is empty, or holds it during a
 * hand-over, and finally takes the ticker down. The ticker and m_smooth are made and dropped
 * together, so a live ticker means there is a count to work on.
 */
#include "embed/EmbedCount.h"

#include "embed/EmbedScheduler.h"
#include "library/ImageLibrary.h"

#include <QTimer>

#include <cmath>

namespace vt {

namespace {

constexpr double kHandOverSeconds = 0.25;
constexpr int kHandOverTickMilliseconds = 50;

} // namespace

EmbedCount::EmbedCount(ImageLibrary& library)
    : m_library(library)
{
    // A hold of 0.25 s tested at a 250 ms tick could last almost twice as long, so a hand-over
    // shortens the interval; endHandOver() puts the old one back.
    m_handOver = m_library.embedHandedOver.add([this] {
        if (m_ticker)
            m_ticker->setInterval(kHandOverTickMilliseconds);
    });
}

EmbedCount::~EmbedCount() = default;

void EmbedCount::start(int tickMilliseconds)
{
    if (m_library.finishedCount.get())
        m_library.finishedCount.set(std::nullopt);
    if (!m_library.embedRuns.isEmpty()) {
        EmbedProgress sum;
        for (const auto& run : std::as_const(m_library.embedRuns)) {
            std::lock_guard guard(run->lock);
            sum.done += run->done;
            sum.total += run->total;
        }
        m_library.embedProgress.set(sum);
    }
    // A ticker already running keeps its interval and its smoothed count, so a second run climbs
    // on from m_smooth->shown.
    if (m_ticker)
        return;
    m_smooth = std::make_shared<SmoothCount>();
    m_endingStep.reset();
    m_tickMilliseconds = tickMilliseconds;
    m_ticker = new QTimer(this);
    m_ticker->setInterval(tickMilliseconds);
    connect(m_ticker, &QTimer::timeout, this, [this] { tick(); });
    m_ticker->start();
    // The first tick shows nothing done yet.
    tick();
}

void EmbedCount::tick()
{
    if (!m_ticker)
        return;
    const double now = m_library.clock.uptime();
    if (!m_library.embedRuns.isEmpty()) {
        m_library.embedEnding.set(std::nullopt);
        endHandOver();
        EmbedProgress real;
        for (const auto& run : std::as_const(m_library.embedRuns)) {
            std::lock_guard guard(run->lock);
            real.done += run->done;
            real.total += run->total;
        }
        const EmbedProgress shown { m_smooth->tick(real.done, now), real.total };
        if (m_library.embedProgress.get() != shown)
            m_library.embedProgress.set(shown);
        return;
    }
    // The number stays as it is during the hold, and this branch sets no finished count.
    if (m_library.embedHandOverAt && m_library.embedEnding.get()) {
        if (now - *m_library.embedHandOverAt < kHandOverSeconds)
            return;
        m_library.embedProgress.set(std::nullopt);
        m_library.embedEnding.set(std::nullopt);
        endHandOver();
    } else if (const std::optional<EmbedProgress> ending = m_library.embedEnding.get()) {
        // Runs on to the final count in steps of about a third of the gap.
        const int shownNow = m_smooth->shown;
        // Fixed at the first tick of the ending: from 90 to 100 the gap of 10 gives a step of 4,
        // hence 94, 98 and 100. With no gap the step is 1 and the same tick ends the display.
        if (!m_endingStep)
            m_endingStep = std::max(1, int(std::ceil(std::max(0, ending->done - shownNow) / 3.0)));
        const int reached = shownNow + *m_endingStep;
        m_smooth->shown = std::min(reached, ending->done);
        const EmbedProgress shown { m_smooth->shown, ending->total };
        if (m_library.embedProgress.get() != shown)
            m_library.embedProgress.set(shown);
        if (reached < ending->done)
            return;
        m_library.embedProgress.set(std::nullopt);
        m_library.embedEnding.set(std::nullopt);
        if (m_library.rebuildRuns.isEmpty())
            m_library.finishedCount.set(FinishedCount { ending->done, ending->total, false });
    }
    m_ticker->stop();
    // tick() may be running inside this timer's own timeout signal, so the deletion is left to the
    // event loop.
    m_ticker->deleteLater();
    m_ticker = nullptr;
    m_smooth.reset();
    m_endingStep.reset();
    if (m_library.embedRuns.isEmpty() && !m_library.embedEnding.get() && m_library.embedProgress.get())
        m_library.embedProgress.set(std::nullopt);
    if (m_library.embedRuns.isEmpty())
        m_library.embedHandOverAt.reset();
}

void EmbedCount::endHandOver()
{
    if (!m_library.embedHandOverAt)
        return;
    m_library.embedHandOverAt.reset();
    if (m_ticker)
        m_ticker->setInterval(m_tickMilliseconds);
}

} // namespace vt
