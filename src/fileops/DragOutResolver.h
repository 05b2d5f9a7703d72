#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace vt {

class DragOutFollow;

// The decision state of one ended drag-out: per dragged item, whether its file
// was moved (and where), stayed, or is lost, within the time limits below.
// Stepped on a copy off the main thread; the session reconciles the copy.
struct DragOutResolver {
    struct Outcome {
        enum class Kind { moved, notMoved, lost };
        Kind kind = Kind::notMoved;
        QString url; // of moved
        bool otherDisk = false; // found through the follower, not the bookmark
        bool operator==(const Outcome&) const = default;
        static Outcome moved(QString to, bool other) { return { Kind::moved, std::move(to), other }; }
        static Outcome notMoved() { return {}; }
        static Outcome lost() { return { Kind::lost, {}, false }; }
    };

    // A file that stays in place with no copy in sight: settled as not moved.
    static constexpr double kQuietSeconds = 15;
    static constexpr double kQuietAfterMoveSeconds = 60;
    // A complete copy elsewhere, original kept, nothing else still copying.
    static constexpr double kCopiedSeconds = 30;
    static constexpr double kLostSeconds = 10;
    static constexpr double kLongestSeconds = 14400;

    // What a step asks of the disk; the system's by default.
    struct Disk {
        std::function<bool(const QString& path)> exists;
        std::function<bool(const QString& path)> knownUnreachable;
        static Disk system();
    };

    QHash<QUuid, QString> originals;
    QDateTime endedAt;
    bool moveReported = false;
    QSet<QUuid> pending;
    QHash<QUuid, QDateTime> completeSince;
    QHash<QUuid, QDateTime> goneSince;

    // Decides what it can now; reads the disk, so never on the main thread.
    QHash<QUuid, Outcome> step(const QDateTime& now, const DragOutFollow& follow,
        const std::function<std::optional<QString>(const QUuid&)>& sameDisk,
        const Disk& disk = Disk::system());
};

} // namespace vt
