#include "catalog/SaveProgressIndicator.h"

#include "library/ThumbnailProgress.h"

namespace vt {

SaveProgressIndicator::SaveProgressIndicator(
    std::weak_ptr<ThumbnailProgress> progress, std::chrono::milliseconds after)
    : m_progress(std::move(progress))
    , m_pending(std::make_unique<QTimer>())
{
    // The timer dies with the indicator, so the flag is set only while both exist.
    m_pending->setSingleShot(true);
    QObject::connect(m_pending.get(), &QTimer::timeout, [this] {
        if (const std::shared_ptr<ThumbnailProgress> progress = m_progress.lock())
            progress->saving.set(true);
    });
    m_pending->start(after);
}

void SaveProgressIndicator::finish()
{
    m_pending.reset();
    if (const std::shared_ptr<ThumbnailProgress> progress = m_progress.lock())
        progress->saving.set(false);
}

} // namespace vt
