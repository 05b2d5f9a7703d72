#pragma once

#include "platform/Published.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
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
        // The time of day, for saying since when a drive does not answer.
        std::function<QDateTime()> wallNow;
        // Runs work after a delay; by default on the main thread's timers.
        std::function<void(std::chrono::milliseconds delay, std::function<void()> work)> later;
    };

    // Answers younger than this are given back without a new probe.
    static constexpr std::chrono::seconds kAnswerLifetime { 30 };
    static constexpr std::chrono::seconds kProbeLimit { 3 };
    // A share that does not answer is asked again this often, so that it is
    // found back without anyone touching its files.
    static constexpr std::chrono::seconds kRetryInterval { 5 };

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

    // Since when the path's drive does not answer, as last recorded: the first
    // answer of not answering after it answered. None while it answers or has
    // no answer. Never touches the disk.
    std::optional<QDateTime> notAnsweringSince(const QString& path) const;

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
        QDateTime silentSince; // while it does not answer
    };

    bool answer(const QString& root);
    void store(const QString& root, bool answers, std::optional<bool> network);
    void ask(const QString& root);
    // Asks a share that does not answer again after the retry interval, once at a time.
    void retryLater(const QString& root);

    Seams m_seams;
    mutable std::mutex m_mutex;
    QHash<QString, Record> m_records;
    QSet<QString> m_asking;
    QSet<QString> m_retrying;
    // Gone with this object: a retry that comes later finds it so.
    std::shared_ptr<int> m_alive = std::make_shared<int>();
    QHash<QString, bool> m_networkRoots;
};

} // namespace vt
