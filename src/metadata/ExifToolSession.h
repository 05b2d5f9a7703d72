#pragma once

#include "metadata/ExifToolSessionError.h"

#include <QByteArray>
#include <QSemaphore>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vt {

class ChildProcess;

// One long-lived ExifTool process in stay-open mode. It answers one command at a
// time for one caller, who blocks in execute() until the reply arrives, the
// process fails, or the process makes no progress for the stall limit.
class ExifToolSession {
public:
    // Printed on standard error after a command that ends with "-echo4" and this.
    static const QString stderrDoneMarker;
    // Printed on standard error before a command that begins with "-echo2" and
    // this: what came before it is the end of the last command's (ExifTool's
    // summary of a read may arrive after its reply).
    static const QString stderrStartMarker;

    // Starts Perl running the script in stay-open mode. `lib` is ExifTool's module
    // folder when it has one beside the script (Debian keeps the modules in Perl's
    // own path). Throws ExifToolSessionError::sessionFailed.
    static std::shared_ptr<ExifToolSession> start(const QString& script, const std::optional<QString>& lib);

    // The process arguments after the interpreter: "-I lib" when given, the
    // script, "-config" and the configuration file when "Vantorelle.config" lies
    // beside the script (else `fallbackConfig` when it is a file), then
    // "-stay_open True -@ -".
    static QStringList processArguments(
        const QString& script, const std::optional<QString>& lib, const QString& fallbackConfig = {});
    // The configuration installed with the application's resources.
    static QString installedConfig();

    // Shuts a live session down.
    ~ExifToolSession();
    ExifToolSession(const ExifToolSession&) = delete;
    ExifToolSession& operator=(const ExifToolSession&) = delete;

    // Runs one command and returns the reply with its marker shortened to
    // "{ready}". `progress` counts the caller's own progress (absent for reads).
    // Throws ExifToolSessionError.
    QString execute(
        const QStringList& arguments, const std::function<std::int64_t()>& progress, double stallLimit);

    // Commands run by every session of the process so far, for tests and benches.
    static std::uint64_t commandCount();
    // Sessions started by the process so far, for tests and benches.
    static std::uint64_t startCount();

    // Standard-error text of the current command, waiting up to about 0.2 s for some.
    std::optional<QString> drainErrorText();
    // Standard-error text once stderrDoneMarker arrived (up to about 2 s), marker removed.
    // With both markers, these two give only the text between them.
    std::optional<QString> warningText();

    // Asks the process to end, then terminates it and finally kills it when it does not.
    void shutdown();
    // Gives the session up at once: kills the process; every later execute() stalls.
    void abandon();
    bool isAlive() const;
    bool isAbandoned() const { return m_abandoned; }

    // Where execute() reads the time that the stall limit is measured in;
    // tests hand in their own. Set before the session is used.
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    void setClock(Now now) { m_now = std::move(now); }

private:
    ExifToolSession();
    void onOutput(const QByteArray& chunk);
    void onError(const QByteArray& chunk);

    std::unique_ptr<ChildProcess> m_process;

    std::mutex m_errLock;
    QByteArray m_errBuffer;
    std::int64_t m_errTotal = 0;

    std::mutex m_outLock;
    QByteArray m_outBuffer;
    bool m_outEOF = false;
    std::uint32_t m_waiterQoS = 21;
    // Shared with the output handler's wake-ups, which may run after the session is gone.
    std::shared_ptr<QSemaphore> m_outSignal;

    Now m_now = [] { return std::chrono::steady_clock::now(); };
    std::atomic<bool> m_abandoned = false;
    std::atomic<bool> m_shutDown = false;
};

} // namespace vt
