/*
 * Passes fork requests from any thread to one detached thread through a queue under a mutex. A
 * request lives on its caller's stack, so the caller must stay blocked until done is set. One
 * condition variable announces both new requests and finished ones.
 */
#include "platform/SpawnThread.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace vt::SpawnThread {

namespace {

struct Request {
    const std::function<void()>* inChild = nullptr;
    pid_t pid = -1;
    int error = 0;
    bool done = false;
};

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Request*> queue;
};

void serve(State& state)
{
    pthread_setname_np(pthread_self(), "spawn");
    std::unique_lock lock(state.mutex);
    for (;;) {
        state.changed.wait(lock, [&] { return !state.queue.empty(); });
        Request* request = state.queue.front();
        state.queue.pop_front();
        // Unlocked during the fork, so other callers can queue meanwhile.
        lock.unlock();
        const pid_t pid = ::fork();
        if (pid == 0) {
            (*request->inChild)();
            ::_exit(127);
        }
        // Saved at once, since later calls may overwrite errno.
        const int error = pid < 0 ? errno : 0;
        lock.lock();
        request->pid = pid;
        request->error = error;
        request->done = true;
        // Callers and this thread wait on the same variable, so waking just one could wake the
        // wrong one.
        state.changed.notify_all();
    }
}

State& shared()
{
    // Never destroyed, its thread never ends: children are tied to it.
    static State* state = [] {
        auto* made = new State();
        // Every signal blocked on the thread, and so in each child until it resets
        // the handlers it inherits.
        sigset_t all, previous;
        sigfillset(&all);
        // A new thread inherits its creator's mask: blocking before the start leaves no moment
        // with signals open, and the caller's own mask is put back after.
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        std::thread(serve, std::ref(*made)).detach();
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return made;
    }();
    return *state;
}

} // namespace

pid_t fork(const std::function<void()>& inChild)
{
    State& state = shared();
    Request request;
    request.inChild = &inChild;
    std::unique_lock lock(state.mutex);
    state.queue.push_back(&request);
    state.changed.notify_all();
    state.changed.wait(lock, [&] { return request.done; });
    errno = request.error;
    return request.pid;
}

} // namespace vt::SpawnThread
