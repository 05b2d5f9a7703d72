#pragma once

#include "metadata/DriveTuner.h"

#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace vt {

// Reads the details of many files in parallel, one lane per drive: each lane has
// its own limit of reads in flight, tuned while the reads run by the drive's
// tuner, and all lanes together never run more than four reads. The owner says
// what a file's drive is and how to read it; the result is opaque here.
namespace DetailsReaderParts {

struct Job {
    QUuid id;
    QString url;

    friend bool operator==(const Job& a, const Job& b) { return a.id == b.id && a.url == b.url; }
    friend bool operator<(const Job& a, const Job& b)
    {
        return std::tie(a.id, a.url) < std::tie(b.id, b.url);
    }
};

// Seconds of the monotonic clock, which counts from boot on Linux.
double uptime();

// The queue reads run on when the owner has none of its own: at most four
// threads at the utility priority.
QThreadPool& sharedQueue();

} // namespace DetailsReaderParts

template <typename Result> class DetailsReader {
public:
    using Job = DetailsReaderParts::Job;
    using DriveOf = std::function<QString(const QString& url)>;
    using ReadOne = std::function<Result(const QString& url)>;

    // `drive` is called with the reader's lock held, so it must be quick. The
    // queue must outlive every read started on it.
    DetailsReader(DriveOf drive, ReadOne read, QThreadPool& queue = DetailsReaderParts::sharedQueue())
        : m_state(std::make_shared<State>())
    {
        m_state->drive = std::move(drive);
        m_state->read = std::move(read);
        m_state->queue = &queue;
    }

    // Queues the jobs that are neither waiting nor started, then starts what the limits allow.
    void want(const std::vector<Job>& jobs)
    {
        std::lock_guard lock(m_state->cond);
        for (const Job& job : jobs) {
            if (m_state->started.count(job))
                continue;
            if (std::find(m_state->waiting.begin(), m_state->waiting.end(), job) != m_state->waiting.end())
                continue;
            m_state->waiting.push_back(job);
        }
        pump(m_state);
    }

    // Blocks until every job is read or the reader is stopped; a job without a
    // result gives a default Result. The jobs are forgotten afterwards.
    std::vector<Result> results(const std::vector<Job>& jobs)
    {
        want(jobs);
        std::unique_lock lock(m_state->cond);
        while (!m_state->stopped) {
            const bool allDone = std::all_of(
                jobs.begin(), jobs.end(), [&](const Job& job) { return m_state->done.count(job) > 0; });
            if (allDone)
                break;
            m_state->changed.wait_for(lock, std::chrono::milliseconds(100));
        }
        std::vector<Result> out;
        out.reserve(jobs.size());
        for (const Job& job : jobs) {
            const auto found = m_state->done.find(job);
            out.push_back(found == m_state->done.end() ? Result() : found->second);
        }
        for (const Job& job : jobs) {
            m_state->done.erase(job);
            m_state->started.erase(job);
        }
        return out;
    }

    // Stops for good: waiting jobs are dropped, reads in flight finish unrecorded.
    void stop()
    {
        std::lock_guard lock(m_state->cond);
        m_state->stopped = true;
        m_state->waiting.clear();
        m_state->changed.notify_all();
    }

    // While paused no new read starts; reads in flight finish.
    void setPaused(bool paused)
    {
        std::lock_guard lock(m_state->cond);
        m_state->paused = paused;
        if (!paused)
            pump(m_state);
    }

    // Reads handed to the queue and not yet ended.
    int readsInFlight() const
    {
        std::lock_guard lock(m_state->cond);
        return m_state->running;
    }

    // A copy of a drive's tuner, when the drive has been seen.
    std::optional<DriveTuner> tuner(const QString& drive) const
    {
        std::lock_guard lock(m_state->cond);
        const auto found = m_state->lanes.find(drive);
        return found == m_state->lanes.end() ? std::nullopt : std::optional<DriveTuner>(found->second);
    }

    static constexpr int perDrive = 4;
    static constexpr int total = 4;

private:
    struct State {
        std::mutex cond;
        std::condition_variable changed;
        std::vector<Job> waiting;
        std::set<Job> started;
        std::map<Job, Result> done;
        std::map<QString, DriveTuner> lanes;
        std::map<QString, int> runningOn;
        int running = 0;
        bool paused = false;
        bool stopped = false;
        DriveOf drive;
        ReadOne read;
        QThreadPool* queue = nullptr;
    };

    // Starts queued jobs in the order wanted, passing over jobs whose drive is at
    // its limit. Called with the lock held.
    static void pump(const std::shared_ptr<State>& state)
    {
        if (state->paused || state->stopped)
            return;
        std::size_t i = 0;
        while (i < state->waiting.size() && state->running < total) {
            const Job job = state->waiting[i];
            const QString drive = state->drive(job.url);
            auto lane = state->lanes.find(drive);
            if (lane == state->lanes.end())
                lane = state->lanes.emplace(drive, DriveTuner::fresh(4, 30, 10)).first;
            const int inFlight = state->runningOn[drive];
            if (inFlight >= std::min(lane->second.limit, perDrive)) {
                ++i;
                continue;
            }
            state->waiting.erase(state->waiting.begin() + std::ptrdiff_t(i));
            state->started.insert(job);
            state->running += 1;
            const int count = ++state->runningOn[drive];
            const double startedAt = DetailsReaderParts::uptime();
            if (!lane->second.windowStart)
                lane->second.windowStart = startedAt;
            // Every read in flight keeps the reader's state alive until it ends.
            state->queue->start(
                [state, job, drive, startedAt, count] { runRead(state, job, drive, startedAt, count); });
        }
    }

    static void runRead(const std::shared_ptr<State>& state, const Job& job, const QString& drive,
        double startedAt, int count)
    {
        Result result = state->read(job.url);
        const double endedAt = DetailsReaderParts::uptime();
        std::lock_guard lock(state->cond);
        state->running -= 1;
        state->runningOn[drive] -= 1;
        // Failed reads are read as empty; only slow files make a lane back off.
        state->lanes[drive].finished(true, endedAt - startedAt, endedAt, count);
        if (!state->stopped)
            state->done[job] = std::move(result);
        pump(state);
        state->changed.notify_all();
    }

    std::shared_ptr<State> m_state;
};

} // namespace vt
