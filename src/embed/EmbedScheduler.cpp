/*
 * Spreads files over per-drive lanes and a thread pool, and smooths the count shown meanwhile.
 * runBatches() stays on the caller's thread and holds m_lock except while it waits; it cuts
 * batches from the lanes as long as the limits allow. A pool thread does the work without the
 * lock, then takes it to report to the lane's tuner, which may change the limit, and wakes the
 * loop. SmoothCount is separate and has no lock of its own.
 */
#include "embed/EmbedScheduler.h"

#include "metadata/DetailsReader.h"

#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vt {

EmbedScheduler::EmbedScheduler(int maxPerDrive, int maxTotal, double slowFile, double slowFloor)
    : clock([] { return DetailsReaderParts::uptime(); })
    , m_maxPerDrive(maxPerDrive)
    , m_maxTotal(maxTotal)
    , m_slowFile(slowFile)
    , m_slowFloor(slowFloor)
{
}

EmbedScheduler::~EmbedScheduler() = default;

void EmbedScheduler::run(int count, const std::function<QString(int)>& drive,
    const std::function<bool()>& stop, const std::function<bool()>& paused,
    const std::function<bool(int)>& work)
{
    // A largest batch of 1 makes each batch exactly one item, so front() is the whole of it.
    runBatches(
        count, drive, stop, paused,
        [&work](const std::vector<int>& items) { return std::vector<bool> { work(items.front()) }; }, 1);
}

void EmbedScheduler::runBatches(int count, const std::function<QString(int)>& drive,
    const std::function<bool()>& stop, const std::function<bool()>& paused, const BatchWork& work,
    int maxBatch)
{
    if (count <= 0)
        return;
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, m_maxTotal));
    pool.setObjectName(QStringLiteral("Vantorelle.embed.workers"));

    std::unique_lock lock(m_lock);
    // Drives in the order they first appear; the map would give them sorted by key. Earlier lanes
    // are offered free places first.
    QStringList order;
    for (int i = 0; i < count; ++i) {
        const QString key = drive(i);
        auto found = m_lanes.find(key);
        if (found == m_lanes.end()) {
            Lane lane;
            lane.tuner = DriveTuner::fresh(m_maxPerDrive, m_slowFile, m_slowFloor);
            found = m_lanes.emplace(key, std::move(lane)).first;
            order << key;
        }
        found->second.pending.push_back(i);
    }
    m_running = 0;

    for (;;) {
        bool waiting = false;
        // After a stop `waiting` stays false, so the loop ends once the running batches are in. A
        // pause starts nothing but still counts the files left, which keeps the loop alive.
        if (!stop()) {
            if (!paused()) {
                for (const QString& key : std::as_const(order)) {
                    Lane& lane = m_lanes[key];
                    while (lane.next < lane.pending.size() && lane.inFlight < lane.tuner.limit
                        && m_running < m_maxTotal) {
                        const std::size_t left = lane.pending.size() - lane.next;
                        const std::size_t slots = std::size_t(std::max(1, lane.tuner.limit));
                        const std::size_t most = std::size_t(std::max(1, maxBatch));
                        // Not below a quarter of the most while as many are left: each
                        // batch costs its commands' start-up work once.
                        const std::size_t quarter = std::max<std::size_t>(1, most / 4);
                        const std::size_t least = std::min(quarter, left);
                        // At one batch at a time, a quarter while the tuner may still step
                        // up: it hears of no file before its batch ends, and the lane's
                        // first step waits for that batch alone.
                        const std::size_t now = lane.tuner.limit <= 1 && m_maxPerDrive > 1 ? quarter : most;
                        // The files left are shared among the slots, rounded up, then held between
                        // `least` and `now`. With a largest batch of 16 and a limit of 3, 100 left
                        // gives 34, cut to 16; 10 left gives 4; 5 left gives 2, raised to 4, and
                        // the last file goes alone. `least` never exceeds `left`, so a batch
                        // cannot run past the lane's end.
                        const std::size_t size = std::clamp((left + slots - 1) / slots, least, now);
                        std::vector<int> items(lane.pending.begin() + std::ptrdiff_t(lane.next),
                            lane.pending.begin() + std::ptrdiff_t(lane.next + size));
                        lane.next += size;
                        ++lane.inFlight;
                        ++m_running;
                        lane.peak = std::max(lane.peak, lane.inFlight);
                        m_peakTotal = std::max(m_peakTotal, m_running);
                        const double started = clock();
                        if (!lane.tuner.windowStart)
                            lane.tuner.windowStart = started;
                        // Counts this batch too, as inFlight was raised above.
                        const int runningAtStart = lane.inFlight;
                        if (onLimitFilled && lane.inFlight >= lane.tuner.limit && lane.tuner.limit < m_maxPerDrive
                            && lane.next < lane.pending.size() && m_running < m_maxTotal)
                            onLimitFilled();
                        // `work` is captured by reference, which holds because the function does
                        // not return before its batches are done. The key is copied for the
                        // thread.
                        pool.start([this, &work, items = std::move(items), started, key, runningAtStart] {
                            std::vector<bool> ok = work(items);
                            // A short answer counts the files it leaves out as failed.
                            ok.resize(items.size(), false);
                            const double ended = clock();
                            // A batch of 16 files that took 8 s counts as 0.5 s for each file.
                            const double each = (ended - started) / double(items.size());
                            std::lock_guard guard(m_lock);
                            Lane& own = m_lanes[key];
                            --own.inFlight;
                            --m_running;
                            for (const bool fine : ok) {
                                const qsizetype lines = own.tuner.decisions.size();
                                own.tuner.finished(fine, each, ended, runningAtStart);
                                if (own.tuner.decisions.size() > lines && onDecision)
                                    onDecision(key, own.tuner.decisions.last());
                            }
                            m_cond.notify_all();
                        });
                    }
                }
            }
            for (const auto& [key, lane] : m_lanes)
                waiting = waiting || lane.next < lane.pending.size();
        }
        if (!waiting && m_running == 0)
            break;
        // Waiting releases the lock, which the batches need to report. The timeout has stop() and
        // paused() asked again even when no batch ends.
        m_cond.wait_for(lock, std::chrono::milliseconds(100));
    }
    lock.unlock();
    pool.waitForDone();
}

