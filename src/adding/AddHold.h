#pragma once

#include <QList>

#include <functional>

namespace vt {

// While the catalog asks its close or quit question a running add waits at its
// pause points; only the answer or a stop ends the hold. Main thread.
class AddHold {
public:
    bool paused() const { return m_paused; }
    // Runs `resume` once the add is not held: at once when it is not, else when
    // the hold ends, in the order the waits began.
    void waitWhilePaused(std::function<void()> resume);
    // Sets or ends the hold; ending it resumes every waiting step.
    void hold(bool held);

private:
    bool m_paused = false;
    QList<std::function<void()>> m_waiters;
};

} // namespace vt
