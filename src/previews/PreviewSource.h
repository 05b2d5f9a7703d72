#pragma once

#include "library/PreviewKind.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <mutex>
#include <optional>

namespace vt {

// Why a preview stored in a photo may not stand in for it.
enum class PreviewRefusal { orientation, crop, unreadable, other };
QString refusalName(PreviewRefusal reason);

// Where a picture came from.
struct PreviewSource {
    enum class Outcome { notTried, used, enlarged, refused, noneStored };
    PreviewKind kind = PreviewKind::creating;
    Outcome outcome = Outcome::notTried;
    // Meaningful only for a refused outcome.
    PreviewRefusal refusal = PreviewRefusal::other;
    QString detail;
    bool operator==(const PreviewSource& other) const
    {
        return kind == other.kind && outcome == other.outcome && detail == other.detail
            && (outcome != Outcome::refused || refusal == other.refusal);
    }
};

// The preview jobs running now and the time each kind of work took since it
// was last asked; the status bar shows the kind that took the most. Any thread.
class PreviewWork {
public:
    // Seconds on a steady clock; a test puts its own in.
    using Clock = double (*)();
    explicit PreviewWork(Clock clock = nullptr);
    static PreviewWork& shared();

    int begin();
    // A job keeps the first kind it is given.
    void kind(int job, PreviewKind kind);
    void end(int job);
    // The kind that took the most time since the last take (the lowest on ties).
    std::optional<PreviewKind> takeSecond();
    void reset();

private:
    double now() const;
    void account(double now);

    struct Job {
        double start = 0;
        std::optional<PreviewKind> kind;
    };
    mutable std::mutex m_lock;
    Clock m_clock;
    int m_next = 0;
    QHash<int, Job> m_running;
    std::array<double, 3> m_spent {};
    double m_lastTake = 0;
};

// Counts where the pictures of an add's first pass came from, with a few file
// names per outcome, for the diagnostic lines at the end of the preview phase.
struct FirstPassTally {
    QHash<QString, int> counts;
    QHash<QString, QStringList> names;
    QHash<QString, int> enlargedSizes;

    // The outcome keys in the order the lines use.
    static const QStringList& keys();
    void note(const QString& fileName, const PreviewSource& source);
    QStringList lines() const;
    bool isEmpty() const { return counts.isEmpty(); }
};

} // namespace vt
