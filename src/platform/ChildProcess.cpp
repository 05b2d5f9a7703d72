#include "platform/ChildProcess.h"

#include "platform/SpawnThread.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vt {

namespace {

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// What the child does between fork and exec, prepared beforehand.
struct ChildPlan {
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    const char* folder = nullptr;
    rlim_t memoryLimit = 0;
    int ends[3] = { -1, -1, -1 }; // become standard input, output and error
    int report = -1;
    pid_t parent = -1;
};

[[noreturn]] void childFailed(int report, int error)
{
    [[maybe_unused]] ssize_t written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

// Runs in the child after fork: async-signal-safe calls only.
[[noreturn]] void runChild(const ChildPlan& plan)
{
    // Killed when the application ends, even by SIGKILL: ExifTool in stay-open
    // mode would otherwise read on for ever under PID 1. The tie follows the
    // forking thread, which is the spawn thread that lives as long as the process.
    // The application may have ended before the tie was made: then it never fires.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != plan.parent)
        ::_exit(127);

    // Our handlers must not run in the child, and the application's ignored
    // SIGPIPE must not reach the program; other ignored signals stay ignored, as
    // exec would keep them.
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction current { };
        if (::sigaction(number, nullptr, &current) != 0)
            continue;
        const bool ignored = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
        if (ignored && number != SIGPIPE)
            continue;
        struct sigaction standard { };
        standard.sa_handler = SIG_DFL;
        ::sigaction(number, &standard, nullptr);
    }

    // Above the standard three first, so that no dup2 overwrites an end still to be moved.
    int ends[3];
    for (int i = 0; i < 3; ++i) {
        ends[i] = ::fcntl(plan.ends[i], F_DUPFD_CLOEXEC, 3);
        if (ends[i] < 0)
            childFailed(plan.report, errno);
    }
    for (int i = 0; i < 3; ++i)
        if (::dup2(ends[i], i) < 0)
            childFailed(plan.report, errno);

    if (plan.memoryLimit > 0) {
        const rlimit limit { plan.memoryLimit, plan.memoryLimit };
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            childFailed(plan.report, errno);
    }
    if (plan.folder && ::chdir(plan.folder) != 0)
        childFailed(plan.report, errno);

    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(plan.path, plan.argv, plan.envp);
    childFailed(plan.report, errno);
}

// How long a killed child is waited for before its end is left to a thread.
constexpr int kKilledWaitMs = 500;

void reapLater(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

ChildProcess::~ChildProcess()
{
    if (m_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = ::write(m_wake[1], &byte, 1);
    }
    if (m_reader.joinable())
        m_reader.join();
    pid_t killed = -1;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            killed = m_pid;
        }
    }
    // A child blocked in a call on a drive that stopped answering dies only
    // once that call returns: its end is then waited for on a thread of its own,
    // so that its owner is not held with it.
    if (killed > 0 && !waitForExit(kKilledWaitMs))
        reapLater(killed);
    std::lock_guard writeLock(m_writeMutex);
    closeFd(m_stdin);
    closeFd(m_stdout);
    closeFd(m_stderr);
    closeFd(m_wake[0]);
    closeFd(m_wake[1]);
}

void ChildProcess::setHandlers(Handler onOutput, Handler onError)
{
    std::lock_guard lock(m_handlerMutex);
    m_onOutput = std::move(onOutput);
    m_onError = std::move(onError);
}

void ChildProcess::removeHandlers()
{
    std::lock_guard lock(m_handlerMutex);
    m_onOutput = nullptr;
    m_onError = nullptr;
}

bool ChildProcess::start(const QString& program, const QStringList& arguments, QString* error)
{
    return start(program, arguments, Launch(), error);
}

