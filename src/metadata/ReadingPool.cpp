/*
 * Lends ExifTool sessions to threads and stops them when they fall idle, keeping reading and
 * writing sessions in separate lists under one lock. A read goes through ask(), which borrows with
 * lend(), runs the request unlocked and returns the session with giveBack(). Borrowers and the
 * ending calls wait on m_cond, while a timer thread sleeps on m_timerWake until an idle check or
 * the writers' linger falls due. Starting, shutting down in bulk and joining threads happen with
 * the lock released, so counts are adjusted around those steps to keep the limits true. Once
 * m_ended is set it stays set, and returned sessions are shut down instead of kept.
 */
#include "metadata/ReadingPool.h"

#include "metadata/ExifToolArguments.h"
#include "metadata/ExifToolSession.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vt {

ReadingPool& ReadingPool::shared()
{
    // Never destroyed: reads may still run on other threads while the process exits.
    static ReadingPool* pool = new ReadingPool();
    return *pool;
}

std::optional<ReadingPool::ToolLocation> ReadingPool::toolLocation()
{
    const QString chosen = qEnvironmentVariable("VT_EXIFTOOL");
    // A variable that is set but empty counts as unset. One naming something that is no file gives
    // no tool at all, with no fall back to the system script.
    const QString script = chosen.isEmpty() ? QStringLiteral("/usr/bin/exiftool") : chosen;
    const QFileInfo info(script);
    if (!info.isFile())
        return std::nullopt;
    ToolLocation location { info.absoluteFilePath(), std::nullopt };
    const QString lib = info.dir().filePath(QStringLiteral("lib"));
    if (QFileInfo(lib).isDir())
        location.lib = lib;
    return location;
}

ReadingPool::Stats& ReadingPool::stats()
{
    static Stats* shared = new Stats();
    return *shared;
}

ReadingPool::ReadingPool()
    : ReadingPool(Timing())
{
}

ReadingPool::ReadingPool(Timing timing)
    : m_timing(timing)
{
    // Started in the body, when every member the loop uses has been initialised.
    m_timer = std::thread([this] { timerLoop(); });
}

ReadingPool::~ReadingPool()
{
    endOfRun();
    {
        // Set under the lock so the timer cannot test the flag, miss the change and then sleep
        // through the notification.
        std::lock_guard lock(m_lock);
        m_timerQuit = true;
    }
    m_timerWake.notify_all();
    m_timer.join();
    std::vector<Session> left;
    {
        std::lock_guard lock(m_lock);
        left.swap(m_idle);
    }
    stopSessions(std::move(left));
}

ReadingPool::Session ReadingPool::lend()
{
    std::unique_lock lock(m_lock);
    if (m_ended)
        return nullptr;
    // A new use outdates every idle check queued before it, since timerLoop() compares this count.
    ++m_uses;
    for (;;) {
        // A request still waiting when the pool ends starts nothing that no one would stop.
        if (m_ended)
            return nullptr;
        if (!m_idle.empty()) {
            Session session = m_idle.back();
            m_idle.pop_back();
            if (session->isAlive()) {
                ++m_answering;
                return session;
            }
            // A session that died while idle gives up its slot here, and the loop tries the next
            // one or starts a fresh process.
            --m_running;
            session->shutdown();
            continue;
        }
        if (m_running > 3) {
            ++m_waiting;
            m_cond.wait(lock);
            --m_waiting;
            continue;
        }
        break;
    }
    // The slot is reserved before the lock is released, so other threads count this process while
    // it is still starting and cannot go over four.
    ++m_running;
    ++m_answering;
    lock.unlock();

    Session session;
    if (const auto tool = toolLocation()) {
        try {
            session = ExifToolSession::start(tool->script, tool->lib);
        } catch (const ExifToolSessionError&) {
        }
    }
    lock.lock();
    // The pool may have ended during the start, after endSession() had already collected the idle
    // sessions, so this one is stopped here.
    if (session && m_ended) {
        lock.unlock();
        session->shutdown();
        session.reset();
        lock.lock();
    }
    // Undoes the reservation and wakes waiters, which can then use the free slot.
    if (!session) {
        --m_running;
        --m_answering;
        m_cond.notify_all();
    }
    return session;
}

