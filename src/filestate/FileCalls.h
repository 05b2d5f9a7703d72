#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace vt {

// The calls on files a stoppable worker has under way, shared by the worker and
// the main thread that watches it (StuckCallWatch): the file of each and since
// when, and whether the run was abandoned. A call stuck in the kernel on a
// share that stopped answering cannot be ended; once its run is abandoned the
// worker changes no file and whatever it gives is dropped. Any thread.
class FileCalls {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // One call under way, from its making until it goes; with no calls to
    // count in, nothing.
    class [[nodiscard]] Call {
    public:
        Call(FileCalls* calls, const QString& path)
            : m_calls(calls)
            , m_key(calls ? calls->start(path) : 0)
        {
        }
        ~Call()
        {
            if (m_calls)
                m_calls->end(m_key);
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        FileCalls* m_calls;
        std::uint64_t m_key;
    };

    // A call under way, with its key (one per call).
    struct Under {
        std::uint64_t key = 0;
        QString path;
        std::chrono::steady_clock::time_point since;
    };

    explicit FileCalls(Clock now = {});
    FileCalls(const FileCalls&) = delete;
    FileCalls& operator=(const FileCalls&) = delete;

    // Counts a call on `path` as under way for as long as the Call lives.
    Call begin(const QString& path);
    // The calls under way for `least` or longer, oldest first.
    std::vector<Under> lasting(std::chrono::milliseconds least) const;
    bool idle() const;
    std::chrono::steady_clock::time_point now() const { return m_now(); }

    // The run no longer waits for its calls; it cannot be undone. A worker
    // asks just before each change to a file and makes none once abandoned
    // (a change already begun, such as a rename under way, goes on).
    void abandon();
    bool abandoned() const;

private:
    std::uint64_t start(const QString& path);
    void end(std::uint64_t key);

    Clock m_now;
    mutable std::mutex m_lock;
    std::map<std::uint64_t, std::pair<QString, std::chrono::steady_clock::time_point>> m_calls;
    std::uint64_t m_next = 0;
    bool m_abandoned = false;
};

} // namespace vt
