#include "fileops/DragOutResolver.h"

#include "fileops/DragOutFollow.h"
#include "filestate/DriveStatus.h"

#include <QFile>

#include <sys/stat.h>

namespace vt {

namespace {

double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

DragOutResolver::Disk DragOutResolver::Disk::system()
{
    Disk disk;
    disk.exists = [](const QString& path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0;
    };
    disk.knownUnreachable
        = [](const QString& path) { return DriveStatus::shared().isKnownUnreachable(path); };
    return disk;
}

QHash<QUuid, DragOutResolver::Outcome> DragOutResolver::step(const QDateTime& now,
    const DragOutFollow& follow, const std::function<std::optional<QString>(const QUuid&)>& sameDisk,
    const Disk& disk, const std::function<std::optional<QString>(const QUuid&)>& inTrash)
{
    using State = DragOutFollow::CopyState;
    QHash<QUuid, State> states;
    bool anyCopying = false;
    for (const QUuid& id : std::as_const(pending)) {
        const State state = follow.copyState(id);
        states.insert(id, state);
        anyCopying = anyCopying || state == State::copying;
    }
    const double elapsed = secondsBetween(endedAt, now);

    QHash<QUuid, Outcome> decided;
    for (const QUuid& id : std::as_const(pending)) {
        const auto original = originals.constFind(id);
        if (original == originals.constEnd() || disk.knownUnreachable(*original)) {
            decided.insert(id, Outcome::notMoved());
            continue;
        }
        if (disk.exists(*original)) {
            goneSince.remove(id);
            if (elapsed > kLongestSeconds) {
                decided.insert(id, Outcome::notMoved());
                continue;
            }
            switch (states.value(id)) {
            case State::copying:
                completeSince.remove(id);
                break;
            case State::complete: {
                const QDateTime since = completeSince.value(id, now);
                completeSince.insert(id, since);
                if (!anyCopying && secondsBetween(since, now) >= kCopiedSeconds)
                    decided.insert(id, Outcome::notMoved());
                break;
            }
            case State::none:
                if (elapsed >= (moveReported ? kQuietAfterMoveSeconds : kQuietSeconds))
                    decided.insert(id, Outcome::notMoved());
                break;
            }
            continue;
        }
        if (const std::optional<QString> trash = inTrash ? inTrash(id) : std::nullopt) {
            decided.insert(id, Outcome::trashed(*trash));
            continue;
        }
        if (const std::optional<QString> here = sameDisk ? sameDisk(id) : std::nullopt) {
            decided.insert(id, Outcome::moved(*here, false));
            continue;
        }
        if (const std::optional<QString> there = follow.destination(id)) {
            decided.insert(id, Outcome::moved(*there, true));
            continue;
        }
        const QDateTime since = goneSince.value(id, now);
        goneSince.insert(id, since);
        if (secondsBetween(since, now) >= kLostSeconds)
            decided.insert(id, Outcome::lost());
    }
    for (auto it = decided.constBegin(); it != decided.constEnd(); ++it)
        pending.remove(it.key());
    return decided;
}

} // namespace vt