void ReadingPool::giveBack(Session session)
{
    std::unique_lock lock(m_lock);
    --m_answering;
    if (session && m_ended) {
        // The pool ended while this read ran: nothing would ever stop an idle session.
        lock.unlock();
        session->shutdown();
        session.reset();
        lock.lock();
    }
    // Null means the borrower dropped its session, so its slot is freed. Otherwise the process
    // still counts as running while idle.
    if (session)
        m_idle.push_back(std::move(session));
    else
        --m_running;
    m_cond.notify_all();
    if (m_closing || m_ended)
        return;
    const auto due = Clock::now()
        + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_timing.idleStop));
    // An earlier check with the same use count already covers this one.
    if (m_checks.empty() || m_checks.back().uses != m_uses) {
        // The delay is the same for each check, so the queue stays in order of due time and
        // timerLoop() need look only at the front.
        m_checks.push_back({ due, m_uses });
        m_timerWake.notify_all();
    }
}

void ReadingPool::stopSessions(std::vector<Session> sessions)
{
    if (sessions.empty())
        return;
    std::vector<std::thread> stoppers;
    // Each shutdown gets its own thread, so several sessions take about as long as the slowest
    // one. The slots are freed only after the joins, which keeps waiting readers from starting
    // processes beside ones still ending.
    for (Session& session : sessions)
        stoppers.emplace_back([session] { session->shutdown(); });
    for (std::thread& stopper : stoppers)
        stopper.join();
    const int count = int(sessions.size());
    sessions.clear();
    std::lock_guard lock(m_lock);
    m_running -= count;
    m_cond.notify_all();
}

void ReadingPool::timerLoop()
{
    std::unique_lock lock(m_lock);
    while (!m_timerQuit) {
        const Clock::time_point now = Clock::now();
        // The stop time is cleared before the test, so a linger that expires while writers are
        // lent or warming is spent and needs a new lingerWriters() call.
        if (m_writerStop && now >= *m_writerStop) {
            m_writerStop.reset();
            // A run still writing ends with a linger of its own.
            if (m_writersLent == 0 && m_warming == 0)
                stopIdleWriters(lock);
            continue;
        }
        if (m_checks.empty()) {
            if (m_writerStop)
                m_timerWake.wait_until(lock, *m_writerStop);
            else
                m_timerWake.wait(lock);
            continue;
        }
        const IdleCheck check = m_checks.front();
        if (now < check.due) {
            // Sleeps to whichever comes first. After any wake the loop looks at everything again,
            // so early or spurious wakes do no harm.
            m_timerWake.wait_until(lock, m_writerStop ? std::min(check.due, *m_writerStop) : check.due);
            continue;
        }
        m_checks.pop_front();
        // Acts only if nothing was borrowed since the check was queued. With a 3 second delay, a
        // return at 0 queues use 5 for second 3; a borrow at second 2 makes the count 6, so that
        // check is dropped and the later return queues its own.
        if (check.uses != m_uses || m_answering != 0 || m_idle.empty())
            continue;
        std::vector<Session> taken;
        taken.swap(m_idle);
        lock.unlock();
        stopSessions(std::move(taken));
        lock.lock();
    }
}

