#include "fileops/DiskMoves.h"

#include "fileops/DropJobWatch.h"
#include "fileops/FileMove.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileCalls.h"
#include "library/LibraryRelocation.h"
#include "library/MovedFileFacts.h"
#include "platform/Log.h"
#include "platform/MainDelivery.h"
#include "platform/PathPresence.h"
#include "platform/WorkPool.h"

#include <QPointer>

namespace vt::DiskMoves {

namespace {

bool down(const QString& path)
{
    return DriveStatus::shared().isKnownUnreachable(path);
}

// Both identities read and equal: the two paths name one file.
bool sameIdentity(const QString& a, const QString& b)
{
    const std::optional<FileIdentity> x = FileIdentity::of(a);
    const std::optional<FileIdentity> y = FileIdentity::of(b);
    return x && y && *x == *y;
}

// Stopped, or given up on while a call was stuck: no move begins.
bool stopped(MoveWork* work, const FileCalls* calls)
{
    if (calls && calls->abandoned())
        return true;
    if (!work)
        return false;
    std::lock_guard lock(work->lock);
    return work->stop;
}

void countDone(MoveWork* work)
{
    if (!work)
        return;
    std::lock_guard lock(work->lock);
    ++work->done;
}

QString targetOf(const MovedFile& move, const KeepBothMap& keepBoth, const QString& recorded)
{
    return keepBoth.value(move.id, recorded);
}

// The items of the moves, marked while their files move: until the catalog
// follows, a check would take each move for one made outside.
QSet<QUuid> idsOf(const QList<MovedFile>& moves)
{
    QSet<QUuid> ids;
    for (const MovedFile& move : moves)
        ids.insert(move.id);
    return ids;
}

} // namespace

QList<MovedFile> moveBackOccupied(const QList<MovedFile>& moves)
{
    QList<MovedFile> occupied;
    for (const MovedFile& move : moves) {
        if (down(move.originalURL) || down(move.destinationURL))
            continue;
        if (!PathPresence::exists(move.destinationURL)
            || !MovedFileFacts::isSameFile(move, move.destinationURL))
            continue;
        if (PathPresence::exists(move.originalURL) && !sameIdentity(move.originalURL, move.destinationURL))
            occupied.append(move);
    }
    return occupied;
}

QList<MovedFile> moveForwardOccupied(const QList<MovedFile>& moves)
{
    QList<MovedFile> occupied;
    for (const MovedFile& move : moves) {
        if (down(move.originalURL) || down(move.destinationURL))
            continue;
        if (!PathPresence::exists(move.originalURL) || !MovedFileFacts::isSameFile(move, move.originalURL))
            continue;
        if (PathPresence::exists(move.destinationURL) && !sameIdentity(move.destinationURL, move.originalURL))
            occupied.append(move);
    }
    return occupied;
}

std::shared_ptr<MoveWork> moveWorkIfNeeded(
    const QList<MovedFile>& moves, const QString& what, const MountTable& mounts)
{
    const auto onNetwork = [&mounts](const QString& path) {
        const std::optional<MountTable::Entry> mount = mounts.mountFor(path);
        return mount && MountTable::isNetworkFileSystem(mount->fsType);
    };
    int network = 0;
    for (const MovedFile& move : moves) {
        if (onNetwork(move.originalURL) || onNetwork(move.destinationURL))
            ++network;
    }
    if (network < 12)
        return nullptr;
    return std::make_shared<MoveWork>(int(moves.size()), what);
}

MoveBack moveBack(
    const QList<MovedFile>& moves, const KeepBothMap& keepBoth, MoveWork* work, FileCalls* calls)
{
    MoveBack out;
    UndoMoveResult& r = out.result;
    for (const MovedFile& move : moves) {
        if (stopped(work, calls)) {
            r.untouched.append(move);
            continue;
        }
        // The checks and the move of one file are one call on it.
        const FileCalls::Call call(calls, move.destinationURL);
        const QString target = targetOf(move, keepBoth, move.originalURL);
        if (down(move.destinationURL) || down(move.originalURL)
            || !PathPresence::exists(move.destinationURL)) {
            r.goneFromDestination.append(move);
        } else if (!MovedFileFacts::isSameFile(move, move.destinationURL)) {
            r.changedAtDestination.append(move);
        } else if (PathPresence::exists(target) && !sameIdentity(target, move.destinationURL)) {
            r.blocked.append(move);
        } else if (stopped(work, calls)) {
            r.untouched.append(move);
            continue;
        } else if (const int error
                   = FileMove::move(move.destinationURL, target, PathPresence::exists(target));
                   error != 0) {
            Log::line(QStringLiteral("[VT]"),
                QStringLiteral("move-back failed: domain=POSIX code=") + QString::number(error)
                    + QStringLiteral(" \u2014 ") + FileMove::describe(error) + QStringLiteral(" [")
                    + move.destinationURL + QStringLiteral(" \u2192 ") + move.originalURL + u']');
            r.blocked.append(move);
        } else {
            out.relinkBack.insert(move.id, target);
            MovedFile restored = move;
            restored.originalURL = target;
            restored.destinationURL = move.destinationURL;
            if (const std::optional<FileIdentity> identity = FileIdentity::of(target))
                restored.identity = identity;
            r.restored.append(restored);
        }
        countDone(work);
    }
    return out;
}

MoveForward moveForward(
    const QList<MovedFile>& moves, const KeepBothMap& keepBoth, MoveWork* work, FileCalls* calls)
{
    MoveForward out;
    for (const MovedFile& move : moves) {
        const FileCalls::Call call(calls, move.originalURL);
        const QString target = targetOf(move, keepBoth, move.destinationURL);
        if (down(move.originalURL) || down(move.destinationURL) || !PathPresence::exists(move.originalURL)
            || !MovedFileFacts::isSameFile(move, move.originalURL)
            || (PathPresence::exists(target) && !sameIdentity(target, move.originalURL)))
            ++out.refused;
    }
    if (out.refused != 0)
        return out;
    for (const MovedFile& move : moves) {
        if (stopped(work, calls)) {
            out.untouched.append(move);
            continue;
        }
        const FileCalls::Call call(calls, move.originalURL);
        const QString target = targetOf(move, keepBoth, move.destinationURL);
        if (const int error = FileMove::move(move.originalURL, target, PathPresence::exists(target));
            error != 0) {
            Log::line(
                QStringLiteral("[VT]"), QStringLiteral("redo move failed: ") + FileMove::describe(error));
            ++out.failed;
        } else {
            MovedFile done = move;
            done.destinationURL = target;
            if (const std::optional<FileIdentity> identity = FileIdentity::of(target))
                done.identity = identity;
            out.done.append(done);
            out.relink.insert(move.id, target);
        }
        countDone(work);
    }
    return out;
}

void tryMoveBack(ImageLibrary& library, const QList<MovedFile>& moves, const KeepBothMap& keepBoth,
    std::function<void(UndoMoveResult)> done, const MountTable& mounts)
{
    std::shared_ptr<MoveWork> work = moveWorkIfNeeded(moves, QStringLiteral("Undo of a move"), mounts);
    const auto calls = std::make_shared<FileCalls>();
    if (work)
        DropJobWatch::showMoveWork(library, work, calls);
    const std::shared_ptr<OwnFileOperations::Mark> mark = library.ownFileOperations.begin(idsOf(moves));
    QPointer<ImageLibrary> weak(&library);
    WorkPool::start([weak, moves, keepBoth, work, calls, mark, done = std::move(done)] {
        MoveBack back = moveBack(moves, keepBoth, work.get(), calls.get());
        MainDelivery::post([weak, back = std::move(back), work, mark, done] {
            mark->end();
            if (!weak)
                return;
            if (work)
                DropJobWatch::endMoveWork(*weak, work);
            done(LibraryRelocation::applyMoveBack(*weak, back.result, back.relinkBack));
        });
    });
}

void tryMoveForward(ImageLibrary& library, const QList<MovedFile>& moves, const KeepBothMap& keepBoth,
    std::function<void(LibraryRelocation::MoveForwardResult)> done, const MountTable& mounts)
{
    std::shared_ptr<MoveWork> work = moveWorkIfNeeded(moves, QStringLiteral("Redo of a move"), mounts);
    const auto calls = std::make_shared<FileCalls>();
    if (work)
        DropJobWatch::showMoveWork(library, work, calls);
    const std::shared_ptr<OwnFileOperations::Mark> mark = library.ownFileOperations.begin(idsOf(moves));
    QPointer<ImageLibrary> weak(&library);
    WorkPool::start([weak, moves, keepBoth, work, calls, mark, done = std::move(done)] {
        MoveForward forward = moveForward(moves, keepBoth, work.get(), calls.get());
        MainDelivery::post([weak, forward = std::move(forward), work, mark, done] {
            mark->end();
            if (!weak)
                return;
            if (work)
                DropJobWatch::endMoveWork(*weak, work);
            done(LibraryRelocation::applyMoveForward(*weak, forward));
        });
    });
}

} // namespace vt::DiskMoves
