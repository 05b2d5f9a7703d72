#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vt::test {

// A private temporary folder, removed when the test ends.
class TempFolder {
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    bool write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// Runs the Qt event loop until the condition holds or the time is up. The
// limit only bounds a failure: a machine busy with other work may take many
// times the idle time, so a wait for something that must happen keeps the
// default, and a test never needs the limit to pass.
bool waitUntil(
    const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(60));

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

// Special files under a file's name. A FIFO, a Unix socket (bound, then left
// behind) and, where the test may make one (root), the null device.
bool makeFifo(const QString& path);
bool makeSocket(const QString& path);
bool makeNullDevice(const QString& path);

// Code that waits on a FIFO makes its test fail, never hang. Once `limit` has
// passed, the watchdog fires: it opens the FIFOs' other ends again and again,
// which lets a reader stuck opening or reading one go on, and keeps doing so
// after it is gone, for readers the failed test left behind. A reader that
// still waits (one that opened a FIFO for writing too) ends the test process
// with a failure after three times `limit`.
class FifoWatchdog {
public:
    explicit FifoWatchdog(QStringList fifos, std::chrono::milliseconds limit = std::chrono::seconds(10));
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // Whether a reader had to be let go.
    bool fired() const;

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool done = false;
        bool fired = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::thread m_thread;
};

// Path of a tool from the Debian packages the tests use, or empty.
QString findTool(const QString& name);

// The process has ended: there is no such process, or only its exit status is left.
bool processGone(qint64 pid);

} // namespace vt::test