std::optional<QString> ReadingPool::ask(
    const QString& filePath, const QStringList& tags, const QStringList& options)
{
    // ExifTool is handed the path: a pipe or device under it would hold the
    // session until its stall limit.
    if (RegularFile::isSpecial(filePath))
        return std::nullopt;
    const auto started = Clock::now();
    std::optional<QString> answer;
    if (Session session = lend()) {
        const QStringList arguments = options + tags + QStringList { ExifToolArguments::filePath(filePath) };
        try {
            const QString reply = session->execute(arguments, {}, m_timing.stallLimit);
            // Returned before the reply is parsed, so another reader can have the session sooner.
            giveBack(std::move(session));
            // A reply of "5", a line break and "{ready}" gives "5". Without a marker, indexOf() is
            // -1 and left() keeps the whole text.
            const QString text = reply.left(reply.indexOf(QStringLiteral("{ready}")));
            const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
            answer = lineEnd < 0 ? text : text.left(lineEnd);
        } catch (const ExifToolSessionError& error) {
            // This kind of error keeps the session for reuse. After any other the session is
            // abandoned, and giving back null frees its slot.
            if (error.kind() == ExifToolSessionError::Kind::lineBreakInArgument) {
                giveBack(std::move(session));
            } else {
                session->abandon();
                session.reset();
                giveBack(nullptr);
            }
        }
    }
    Stats& stats = ReadingPool::stats();
    std::lock_guard lock(stats.l);
    // Failed reads count too, and the time includes waiting for a session. Special files returned
    // earlier and are not counted.
    stats.n += 1;
    stats.t += std::chrono::duration<double>(Clock::now() - started).count();
    return answer;
}

void ReadingPool::endSession()
{
    // Both waits share this one deadline: with 3 seconds, reads that take 2 leave the second wait
    // at most 1.
    const auto deadline = Clock::now()
        + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_timing.endWait));
    std::unique_lock lock(m_lock);
    // While this is set, giveBack() queues no idle checks.
    m_closing = true;
    while (m_answering > 0 && Clock::now() < deadline)
        m_cond.wait_until(lock, deadline);
    std::vector<Session> taken;
    taken.swap(m_idle);
    lock.unlock();
    stopSessions(std::move(taken));
    lock.lock();
    while (m_running > 0 && Clock::now() < deadline)
        m_cond.wait_until(lock, deadline);
    m_closing = false;
}

void ReadingPool::endOfRun()
{
    {
        // Set before anything is stopped, so waiting readers give up and sessions returned from
        // now on are shut down by whoever returns them.
        std::lock_guard lock(m_lock);
        m_ended = true;
    }
    m_cond.notify_all();
    endSession();
    endWriters();
    std::set<QString> copies;
    {
        std::lock_guard lock(m_lock);
        // Swapping the set out means a second call, such as the destructor's after an explicit
        // one, finds no copies left to remove.
        copies.swap(m_liveCopies);
    }
    for (const QString& copy : copies)
        QFile::remove(copy);
}

bool ReadingPool::registerCopy(const QString& path)
{
    std::lock_guard lock(m_lock);
    // Checked under the same lock as the insertion, so a path is either refused or in the set
    // before endOfRun() collects it.
    if (m_ended)
        return false;
    m_liveCopies.insert(path);
    return true;
}

void ReadingPool::forgetCopy(const QString& path)
{
    std::lock_guard lock(m_lock);
    m_liveCopies.erase(path);
}

int ReadingPool::runningCount()
{
    std::lock_guard lock(m_lock);
    return m_running;
}

int ReadingPool::answeringCount()
{
    std::lock_guard lock(m_lock);
    return m_answering;
}

int ReadingPool::waitingCount()
{
    std::lock_guard lock(m_lock);
    return m_waiting;
}

} // namespace vt

