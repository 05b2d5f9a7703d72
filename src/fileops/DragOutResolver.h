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
        // trashed: dropped on the desktop's Trash, which holds it now.
        enum class Kind { moved, notMoved, lost, trashed };
        Kind kind = Kind::notMoved;
        QString url; // of moved, and its place in the Trash of trashed
        bool otherDisk = false; // found through the follower, not the bookmark
        bool operator==(const Outcome&) const = default;
        static Outcome moved(QString to, bool other) { return { Kind::moved, std::move(to), other }; }
        static Outcome notMoved() { return {}; }
        static Outcome lost() { return { Kind::lost, {}, false }; }
        static Outcome trashed(QString at) { return { Kind::trashed, std::move(at), false }; }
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
    // `sameDisk` tells where an item's file is now on its own drive, `inTrash`
    // where it lies in a Trash; both are asked only once its original is gone.
    QHash<QUuid, Outcome> step(const QDateTime& now, const DragOutFollow& follow,
        const std::function<std::optional<QString>(const QUuid&)>& sameDisk,
        const Disk& disk = Disk::system(),
        const std::function<std::optional<QString>(const QUuid&)>& inTrash = {});
};

} // namespace vt
