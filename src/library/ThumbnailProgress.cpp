/*
 * Publishes the state of one round of picture making: begin() sets the counts and starts a
 * one-second timer, tick() refreshes the kind, and finish() stops the timer.
 */
#include "library/ThumbnailProgress.h"

namespace vt {

ThumbnailProgress::ThumbnailProgress() = default;

ThumbnailProgress::~ThumbnailProgress() = default;

void ThumbnailProgress::begin(int count)
{
    total.set(count);
    done.set(0);
    loading.set(count > 0);
    kind.set(std::nullopt);
    // Dropped before the early return, so begin(0) leaves no ticker from an earlier round.
    m_ticker.reset();
    if (!loading.get())
        return;
    if (resetWork)
        resetWork();
    m_ticker = std::make_unique<QTimer>();
    m_ticker->setInterval(1000);
    QObject::connect(m_ticker.get(), &QTimer::timeout, [this] { tick(); });
    m_ticker->start();
}

void ThumbnailProgress::tick()
{
    if (!loading.get()) {
        m_ticker.reset();
        return;
    }
    const std::optional<PreviewKind> now = takeSecond ? takeSecond() : std::nullopt;
    // A second without an answer keeps the last kind.
    if (now && now != kind.get())
        kind.set(now);
}

void ThumbnailProgress::finish(int count)
{
    done.set(count);
    loading.set(false);
    m_ticker.reset();
    kind.set(std::nullopt);
}

} // namespace vt
