#pragma once

#include "library/ClashReply.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vt {

namespace DropRule {
enum class Operation { move, copy };
}

// A drag-out or drop of files that runs on workers of its own, `atOnce` files at
// a time. Its counters, flags and records are read and set only under `lock`;
// the delivery of one file is fileops' DropMove.
class DropJob {
public:
    // What became of one file.
    struct Result {
        enum class Kind { failed, copiedOriginalKept, moved, copied, nameTaken, untouched };
        Kind kind = Kind::untouched;
        QString reason; // of failed and copiedOriginalKept
        bool operator==(const Result&) const = default;
    };
    struct Record {
        Result result;
        QString destination;
    };
    struct Clash {
        QString name;
        QString folder;
    };

    DropJob(int number, int total, int atOnce);
    DropJob(const DropJob&) = delete;
    DropJob& operator=(const DropJob&) = delete;

    const int number;
    const int atOnce;

    mutable std::mutex lock;
    int total = 0;
    // Files finished with any result but untouched.
    int done = 0;
    int moved = 0;
    int copied = 0; // copiedOriginalKept counts here too
    int clash = 0;
    int failed = 0;
    // Files passed over without being copied or moved.
    int untouched = 0;
    int inFlight = 0;
    bool stop = false;
    bool started = false;
    // System uptime in seconds of the last file started or finished.
    double lastActivity = 0;
    // Operations waiting in the job's queue.
    int queuedOperations = 0;
    // The keys held at the last movement of the drag: Alt copies, Ctrl moves.
    bool option = false;
    bool command = false;
    QSet<DropRule::Operation> kindSeen;
    QList<Clash> clashes;
    int keptBoth = 0;
    int replaced = 0;
    QStringList originalsKept;
    // Lower-cased destination paths taken by keep-both answers of this job.
    QSet<QString> reserved;
    QHash<QString, Record> records; // by source path
    std::optional<DropRule::Operation> firstOp;
    // Folder path → device of its file system, looked up once per folder.
    QHash<QString, quint64> volumes;

    // Asks the user about a taken name: file name, folder name, moving.
    std::function<ClashReply(const QString&, const QString&, bool)> askClash;
    // One clash question at a time, with the reading of the remembered answer.
    std::mutex askLock;
    // After each delivered file, on the job's threads: source, destination, result.
    std::function<void(const QString&, const QString&, const Result&)> onFile;

    // The workers, `atOnce` at a time, named "Vantorelle drop " and the number.
    QThreadPool& queue() { return *m_queue; }

    void requestStop();
    // Started, not all files handled, and with files in flight, operations
    // waiting, or (unless stopped) activity within the last 5 s.
    bool isBusy(double uptimeNow) const;
    // Every file accounted for, or nothing queued or in flight and stopped or
    // quiet for `idle` seconds.
    bool isFinished(double uptimeNow, double idle) const;
    // Whether the job counts as a move, for its texts. Takes `lock`.
    bool moving() const;

private:
    bool finishedLocked(double uptimeNow, double idle) const;
    std::unique_ptr<QThreadPool> m_queue;
};

inline size_t qHash(DropRule::Operation op, size_t seed = 0)
{
    return ::qHash(int(op), seed);
}

} // namespace vt
