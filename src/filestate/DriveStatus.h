#pragma once

#include "platform/Published.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace vt {

// Whether each drive root answers, and since when. Network shares are probed
// under a time limit, as a hung share blocks whoever touches it; other drives
// count as answering. Readers on the main thread get the cached answer and
// never wait; the cache refreshes itself in the background. Guarded by its own
// lock, which is held while nothing else is called; usable from any thread.
class DriveStatus {
public:
    using Clock = std::chrono::steady_clock;

    // What the cache touches, replaceable in tests.
    struct Seams {
        // The file-system type mounted at exactly this root; none when nothing is.
        std::function<std::optional<QString>(const QString& root)> mountType;
        // Probes a network root; true when it answers within the limit.
        std::function<bool(const QString& root)> probe;
        std::function<Clock::time_point()> now;
        // Runs a background ask.
        std::function<void(std::function<void()>)> background;
        // Tells that a root's answer was recorded for the first time or changed;
        // by default `onChange` is called with it on the main thread.
        std::function<void(const QString& root, bool answers)> report;
    };

    // Answers younger than this are given back without a new probe.
    static constexpr std::chrono::seconds kAnswerLifetime { 30 };
    static constexpr std::chrono::seconds kProbeLimit { 3 };

    static DriveStatus& shared();
    explicit DriveStatus(Seams seams = {});

    // Called on the main thread with a root and whether it answers, whenever an
    // answer is recorded for the first time or changes. Each catalog window's
    // file re-checks subscribe while they live. Subscribe and cancel on the main
    // thread only. A cache left with the default report must outlive the reports
    // it posts (the shared one lives for the process).
    CallbackList<QString, bool> onChange;

    // The cached answer of the path's drive: true for the start-up disk and for a
    // drive not asked yet. Asks again in the background when there is no answer
    // or it is old. Never waits.
    bool isReachable(const QString& path);

    // The path's drive was last recorded as not answering, however long ago.
    // Never touches the disk.
    bool isKnownUnreachable(const QString& path) const;

    // Whether the drive at this root answers now. May block up to the probe's
    // limit: call it off the main thread.
    bool answerNow(const QString& root, bool fresh);

    // Makes the root's answer old at once (it stays in force) and asks again in
    // the background.
    void checkNow(const QString& root);

    // Records an answer learned elsewhere, without a probe.
    void note(const QString& root, bool answers);

    // A call on the path failed with this errno: when the errno means the drive
    // does not answer, notes that.
    void noteError(const QString& path, int error);

private:
    struct Record {
        bool answers = true;
        Clock::time_point at;
    };

    bool answer(const QString& root);
    void store(const QString& root, bool answers, std::optional<bool> network);
    void ask(const QString& root);

    Seams m_seams;
    mutable std::mutex m_mutex;
    QHash<QString, Record> m_records;
    QSet<QString> m_asking;
    QHash<QString, bool> m_networkRoots;
};

} // namespace vt
