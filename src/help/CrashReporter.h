#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace vt {

// Writes the application's own crash and hang reports, as Linux keeps none
// for it. A fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP)
// runs a handler that does only async-signal-safe work: it writes a report of
// one JSON header line and a JSON body (the signal, the faulting address and
// the crashed thread's frames as image and offset) into a file opened in
// advance, renames it to "Vantorelle-<date>.ips" and lets the signal end the
// process. A watchdog thread sees the main thread stop answering: past the
// limit it writes "Vantorelle-<date>.hang" with the main thread's frames and
// keeps its duration current; when the main thread answers again the report
// is removed, as only a hang the user had to end is worth a report.
class CrashReporter : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString folder; // where reports go; created with mode 0700
        std::chrono::milliseconds hangAfter { 10000 };
        std::chrono::milliseconds heartbeat { 500 };
        bool watchHangs = true;
    };

    // One per process, made on the main thread; a second install is refused.
    static std::unique_ptr<CrashReporter> install(const Options& options);
    ~CrashReporter() override;

private:
    explicit CrashReporter(const Options& options);
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vt
