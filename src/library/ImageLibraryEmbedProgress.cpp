/*
 * Keeps the visible progress of file writing, summed over the runs in embedRuns and smoothed by
 * SmoothCount on a timer. startEmbedProgress creates the ticker, embedTick publishes the count,
 * and once endEmbed has set embedEnding the same tick runs the number up to its final value and
 * takes the ticker down.
 */
#include "library/ImageLibrary.h"

#include <cmath>

namespace vt {

void ImageLibrary::embedRunsChanged(bool wasEmpty)
{
    const bool nowEmpty = embedRuns.isEmpty();
    // Only the step between no run and some matters. A second run passes wasEmpty as false and
    // changes nothing; endEmbed also passes false, so the reader resumes when the last run has
    // left.
    if (wasEmpty == nowEmpty || !detailsReader)
        return;
    // The details reader waits while files are being written.
    detailsReader->setPaused(!nowEmpty);
}

void ImageLibrary::startEmbedProgress()
{
    if (finishedCount.get())
        finishedCount.set(std::nullopt);
    if (!embedRuns.isEmpty()) {
        EmbedProgress sum;
        for (const auto& run : std::as_const(embedRuns)) {
            std::lock_guard guard(run->lock);
            sum.done += run->done;
            sum.total += run->total;
        }
        embedProgress.set(sum);
    }
    // A run that joins later shares the ticker and its smoothed count.
    if (m_embedTicker)
        return;
    m_embedSmooth = std::make_shared<SmoothCount>();
    m_embedEndingStep.reset();
    m_embedTicker = new QTimer(this);
    m_embedTicker->setInterval(embedSeams.tickMilliseconds);
    connect(m_embedTicker, &QTimer::timeout, this, [this] { embedTick(); });
    m_embedTicker->start();
    // The first tick shows nothing done yet.
    embedTick();
}

void ImageLibrary::embedTick()
{
    if (!m_embedTicker)
        return;
    const double now = clock.uptime();
    if (!embedRuns.isEmpty()) {
        // A new run calls off an ending still being counted out.
        embedEnding.set(std::nullopt);
        EmbedProgress real;
        for (const auto& run : std::as_const(embedRuns)) {
            std::lock_guard guard(run->lock);
            real.done += run->done;
            real.total += run->total;
        }
        const EmbedProgress shown { m_embedSmooth->tick(real.done, now), real.total };
        if (embedProgress.get() != shown)
            embedProgress.set(shown);
        return;
    }
    if (const std::optional<EmbedProgress> ending = embedEnding.get()) {
        // Runs on to the final count in steps of about a third of the gap.
        const int shownNow = m_embedSmooth->shown;
        // Fixed at the first ending tick. From 4 shown to 10 the gap is 6 and the step 2, giving
        // 6, 8, 10; the third tick finishes.
        if (!m_embedEndingStep)
            m_embedEndingStep = std::max(1, int(std::ceil(std::max(0, ending->done - shownNow) / 3.0)));
        const int reached = shownNow + *m_embedEndingStep;
        m_embedSmooth->shown = std::min(reached, ending->done);
        const EmbedProgress shown { m_embedSmooth->shown, ending->total };
        if (embedProgress.get() != shown)
            embedProgress.set(shown);
        if (reached < ending->done)
            return;
        embedProgress.set(std::nullopt);
        embedEnding.set(std::nullopt);
        if (rebuildRuns.isEmpty())
            finishedCount.set(FinishedCount { ending->done, ending->total, false });
    }
    m_embedTicker->stop();
    m_embedTicker->deleteLater();
    // Cleared at once, since deletion comes later and startEmbedProgress takes a non-null pointer
    // for a running ticker.
    m_embedTicker = nullptr;
    m_embedSmooth.reset();
    m_embedEndingStep.reset();
    if (embedRuns.isEmpty() && !embedEnding.get() && embedProgress.get())
        embedProgress.set(std::nullopt);
}

} // namespace vt
