#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace vt {

// Whether each drive root answers, and since when. Network shares are probed
// under a time limit, as a hung share blocks whoever touches it; other drives
// count as answering. Guarded by its own lock; usable from any thread.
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
    };

    // Answers younger than this are given back without a new probe.
    static constexpr std::chrono::seconds kAnswerLifetime { 30 };
    static constexpr std::chrono::seconds kProbeLimit { 3 };

    static DriveStatus& shared();
    explicit DriveStatus(Seams seams = {});

    // Whether the drive at this root answers now. May block up to the probe's
    // limit: call it off the main thread. A change of answer is announced as
    // "VTDriveAnswerChanged" with the "root" and whether it "answers".
    bool answerNow(const QString& root, bool fresh);

    // The path's drive was last recorded as not answering. Never touches the disk.
    bool isKnownUnreachable(const QString& path) const;

    // Looks up a name that does not exist at the root, waiting at most the limit:
    // found, not found and refused all mean the drive answers.
    static bool probeAnswers(const QString& root, std::chrono::milliseconds limit = kProbeLimit);

private:
    struct Record {
        bool answers = true;
        Clock::time_point at;
    };

    Seams m_seams;
    mutable std::mutex m_mutex;
    QHash<QString, Record> m_records;
};

} // namespace vt
