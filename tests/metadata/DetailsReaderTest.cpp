/*
 * Exercises a reader that runs jobs on a thread pool, with one limit per drive and another over
 * all drives, and returns results in the order asked. Tests call want to queue jobs, or results to
 * queue and wait for them, while FakeReads does the reading and logs each start. With a gated fake
 * the test decides which read may end and so what the reader can start next; the timed fake lets
 * reads overlap by themselves. A gated read holds its pool thread until let go, so the fixture
 * opens the gates before it waits for the pool.
 */
#include "metadata/DetailsReader.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace vt;

namespace {

using Result = std::pair<std::optional<QString>, std::optional<int>>;
using Reader = DetailsReader<Result>;
using Job = Reader::Job;

// Reads that record when they start and, when gated, wait for permission to end.
class FakeReads {
public:
    explicit FakeReads(bool gated, int sleepMs = 0)
        : m_gated(gated)
        , m_sleepMs(sleepMs)
    {
    }

    Result read(const QString& url)
    {
        std::unique_lock lock(m_mutex);
        m_started.push_back(url);
        // The count is raised before it is logged, so it includes the read itself: one that runs
        // alone logs 1.
        m_inFlightAtStart.push_back(++m_inFlight);
        m_peak = std::max(m_peak, m_inFlight);
        // Both waitStarted and the reads at the gate sleep on this one condition variable. Waking
        // a single thread could pick one whose condition does not hold yet and leave the right one
        // asleep.
        m_changed.notify_all();
        if (m_gated) {
            // Waiting gives up the mutex, so other reads can start and the test can grant permits
            // meanwhile. Permits add up, so release may be called before the read it is meant for
            // has started.
            m_changed.wait(lock, [&] { return m_open || m_permits > 0 || m_allowed.count(url) > 0; });
            // A release by name is used first and costs no permit, and an open gate costs nothing.
            // Erasing by iterator removes a single entry, so a URL named twice lets two reads end.
            if (m_allowed.count(url) > 0)
                m_allowed.erase(m_allowed.find(url));
            else if (!m_open)
                --m_permits;
        } else {
            // Sleeping with the mutex held would keep other reads from logging their start and
            // hide the overlap being measured.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(m_sleepMs));
            lock.lock();
        }
        --m_inFlight;
        // Derived from the URL alone, so a test can tell which job a result belongs to: B/2 gives
        // "B/2" and 3.
        return { url, int(url.size()) };
    }

    void release(int count)
    {
        std::lock_guard lock(m_mutex);
        m_permits += count;
        m_changed.notify_all();
    }

    // Lets exactly these reads end.
    void releaseEach(const std::vector<QString>& urls)
    {
        std::lock_guard lock(m_mutex);
        m_allowed.insert(urls.begin(), urls.end());
        m_changed.notify_all();
    }

    void openAll()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    bool waitStarted(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // Counts starts so far, ended reads included. The 60 seconds matter only when a start
        // never comes; the call then returns false.
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_started.size() >= count; });
    }

    std::vector<QString> started()
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    std::vector<int> inFlightAtStart()
    {
        std::lock_guard lock(m_mutex);
        return m_inFlightAtStart;
    }
    int inFlight()
    {
        std::lock_guard lock(m_mutex);
        return m_inFlight;
    }
    int peak()
    {
        std::lock_guard lock(m_mutex);
        return m_peak;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const bool m_gated;
    const int m_sleepMs;
    bool m_open = false;
    int m_permits = 0;
    std::multiset<QString> m_allowed;
    std::vector<QString> m_started;
    std::vector<int> m_inFlightAtStart;
    int m_inFlight = 0;
    int m_peak = 0;
};

// The drive of "A/1" is "A".
QString driveOf(const QString& url)
{
    return url.section(QLatin1Char('/'), 0, 0);
}

Job job(const QString& url)
{
    // The same URL always gives the same identifier, so equal jobs compare equal.
    return { QUuid::createUuidV5(QUuid(), url), url };
}

// Calling this twice with the same text gives equal jobs, so a test can queue one list and collect
// with another.
std::vector<Job> jobs(std::initializer_list<const char*> urls)
{
    std::vector<Job> list;
    for (const char* url : urls)
        list.push_back(job(QString::fromUtf8(url)));
    return list;
}

class DetailsReaderTest : public ::testing::Test {
protected:
    // Eight threads are more than the four reads the reader runs at once, so the limits observed
    // are the reader's and not the pool's.
    void SetUp() override { queue.setMaxThreadCount(8); }
    void TearDown() override
    {
        // The gates must open before the wait, or a held read would keep its thread and
        // waitForDone would not return. The test's own reader is already destroyed by now,
        // sometimes with reads still held, so its destruction must not wait for them.
        gated.openAll();
        timed.openAll();
        queue.waitForDone();
    }

    Reader gatedReader()
    {
        return Reader(
            driveOf, [this](const QString& url) { return gated.read(url); }, queue);
    }
    Reader timedReader()
    {
        return Reader(
            driveOf, [this](const QString& url) { return timed.read(url); }, queue);
    }