namespace vt {

std::shared_ptr<ExifToolSession> ReadingPool::lendWriter()
{
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            if (!m_idleWriters.empty()) {
                Session session = std::move(m_idleWriters.back());
                m_idleWriters.pop_back();
                if (session->isAlive()) {
                    ++m_writersLent;
                    return session;
                }
                session->shutdown();
                continue;
            }
            // A session warming up is further on than one started now.
            if (m_warming > m_warmClaims) {
                ++m_warmClaims;
                // The second condition covers a warm-up that brought no session: with one claim
                // and none warming, the waiter wakes, loops and starts one itself.
                m_cond.wait(lock, [this] { return !m_idleWriters.empty() || m_warming < m_warmClaims; });
                --m_warmClaims;
                continue;
            }
            break;
        }
        // Counted before the start, so a linger expiring meanwhile sees a writer in use. The catch
        // below takes it back if the start fails.
        ++m_writersLent;
    }
    try {
        const auto tool = toolLocation();
        if (!tool)
            throw ExifToolSessionError::sessionFailed(QStringLiteral("ExifTool was not found"));
        return ExifToolSession::start(tool->script, tool->lib);
    } catch (...) {
        std::lock_guard lock(m_lock);
        --m_writersLent;
        throw;
    }
}

void ReadingPool::giveBackWriter(std::shared_ptr<ExifToolSession> session)
{
    if (!session)
        return;
    std::unique_lock lock(m_lock);
    --m_writersLent;
    if (session->isAlive() && !m_ended) {
        m_idleWriters.push_back(std::move(session));
        m_cond.notify_all();
        return;
    }
    lock.unlock();
    session->shutdown();
}

void ReadingPool::warmWriters(int count, std::function<void(ExifToolSession&)> warmUp)
{
    std::unique_lock lock(m_lock);
    if (m_ended)
        return;
    // With none warming, the old threads are past their last use of the lock and can be joined
    // quickly, which std::thread needs before it is destroyed.
    if (m_warming == 0)
        joinWarmers(lock);
    // Lent sessions are not counted: with one idle, one warming and a count of 4, two are started.
    for (int have = int(m_idleWriters.size()) + m_warming; have < count; ++have) {
        ++m_warming;
        m_warmers.emplace_back([this, warmUp] {
            Session session;
            try {
                if (const auto tool = toolLocation()) {
                    session = ExifToolSession::start(tool->script, tool->lib);
                    warmUp(*session);
                }
            } catch (...) {
                // A session that cannot start or warm up is started again when lent.
            }
            std::unique_lock lock(m_lock);
            --m_warming;
            if (session && session->isAlive() && !m_ended)
                m_idleWriters.push_back(std::move(session));
            m_cond.notify_all();
            lock.unlock();
            // Moving the session into the idle list left this pointer null, so only one that was
            // not kept is shut down.
            if (session)
                session->shutdown();
        });
    }
}

void ReadingPool::joinWarmers(std::unique_lock<std::mutex>& lock)
{
    std::vector<std::thread> warmers;
    warmers.swap(m_warmers);
    // Warming threads need the lock to finish, so joining them while holding it would deadlock.
    // Swapping the list first gives each thread a single joiner.
    lock.unlock();
    for (std::thread& warmer : warmers)
        warmer.join();
    lock.lock();
}

void ReadingPool::lingerWriters()
{
    {
        std::lock_guard lock(m_lock);
        m_writerStop = Clock::now()
            + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_timing.writerLinger));
    }
    // The timer may be asleep with no end time, or with an older one, and must work out its wait
    // again.
    m_timerWake.notify_all();
}

void ReadingPool::stopIdleWriters(std::unique_lock<std::mutex>& lock)
{
    std::vector<Session> taken;
    // Once out of the list these sessions cannot be lent, so they can be shut down without the
    // lock.
    taken.swap(m_idleWriters);
    lock.unlock();
    std::vector<std::thread> stoppers;
    for (Session& session : taken)
        stoppers.emplace_back([session] { session->shutdown(); });
    for (std::thread& stopper : stoppers)
        stopper.join();
    lock.lock();
}

void ReadingPool::endWriters()
{
    std::unique_lock lock(m_lock);
    m_writerStop.reset();
    // Warmers are joined first because their sessions may join the idle list, which the next step
    // empties.
    joinWarmers(lock);
    stopIdleWriters(lock);
}

int ReadingPool::idleWriterCount()
{
    std::lock_guard lock(m_lock);
    return int(m_idleWriters.size());
}

} // namespace vt
