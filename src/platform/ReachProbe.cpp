#include "platform/ReachProbe.h"

#include "platform/ReachCalls.h"
#include "platform/SpawnThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VT_BUILD_DIR
#define VT_BUILD_DIR ""
#endif
#ifndef VT_HELPER_DIR
#define VT_HELPER_DIR ""
#endif

namespace vt {

namespace {

constexpr const char* kHelperName = "vantorelle-reach";

// Children whose probe was let go of before they were reaped: reaped at the
// next start, so that none stays a zombie for long.
std::mutex unreapedLock;
std::vector<pid_t> unreaped;

void reapLeftOver()
{
    const std::lock_guard lock(unreapedLock);
    std::erase_if(unreaped, [](pid_t pid) {
        int status = 0;
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        return got == pid || (got < 0 && errno == ECHILD);
    });
}

// Everything the child needs, made before the fork: after it the child may not allocate.
struct ChildPlan {
    const char* helper = nullptr;
    char* const* argv = nullptr;
    const char* folder = nullptr;
    const char* name = nullptr;
    int output = -1;
    pid_t parent = -1;
};

// Runs in the child after fork: async-signal-safe calls only.
[[noreturn]] void runChild(const ChildPlan& plan)
{
    // Killed when the application ends; a child stuck in the kernel dies once
    // the mount lets its call go.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != plan.parent)
        ::_exit(127);
    if (::dup2(plan.output, 1) < 0)
        ::_exit(127);
    // Nothing of the application stays open in a child that may never end:
    // not the display connection, not the single-instance lock.
    if (::close_range(3, ~0U, 0) != 0)
        for (int fd = 3; fd < 4096; ++fd)
            ::close(fd);
    if (plan.helper) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        char* const environment[] = { nullptr };
        ::execve(plan.helper, plan.argv, environment);
    }
    // Without the helper the calls are made here.
    int errors[2] = { 0, -1 };
    ReachCalls::make(plan.folder, plan.name, errors);
    [[maybe_unused]] const ssize_t written = ::write(1, errors, sizeof errors);
    ::_exit(0);
}

class ChildProbe final : public ReachProbe {
public:
    ChildProbe(pid_t pid, int output)
        : m_pid(pid)
        , m_output(output)
    {
    }

    ~ChildProbe() override
    {
        closeOutput();
        if (!reapLocked()) {
            ::kill(m_pid, SIGKILL);
            const std::lock_guard lock(unreapedLock);
            unreaped.push_back(m_pid);
        }
    }

    Reply wait(std::chrono::milliseconds limit) override
    {
        const std::lock_guard lock(m_lock);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_output >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() < 0) {
                // Left behind: a kill reaches it once the mount lets its call go.
                ::kill(m_pid, SIGKILL);
                return Reply::silent;
            }
            pollfd entry { m_output, POLLIN, 0 };
            const int ready = ::poll(&entry, 1, int(left.count()) + 1);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready <= 0)
                continue;
            char buffer[sizeof m_errors];
            const ssize_t n = ::read(m_output, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n && m_got < sizeof m_errors; ++i)
                reinterpret_cast<char*>(m_errors)[m_got++] = buffer[i];
        }
        closeOutput();
        reapLocked();
        if (m_got != sizeof m_errors)
            return Reply::fails;
        return replyOf(m_errors[0], m_errors[1]);
    }

    bool ended() override
    {
        const std::lock_guard lock(m_lock);
        return reapLocked();
    }

private:
    void closeOutput()
    {
        if (m_output >= 0)
            ::close(m_output);
        m_output = -1;
    }

    bool reapLocked()
    {
        if (m_reaped)
            return true;
        int status = 0;
        const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
        m_reaped = got == m_pid || (got < 0 && errno == ECHILD);
        return m_reaped;
    }

    std::mutex m_lock;
    const pid_t m_pid;
    int m_output;
    bool m_reaped = false;
    int m_errors[2] = { 0, 0 };
    size_t m_got = 0;
};

} // namespace

ReachProbe::Reply ReachProbe::replyOf(int folderError, int nameError)
{
    const auto replies
        = [](int error) { return error == 0 || error == ENOENT || error == EACCES || error == EPERM; };
    if (folderError == ENOENT || folderError == ENOTDIR)
        return Reply::gone;
    if (folderError != 0)
        return replies(folderError) ? Reply::answers : Reply::fails;
    return replies(nameError) ? Reply::answers : Reply::fails;
}

QString ReachProbe::helperPath()
{
    static const QString path = [] {
        QStringList candidates;
        if (QCoreApplication::instance()) {
            const QString here = QCoreApplication::applicationDirPath();
            candidates << here + u'/' + QLatin1String(kHelperName)
                       << here + QStringLiteral("/../libexec/vantorelle/") + QLatin1String(kHelperName);
        }
        if (*VT_HELPER_DIR)
            candidates << QString::fromUtf8(VT_HELPER_DIR) + u'/' + QLatin1String(kHelperName);
        // The build folder only for a program run from it (the tests): an
        // installed copy never runs a helper from a folder others may write.
        const QString build = QFileInfo(QString::fromUtf8(VT_BUILD_DIR)).canonicalFilePath();
        const QString running = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
        if (!build.isEmpty() && (running == build || running.startsWith(build + u'/')))
            candidates << build + u'/' + QLatin1String(kHelperName);
        for (const QString& candidate : candidates) {
            const QFileInfo info(candidate);
            if (info.isFile() && info.isExecutable())
                return info.absoluteFilePath();
        }
        return QString();
    }();
    return path;
}

std::shared_ptr<ReachProbe> ReachProbe::start(const QString& folder, const QString& name)
{
    reapLeftOver();
    int ends[2] = { -1, -1 };
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return nullptr;
    QByteArray helper = QFile::encodeName(helperPath());
    QByteArray folderBytes = QFile::encodeName(folder);
    QByteArray nameBytes = QFile::encodeName(folder + u'/' + name);
    char* argv[] = { helper.data(), folderBytes.data(), nameBytes.data(), nullptr };
    ChildPlan plan;
    plan.helper = helper.isEmpty() ? nullptr : helper.constData();
    plan.argv = argv;
    plan.folder = folderBytes.constData();
    plan.name = nameBytes.constData();
    plan.output = ends[1];
    plan.parent = ::getpid();
    const std::function<void()> inChild = [&plan] { runChild(plan); };
    const pid_t pid = SpawnThread::fork(inChild);
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return nullptr;
    }
    return std::make_shared<ChildProbe>(pid, ends[0]);
}

} // namespace vt