    FakeReads gated { true };
    FakeReads timed { false, 30 };
    // Declared last and so destroyed first: its tasks call into both fakes, which have to outlive
    // them.
    QThreadPool queue;
};

TEST_F(DetailsReaderTest, OneDriveStartsAloneAndEarnsMoreReads)
{
    Reader reader = timedReader();
    const auto all = jobs({ "A/0", "A/1", "A/2", "A/3", "A/4", "A/5", "A/6", "A/7", "A/8", "A/9" });
    const auto results = reader.results(all);
    ASSERT_EQ(results.size(), 10u);
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(results[i].first, all[i].url);
    const auto atStart = timed.inFlightAtStart();
    // Three starts in a row see only themselves, so the drive begins with one read at a time. How
    // far it climbs afterwards depends on timing, which is why the peak is only bounded, between 2
    // and 4.
    EXPECT_EQ(std::vector<int>(atStart.begin(), atStart.begin() + 3), (std::vector<int> { 1, 1, 1 }));
    EXPECT_GE(timed.peak(), 2);
    EXPECT_LE(timed.peak(), 4);
    const auto tuner = reader.tuner(QStringLiteral("A"));
    ASSERT_TRUE(tuner.has_value());
    EXPECT_GE(tuner->history.size(), 2u);
    // The second entry is 2, so the first rise is to two reads and not straight to the ceiling of
    // four.
    EXPECT_EQ(tuner->history[1], 2);
    EXPECT_TRUE(tuner->windowStart.has_value());
    // Each file read once; reads started together may reach the fake in either order.
    auto started = timed.started();
    std::sort(started.begin(), started.end());
    std::vector<QString> urls;
    for (const Job& each : all)
        urls.push_back(each.url);
    EXPECT_EQ(started, urls);
}

TEST_F(DetailsReaderTest, AlternatingDrivesReadOneEachInOrder)
{
    Reader reader = gatedReader();
    reader.want(jobs({ "A/1", "B/1", "A/2", "B/2" }));
    ASSERT_TRUE(gated.waitStarted(2));
    // Starts are decided when the jobs are wanted: no third read is on its way.
    EXPECT_EQ(reader.readsInFlight(), 2);
    auto started = gated.started();
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<QString> { QStringLiteral("A/1"), QStringLiteral("B/1") }));
    EXPECT_EQ(gated.inFlight(), 2);
    // Named releases are needed here. With two plain permits, A/1 could end, A/2 start and take
    // the second permit, leaving B/1 at its gate; B/2 would then never start and the wait for four
    // would time out.
    gated.releaseEach({ QStringLiteral("A/1"), QStringLiteral("B/1") });
    ASSERT_TRUE(gated.waitStarted(4));
    started = gated.started();
    // The first two entries were settled before the release, so only the later two can be in
    // either order.
    std::sort(started.begin() + 2, started.end());
    EXPECT_EQ(started[2], QStringLiteral("A/2"));
    EXPECT_EQ(started[3], QStringLiteral("B/2"));
    gated.release(2);
    const auto results = reader.results(jobs({ "A/1", "B/1", "A/2", "B/2" }));
    EXPECT_EQ(results[3].first, QStringLiteral("B/2"));
    EXPECT_EQ(results[3].second, 3);
}

TEST_F(DetailsReaderTest, FourReadsInAllOverFiveDrives)
{
    Reader reader = gatedReader();
    // Drive E has no read running, so only the total of four holds E/1 back. Whichever read ends
    // first, E/1 is the one job left to start.
    reader.want(jobs({ "A/1", "B/1", "C/1", "D/1", "E/1" }));
    ASSERT_TRUE(gated.waitStarted(4));
    EXPECT_EQ(reader.readsInFlight(), 4);
    EXPECT_EQ(gated.started().size(), 4u);
    gated.release(1);
    ASSERT_TRUE(gated.waitStarted(5));
    EXPECT_EQ(gated.started()[4], QStringLiteral("E/1"));
    EXPECT_LE(gated.peak(), 4);
}

TEST_F(DetailsReaderTest, WantingAgainAddsNothingUntilCollected)
{
    Reader reader = gatedReader();
    reader.want(jobs({ "A/1", "A/2" }));
    reader.want(jobs({ "A/1", "A/2" })); // one started, one waiting
    // Both permits may be granted before A/2 starts: A/1 takes one and the other stays for A/2.
    gated.release(2);
    const auto first = reader.results(jobs({ "A/1", "A/2" }));
    EXPECT_EQ(first[0].first, QStringLiteral("A/1"));
    EXPECT_EQ(gated.started().size(), 2u);
    // Collecting a result gives it up, so asking for A/1 again means a third read. Its permit
    // comes first because results blocks this thread.
    gated.release(1);
    const auto again = reader.results(jobs({ "A/1" }));
    EXPECT_EQ(again[0].first, QStringLiteral("A/1"));
    EXPECT_EQ(gated.started().size(), 3u);
}

