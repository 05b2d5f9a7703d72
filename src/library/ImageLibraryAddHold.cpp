#include "library/ImageLibrary.h"

namespace vt {

void ImageLibrary::waitWhileAddPaused(std::function<void()> resume)
{
    if (!m_addPaused) {
        resume();
        return;
    }
    m_pauseWaiters.append(std::move(resume));
}

void ImageLibrary::holdAdd(bool held)
{
    if (held) {
        m_addPaused = true;
        return;
    }
    if (!m_addPaused)
        return;
    m_addPaused = false;
    const QList<std::function<void()>> waiters = std::exchange(m_pauseWaiters, {});
    for (const std::function<void()>& resume : waiters) {
        // A waiter may hold the add again: the rest wait on.
        if (m_addPaused) {
            m_pauseWaiters.append(resume);
            continue;
        }
        resume();
    }
}

} // namespace vt
