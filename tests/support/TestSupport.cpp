/*
 * Holds the helpers tests share: temporary and special files, a scoped environment variable, and
 * waits that end. FifoWatchdog alone runs a thread. Its State belongs to the object and the thread
 * together, so a thread that has fired can outlive the object; `done` flows from the destructor to
 * the thread, `fired` from the thread to the test.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace vt::test {

TempFolder::TempFolder()
    : m_dir(QDir::tempPath() + QStringLiteral("/vt-test-XXXXXX"))
{
}

bool TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray TempFolder::read(const QString& name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool makeSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Room for the closing zero is kept: with the 108 bytes Linux has here, a name may take 107.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

bool makeNullDevice(const QString& path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

FifoWatchdog::FifoWatchdog(QStringList fifos, std::chrono::milliseconds limit)
{
    // Captures the shared state and no `this`, as the thread may go on after the object is gone.
    m_thread = std::thread([state = m_state, fifos = std::move(fifos), limit] {
        std::unique_lock guard(state->lock);
        if (state->changed.wait_for(guard, limit, [&] { return state->done; }))
            return;
        state->fired = true;
        // Counted from the firing: with the default limit of 10 s, that is 40 s after the start.
        const auto end = std::chrono::steady_clock::now() + 3 * limit;
        // A writer that comes and goes lets a waiting open return, and the
        // read after it end.
        while (!state->done) {
            if (std::chrono::steady_clock::now() > end) {
                std::fprintf(stderr, "A reader still waits on a FIFO: the test run ends here.\n");
                std::_Exit(EXIT_FAILURE);
            }
            for (const QString& fifo : fifos) {
                // Without O_NONBLOCK this open would itself wait for a reader; with it, a FIFO
                // nobody reads just fails and is tried again.
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            // Waiting releases the lock, which lets fired() and the destructor in between rounds.
            state->changed.wait_for(guard, std::chrono::milliseconds(10), [&] { return state->done; });
        }
    });
}

FifoWatchdog::~FifoWatchdog()
{
    std::unique_lock guard(m_state->lock);
    if (m_state->fired) {
        // Readers the failed test left behind are let go until the run ends.
        guard.unlock();
        m_thread.detach();
        return;
    }
    // Set under the lock, so the thread cannot miss it between its check and its wait. The lock
    // must then be free before join(), as the thread takes it again on waking.
    m_state->done = true;
    guard.unlock();
    m_state->changed.notify_all();
    m_thread.join();
}

bool FifoWatchdog::fired() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->fired;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    // The condition is tested before the time, so one that already holds passes even with a limit
    // of zero.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// m_had tells an unset variable from an empty one, which qgetenv() returns alike. The name is kept
// as a pointer and must outlive the object.
ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : m_name(name)
    , m_old(qgetenv(name))
    , m_had(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

QString findTool(const QString& name)
{
    return QStandardPaths::findExecutable(name, { QStringLiteral("/usr/bin"), QStringLiteral("/bin") });
}

bool processGone(qint64 pid)
{
    // Signal 0 is not delivered; it only checks whether the process can be signalled.
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself contain one, so the last is taken: in "42 (a) b) Z 1" the
    // state two places after it is Z, a process that has ended but was not waited for.
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace vt::test