TEST_F(DetailsReaderTest, ResultsOfNothingReturnAtOnce)
{
    // Every read here waits at its gate, which stays shut: the call can only
    // come back if it starts no read.
    Reader reader = gatedReader();
    std::atomic<bool> returned = false;
    // Begins with one element, so that finding it empty later proves the call's answer was
    // assigned.
    std::vector<Result> results { Result {} };
    std::thread caller([&] {
        results = reader.results({});
        returned = true;
    });
    const bool cameBack = test::waitUntil([&] { return returned.load(); });
    // If the call did start a read, these permits let it end, so that join can return and the test
    // fails instead of hanging.
    if (!cameBack)
        gated.release(1000);
    caller.join();
    EXPECT_TRUE(cameBack);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(gated.started().empty());
}

TEST_F(DetailsReaderTest, ResultsWaitForAReadInFlight)
{
    Reader reader = gatedReader();
    std::atomic<bool> returned = false;
    std::vector<Result> results;
    std::thread caller([&] {
        results = reader.results(jobs({ "A/1" }));
        returned = true;
    });
    ASSERT_TRUE(gated.waitStarted(1));
    // Needs no delay to be reliable: the only read is still at its gate, so results has nothing to
    // return yet.
    EXPECT_FALSE(returned);
    gated.release(1);
    caller.join();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, QStringLiteral("A/1"));
}

TEST_F(DetailsReaderTest, StopWakesCallersWithTheResultsKept)
{
    Reader reader = gatedReader();
    std::vector<Result> results;
    std::thread caller([&] { results = reader.results(jobs({ "A/1", "A/2", "A/3" })); });
    ASSERT_TRUE(gated.waitStarted(1));
    gated.release(1); // A/1 finishes, A/2 starts
    // The drive runs one read at a time, so a second start means that A/1 is over. Without this
    // wait, stop could come before its result was kept.
    ASSERT_TRUE(gated.waitStarted(2));
    reader.stop();
    caller.join();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].first, QStringLiteral("A/1"));
    // Jobs without a result still take their place as a pair of empty optionals, so positions
    // match the jobs asked for.
    EXPECT_EQ(results[1], Result());
    EXPECT_EQ(results[2], Result());
    // Nothing more starts, and the read in flight finishes unrecorded.
    gated.release(5);
    ASSERT_TRUE(test::waitUntil([&] { return reader.readsInFlight() == 0; }));
    EXPECT_EQ(gated.started().size(), 2u);
    // Stopping is final: neither a new job on an unused drive nor lifting a pause sets off a read.
    reader.want(jobs({ "B/1" }));
    reader.setPaused(false);
    EXPECT_EQ(reader.readsInFlight(), 0);
    EXPECT_EQ(gated.started().size(), 2u);
}

TEST_F(DetailsReaderTest, PausedReaderStartsNothingUntilResumed)
{
    Reader reader = gatedReader();
    reader.setPaused(true);
    reader.want(jobs({ "A/1", "B/1", "C/1", "A/2" }));
    EXPECT_EQ(reader.readsInFlight(), 0);
    EXPECT_TRUE(gated.started().empty());
    reader.setPaused(false);
    ASSERT_TRUE(gated.waitStarted(3));
    EXPECT_EQ(reader.readsInFlight(), 3);
    EXPECT_EQ(gated.started().size(), 3u); // A/2 waits for its drive's one read
    // Pausing holds back new starts but lets reads in flight finish.
    reader.setPaused(true);
    // Ending A/1 frees drive A for A/2, so only the pause holds it back; it becomes the fourth
    // start after resuming.
    gated.release(3);
    ASSERT_TRUE(test::waitUntil([&] { return reader.readsInFlight() == 0; }));
    EXPECT_EQ(gated.inFlight(), 0);
    EXPECT_EQ(gated.started().size(), 3u);
    reader.setPaused(false);
    EXPECT_TRUE(gated.waitStarted(4));
}

TEST_F(DetailsReaderTest, ANewReaderStartsEveryDriveAtOneRead)
{
    {
        Reader first = timedReader();
        first.results(jobs({ "A/0", "A/1", "A/2", "A/3", "A/4", "A/5" }));
        ASSERT_GE(first.tuner(QStringLiteral("A"))->limit, 2);
    }
    Reader second = gatedReader();
    // What the first reader learned about drive A stays with that reader. The second has no tuner
    // for A until a job arrives, then begins at a limit of 1, so one of the three jobs starts.
    EXPECT_FALSE(second.tuner(QStringLiteral("A")).has_value());
    second.want(jobs({ "A/0", "A/1", "A/2" }));
    ASSERT_TRUE(gated.waitStarted(1));
    EXPECT_EQ(second.readsInFlight(), 1);
    EXPECT_EQ(gated.started().size(), 1u);
    EXPECT_EQ(second.tuner(QStringLiteral("A"))->limit, 1);
}

} // namespace
