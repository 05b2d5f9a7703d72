#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace vt {

class ExifToolSession;

// A small pool of ExifTool reading sessions: at most four processes, started on
// demand, reused while reads keep coming, stopped a while after the last read,
// and ended for good when the application quits.
class ReadingPool {
public:
    struct Timing {
        double idleStop = 3.0; // seconds after a give-back before idle sessions stop
        double endWait = 3.0; // most seconds endSession() waits for reads in progress
        double stallLimit = 20.0;
        // seconds writing sessions stay warm after an embed run, so the next run starts none
        double writerLinger = 60.0;
    };

    // The application's one pool; it lives for the whole run.
    static ReadingPool& shared();

    struct ToolLocation {
        QString script;
        // ExifTool's module folder beside the script; absent when Perl finds the modules itself.
        std::optional<QString> lib;
    };
    // The script named by VT_EXIFTOOL when that is set (absent when it is no
    // file), else the system's /usr/bin/exiftool; a "lib" folder beside it
    // counts as its module folder.
    static std::optional<ToolLocation> toolLocation();

    // Reads of every pool: how many and how long in all, under `l`.
    struct Stats {
        std::mutex l;
        long long n = 0;
        double t = 0;
    };
    static Stats& stats();

    ReadingPool();
    explicit ReadingPool(Timing timing);
    // Ends the pool for good and stops every session.
    ~ReadingPool();
    ReadingPool(const ReadingPool&) = delete;
    ReadingPool& operator=(const ReadingPool&) = delete;

    // Asks ExifTool about one file: the options, then the tags, then the file's
    // absolute path. The first line of the reply, or absent on any failure.
    std::optional<QString> ask(const QString& filePath, const QStringList& tags, const QStringList& options);

    // Stops every session, waiting a short while for reads in progress; the pool
    // stays usable.
    void endSession();
    // Ends the pool for good: later reads answer absent at once, and temporary
    // copies still on disk are removed.
    void endOfRun();

    // Temporary copies made for reads; registering fails once the pool has ended.
    bool registerCopy(const QString& path);
    void forgetCopy(const QString& path);

    // Sessions started and not yet stopped; reads in progress.
    int runningCount();
    int answeringCount();
    // Reads waiting for one of the four sessions to come free.
    int waitingCount();

    // Writing sessions: kept apart from the reading ones and without their limit
    // (the embed scheduler bounds how many files are written at once); the most
    // recently given back is lent first; with none idle, a session still warming
    // up is waited for rather than another started. Throws ExifToolSessionError
    // when no session can be started (no ExifTool, no Perl, a failed launch).
    std::shared_ptr<ExifToolSession> lendWriter();
    // A dead or abandoned session is shut down and dropped.
    void giveBackWriter(std::shared_ptr<ExifToolSession> session);
    // Starts writing sessions in the background until `count` are idle or warming
    // up; each runs `warmUp` (its first write pays ExifTool's loading of its
    // writers) before it joins the idle ones.
    void warmWriters(int count, std::function<void(ExifToolSession&)> warmUp);
    // Idle writing sessions end once `writerLinger` seconds pass after this call
    // with none lent or warming; a later call moves the end on.
    void lingerWriters();
    // Ends every idle writing session now; lent ones come back and stay until the
    // next end. Waits for sessions warming up, which then end too.
    void endWriters();
    int idleWriterCount();

private:
    using Session = std::shared_ptr<ExifToolSession>;
    using Clock = std::chrono::steady_clock;

    Session lend();
    void giveBack(Session session);
    void stopSessions(std::vector<Session> sessions);
    void timerLoop();
    void stopIdleWriters(std::unique_lock<std::mutex>& lock);
    void joinWarmers(std::unique_lock<std::mutex>& lock);

    const Timing m_timing;
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::vector<Session> m_idle;
    int m_running = 0;
    int m_answering = 0;
    int m_waiting = 0;
    std::uint64_t m_uses = 0;
    bool m_closing = false;
    bool m_ended = false;
    std::set<QString> m_liveCopies;
    std::vector<Session> m_idleWriters;
    int m_writersLent = 0;
    int m_warming = 0;
    // Lenders waiting for one of the sessions warming up.
    int m_warmClaims = 0;
    std::vector<std::thread> m_warmers;
    std::optional<Clock::time_point> m_writerStop;

    // Idle stops due: when, and the use count at the give-back that asked for it.
    struct IdleCheck {
        Clock::time_point due;
        std::uint64_t uses;
    };
    std::deque<IdleCheck> m_checks;
    bool m_timerQuit = false;
    std::condition_variable m_timerWake;
    std::thread m_timer;
};

} // namespace vt
