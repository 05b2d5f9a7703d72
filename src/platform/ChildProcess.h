#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>

namespace vt {

// A child process with pipes on its standard input, output and error. Output is
// read on a thread of the object's own and handed to the handlers chunk by chunk,
// so callers may block on their own threads without any event loop. The child
// ends with the application, however the application ends.
class ChildProcess {
public:
    // Called on the reader thread. An empty chunk on standard output means its end.
    using Handler = std::function<void(const QByteArray& chunk)>;

    // How the child starts, besides its program and arguments.
    struct Launch {
        // Its whole environment ("NAME=value" each); the application's own when absent.
        std::optional<QStringList> environment;
        // Its working folder; the application's own when empty.
        QString workingDirectory;
        // The most address space it may map, in bytes (RLIMIT_AS); 0 for no limit.
        quint64 memoryLimit = 0;
    };

    ChildProcess() = default;
    // Kills a child that still runs and ends the reader thread; the child is
    // reaped, on a thread of its own when it is stuck in a call that does not
    // return (a drive that stopped answering), so that this never waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Sets the handlers before start(); either may be empty.
    void setHandlers(Handler onOutput, Handler onError);
    // Drops both handlers; once it returns no handler runs any more.
    void removeHandlers();

    // Starts the program (a path; no search) with the arguments and the inherited
    // environment. The child gets the default disposition of every signal that is
    // not ignored, and of SIGPIPE. False with a message on failure, also when the
    // program cannot be executed.
    bool start(const QString& program, const QStringList& arguments, QString* error = nullptr);
    bool start(
        const QString& program, const QStringList& arguments, const Launch& launch, QString* error = nullptr);

    // Writes all bytes to the child's standard input. Returns 0 or the errno of the
    // failure (EPIPE once the child closed its input or died; ETIMEDOUT when the
    // child takes none of the bytes for timeoutMs; EBADF after closeInput()).
    int write(const QByteArray& bytes, int timeoutMs);
    void closeInput();

    // True until the child has ended (it is reaped here once it has).
    bool isRunning();
    pid_t pid() const { return m_pid; }
    // Sends a signal unless the child has been reaped.
    void signal(int signalNumber);
    // Waits up to timeoutMs for the child to end; true when it has.
    bool waitForExit(int timeoutMs);
    // The status the child exited with once reaped; none while it runs or when a
    // signal ended it.
    std::optional<int> exitCode();

private:
    void readLoop();
    void deliver(bool output, const QByteArray& chunk);
    bool reapLocked(bool block);

    std::mutex m_handlerMutex;
    Handler m_onOutput;
    Handler m_onError;

    std::mutex m_stateMutex;
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_waitStatus = 0;
    int m_stdin = -1;
    int m_stdout = -1;
    int m_stderr = -1;
    int m_wake[2] = { -1, -1 };
    std::mutex m_writeMutex;
    std::thread m_reader;
};

} // namespace vt
