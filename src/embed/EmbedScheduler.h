#pragma once

#include "metadata/DriveTuner.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vt {

// Runs the files of one embed in one lane per drive: a drive's files start in
// their given order, each lane has its own number of files in flight set by its
// DriveTuner, and all lanes together stay under a total. A slow drive does not
// hold back the others.
class EmbedScheduler {
public:
    struct Lane {
        std::vector<int> pending;
        std::size_t next = 0;
        int inFlight = 0;
        DriveTuner tuner;
        int peak = 0;
    };

    EmbedScheduler(int maxPerDrive, int maxTotal, double slowFile, double slowFloor);
    ~EmbedScheduler();
    EmbedScheduler(const EmbedScheduler&) = delete;
    EmbedScheduler& operator=(const EmbedScheduler&) = delete;

    // Told each new decision line of a lane's tuner, with the lane's key; called
    // with the scheduler's lock held.
    std::function<void(const QString& key, const QString& line)> onDecision;
    // Told, with the scheduler's lock held, just before a lane starts a batch
    // that fills its tuner's limit while files still wait and the limit may still
    // grow: the next step up would want what a batch uses ready (the embed run
    // keeps a writing session warm for it). Must not wait for a worker.
    std::function<void()> onLimitFilled;
    // The uptime clock in seconds; tests hand in their own.
    std::function<double()> clock;

    // Writes items 0 to count - 1: `drive` gives an item's lane, `work` writes it
    // and says whether it succeeded. `stop` and `paused` are asked while files
    // remain and at least every 0.1 s; they are called with the lock held and
    // must not wait for a worker. Returns once every started file has finished and
    // either all were started or `stop` said yes.
    void run(int count, const std::function<QString(int)>& drive, const std::function<bool()>& stop,
        const std::function<bool()>& paused, const std::function<bool(int)>& work);

    // As run(), with up to `maxBatch` files of a lane handed to one `work` call,
    // which says for each whether it succeeded: a lane's tuner then counts batches
    // in flight, and each file of a batch as taking its share of the batch's time.
    // A batch is at most a lane's remaining files shared among the batches its
    // tuner lets run at once, so the last files still spread over them.
    using BatchWork = std::function<std::vector<bool>(const std::vector<int>& items)>;
    void runBatches(int count, const std::function<QString(int)>& drive, const std::function<bool()>& stop,
        const std::function<bool()>& paused, const BatchWork& work, int maxBatch);

    // The lanes after a run, for tests and logs.
    std::map<QString, Lane> lanes() const;
    int peakTotal() const;

private:
    const int m_maxPerDrive;
    const int m_maxTotal;
    const double m_slowFile;
    const double m_slowFloor;
    mutable std::mutex m_lock;
    std::condition_variable m_cond;
    std::map<QString, Lane> m_lanes;
    int m_running = 0;
    int m_peakTotal = 0;
};

// A count shown while work goes on, climbing at the pace the real count moved
// over the last 2 s, at least one a tick once it lags, never above the real one.
struct SmoothCount {
    struct Sample {
        double time = 0;
        int real = 0;
    };
    int shown = 0;
    std::vector<Sample> samples;
    std::optional<double> lastTick;

    int tick(int real, double at);
};

} // namespace vt