bool ChildProcess::start(
    const QString& program, const QStringList& arguments, const Launch& launch, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (m_pid > 0)
        return fail(QStringLiteral("The process was already started."));

    // Close-on-exec everywhere: a child started at the same time on another thread
    // must not inherit these ends, or our closing them would never reach this child.
    // `report` carries the errno of a child that could not execute the program.
    int in[2] = { -1, -1 }, out[2] = { -1, -1 }, err[2] = { -1, -1 }, report[2] = { -1, -1 };
    auto closeAll = [&] {
        for (int* pair : { in, out, err, report, m_wake })
            for (int i : { 0, 1 })
                closeFd(pair[i]);
    };
    for (int* pair : { in, out, err, report, m_wake }) {
        if (::pipe2(pair, O_CLOEXEC) != 0) {
            const int saved = errno;
            closeAll();
            return fail(QString::fromLocal8Bit(std::strerror(saved)));
        }
    }

    // Everything the child needs is made here: after fork it may not allocate.
    std::vector<QByteArray> storage { QFile::encodeName(program) };
    for (const QString& argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentStorage;
    std::vector<char*> environment;
    if (launch.environment) {
        for (const QString& entry : *launch.environment)
            environmentStorage.push_back(entry.toUtf8());
        for (QByteArray& entry : environmentStorage)
            environment.push_back(entry.data());
        environment.push_back(nullptr);
    }
    const QByteArray folder = QFile::encodeName(launch.workingDirectory);

    ChildPlan plan;
    plan.path = argv.front();
    plan.argv = argv.data();
    plan.envp = launch.environment ? environment.data() : environ;
    plan.folder = folder.isEmpty() ? nullptr : folder.constData();
    plan.memoryLimit = rlim_t(launch.memoryLimit);
    plan.ends[0] = in[0];
    plan.ends[1] = out[1];
    plan.ends[2] = err[1];
    plan.report = report[1];
    plan.parent = ::getpid();
    const std::function<void()> inChild = [&plan] { runChild(plan); };
    const pid_t pid = SpawnThread::fork(inChild);
    const int forkError = errno;
    for (int* end : { &in[0], &out[1], &err[1], &report[1] })
        closeFd(*end);
    if (pid < 0) {
        closeAll();
        return fail(QString::fromLocal8Bit(std::strerror(forkError)));
    }

    int childError = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    closeFd(report[0]);
    if (got == ssize_t(sizeof childError)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        closeAll();
        return fail(QString::fromLocal8Bit(std::strerror(childError)));
    }

    // Writes wait with poll, so a child that stops reading cannot hold a writer forever.
    ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
    {
        std::lock_guard lock(m_stateMutex);
        m_pid = pid;
        m_stdin = in[1];
        m_stdout = out[0];
        m_stderr = err[0];
    }
    m_reader = std::thread([this] { readLoop(); });
    return true;
}

void ChildProcess::readLoop()
{
    bool outputOpen = true;
    bool errorOpen = true;
    char buffer[65536];
    while (outputOpen || errorOpen) {
        pollfd fds[3];
        nfds_t count = 0;
        fds[count++] = { m_wake[0], POLLIN, 0 };
        const int outIndex = outputOpen ? int(count) : -1;
        if (outputOpen)
            fds[count++] = { m_stdout, POLLIN, 0 };
        const int errIndex = errorOpen ? int(count) : -1;
        if (errorOpen)
            fds[count++] = { m_stderr, POLLIN, 0 };
        const int ready = ::poll(fds, count, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            return;
        auto drain = [&](int index, int fd, bool output, bool& open) {
            if (index < 0 || fds[index].revents == 0)
                return;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                deliver(output, QByteArray(buffer, int(n)));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                open = false;
                if (output)
                    deliver(true, QByteArray());
            }
        };
        drain(outIndex, m_stdout, true, outputOpen);
        drain(errIndex, m_stderr, false, errorOpen);
    }
}

void ChildProcess::deliver(bool output, const QByteArray& chunk)
{
    std::lock_guard lock(m_handlerMutex);
    const Handler& handler = output ? m_onOutput : m_onError;
    if (handler)
        handler(chunk);
}

int ChildProcess::write(const QByteArray& bytes, int timeoutMs)
{
    std::lock_guard writeLock(m_writeMutex);
    int fd;
    {
        std::lock_guard lock(m_stateMutex);
        fd = m_stdin;
    }
    if (fd < 0)
        return EBADF;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return errno;
        pollfd wait = { fd, POLLOUT, 0 };
        const int ready = ::poll(&wait, 1, timeoutMs);
        if (ready == 0)
            return ETIMEDOUT;
        if (ready < 0 && errno != EINTR)
            return errno;
    }
    return 0;
}

void ChildProcess::closeInput()
{
    std::lock_guard writeLock(m_writeMutex);
    std::lock_guard lock(m_stateMutex);
    closeFd(m_stdin);
}

bool ChildProcess::reapLocked(bool block)
{
    if (m_pid <= 0 || m_reaped)
        return true;
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == m_pid) {
        m_reaped = true;
        m_waitStatus = status;
    } else if (result < 0 && errno == ECHILD) {
        m_reaped = true;
        m_waitStatus = -1;
    }
    return m_reaped;
}

bool ChildProcess::isRunning()
{
    std::lock_guard lock(m_stateMutex);
    if (m_pid <= 0)
        return false;
    return !reapLocked(false);
}

void ChildProcess::signal(int signalNumber)
{
    std::lock_guard lock(m_stateMutex);
    if (m_pid > 0 && !m_reaped)
        ::kill(m_pid, signalNumber);
}

std::optional<int> ChildProcess::exitCode()
{
    std::lock_guard lock(m_stateMutex);
    if (m_pid <= 0 || !reapLocked(false) || m_waitStatus < 0 || !WIFEXITED(m_waitStatus))
        return std::nullopt;
    return WEXITSTATUS(m_waitStatus);
}

bool ChildProcess::waitForExit(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (isRunning()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace vt
