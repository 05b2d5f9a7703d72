#include "platform/ChildProcess.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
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

} // namespace

ChildProcess::~ChildProcess()
{
    if (m_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = ::write(m_wake[1], &byte, 1);
    }
    if (m_reader.joinable())
        m_reader.join();
    {
        std::lock_guard lock(m_stateMutex);
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            reapLocked(true);
        }
    }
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
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (m_pid > 0)
        return fail(QStringLiteral("The process was already started."));

    // Close-on-exec everywhere: a child started at the same time on another thread
    // must not inherit these ends, or our closing them would never reach this child.
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (::pipe2(out, O_CLOEXEC) != 0) {
        const int saved = errno;
        ::close(in[0]);
        ::close(in[1]);
        return fail(QString::fromLocal8Bit(std::strerror(saved)));
    }
    if (::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        const int saved = errno;
        for (int fd : { in[0], in[1], out[0], out[1], err[0], err[1] })
            ::close(fd);
        closeFd(m_wake[0]);
        closeFd(m_wake[1]);
        return fail(QString::fromLocal8Bit(std::strerror(saved)));
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    // The application ignores SIGPIPE; the child should not inherit that.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> storage;
    storage.push_back(path);
    for (const QString& argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        closeFd(m_wake[0]);
        closeFd(m_wake[1]);
        return fail(QString::fromLocal8Bit(std::strerror(spawned)));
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
    if (result == m_pid || (result < 0 && errno == ECHILD))
        m_reaped = true;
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
