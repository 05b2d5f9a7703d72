#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace vt {

// Runs work one item at a time, in the order given, on a worker thread of its own.
// The destructor finishes everything already queued before the thread ends.
class SerialQueue {
public:
    // The label names the queue in diagnostics and, shortened, the thread.
    explicit SerialQueue(const QString& label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    QString label() const;

    void async(std::function<void()> work);

    // Runs work on the queue and waits for it; an exception it throws reaches the
    // caller. Called from the queue's own thread, it runs inline.
    void sync(std::function<void()> work);

    // Whether the calling thread is this queue's worker.
    bool isCurrent() const;

private:
    struct State;
    static void runWorker(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace vt
