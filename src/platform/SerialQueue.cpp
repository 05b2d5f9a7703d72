#include "platform/SerialQueue.h"

#include "platform/Log.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>

#include <pthread.h>

namespace vt {

// Shared with the worker so the thread may outlive the queue object when the queue
// is destroyed from one of its own work items.
struct SerialQueue::State {
    QString label;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool stopping = false;
    std::thread::id worker;
};

namespace {

void nameThread(const QString& label)
{
    // Thread names hold 15 bytes; the part after the app prefix says the most.
    QString name = label;
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0 && dot + 1 < name.size())
        name = name.mid(dot + 1);
    pthread_setname_np(pthread_self(), name.toUtf8().left(15).constData());
}

} // namespace

SerialQueue::SerialQueue(const QString& label)
    : m_state(std::make_shared<State>())
{
    m_state->label = label;
    // The id is set under the lock before any work can be queued, so isCurrent()
    // is right from the first item.
    std::unique_lock lock(m_state->mutex);
    m_thread = std::thread([state = m_state] { runWorker(state); });
    m_state->worker = m_thread.get_id();
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_one();
    if (isCurrent())
        m_thread.detach(); // it drains the queue and ends on its own
    else
        m_thread.join();
}

QString SerialQueue::label() const
{
    return m_state->label;
}

void SerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->work.push_back(std::move(work));
    }
    m_state->wake.notify_one();
}

void SerialQueue::sync(std::function<void()> work)
{
    if (isCurrent()) {
        work();
        return;
    }
    std::packaged_task<void()> task(std::move(work));
    std::future<void> done = task.get_future();
    async([&task] { task(); });
    done.get();
}

bool SerialQueue::isCurrent() const
{
    std::lock_guard lock(m_state->mutex);
    return std::this_thread::get_id() == m_state->worker;
}

void SerialQueue::runWorker(const std::shared_ptr<State>& state)
{
    {
        // Waits until the constructor has recorded the worker id.
        std::lock_guard lock(state->mutex);
    }
    nameThread(state->label);
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->work.empty(); });
            if (state->work.empty())
                return; // stopping, and everything queued has run
            next = std::move(state->work.front());
            state->work.pop_front();
        }
        try {
            next();
        } catch (const std::exception& error) {
            Log::line(QStringLiteral("VT-ERROR"),
                QStringLiteral("%1: work item threw: %2").arg(state->label, QString::fromUtf8(error.what())));
        } catch (...) {
            Log::line(QStringLiteral("VT-ERROR"), QStringLiteral("%1: work item threw").arg(state->label));
        }
    }
}

} // namespace vt