std::map<QString, EmbedScheduler::Lane> EmbedScheduler::lanes() const
{
    std::lock_guard guard(m_lock);
    return m_lanes;
}

int EmbedScheduler::peakTotal() const
{
    std::lock_guard guard(m_lock);
    return m_peakTotal;
}

// Takes the pace from the oldest sample of the last 2 s. If the real count was 20 two seconds ago
// and is 100 now, the rate is 40 a second; a tick of 0.25 s gives a step of 10, and one more as
// the lag is over four steps, so 20 shown becomes 31.
int SmoothCount::tick(int real, double at)
{
    samples.push_back({ at, real });
    samples.erase(
        std::remove_if(samples.begin(), samples.end(), [at](const Sample& s) { return at - s.time > 2; }),
        samples.end());
    int candidate = shown;
    // The first tick, or a clock that has not moved on, adds no step; this also keeps the division
    // below from a zero time span.
    if (lastTick && at > *lastTick && !samples.empty() && at > samples.front().time) {
        const Sample& oldest = samples.front();
        const double rate = double(real - oldest.real) / (at - oldest.time);
        int step = std::max(1, int(std::ceil(rate * (at - *lastTick))));
        if (4 * step < real - shown)
            step += 1;
        candidate = shown + step;
    }
    // The cap also pulls the shown count down when the real one has dropped below it.
    shown = std::min(candidate, real);
    lastTick = at;
    return shown;
}

} // namespace vt
