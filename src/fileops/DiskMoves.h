#pragma once

#include "library/ImageLibrary.h"
#include "library/LibraryRelocation.h"
#include "library/MoveWork.h"
#include "library/MovedFile.h"
#include "platform/MountTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

namespace vt {

class FileCalls;

// Moving recorded files back to where they were (an undo) and forward to
// where they had been moved (a redo). The checks and moves are blocking disk
// work for a worker thread; the two runs hand the result to the library on
// the main thread. Nothing is ever overwritten: a taken place blocks the move
// unless the file there is the moved file itself.
namespace DiskMoves {

using KeepBothMap = QHash<QUuid, QString>; // item → free name to move to instead
using UndoMoveResult = LibraryRelocation::UndoMoveResult;
using MoveForward = LibraryRelocation::MoveForward;

struct MoveBack {
    UndoMoveResult result;
    QHash<QUuid, QString> relinkBack;
};

// Those whose way back (forward) is possible but whose place is held by another file.
QList<MovedFile> moveBackOccupied(const QList<MovedFile>& moves);
QList<MovedFile> moveForwardOccupied(const QList<MovedFile>& moves);
// Progress for a batch that touches network drives 12 or more times; none otherwise.
std::shared_ptr<MoveWork> moveWorkIfNeeded(
    const QList<MovedFile>& moves, const QString& what, const MountTable& mounts = MountTable::current());
// With `calls`, the checks and the move of each file count there as one call,
// and no move begins once they are abandoned.
MoveBack moveBack(const QList<MovedFile>& moves, const KeepBothMap& keepBoth, MoveWork* work,
    FileCalls* calls = nullptr);
// A redo moves every file or none: any refused record refuses the whole batch.
MoveForward moveForward(const QList<MovedFile>& moves, const KeepBothMap& keepBoth, MoveWork* work,
    FileCalls* calls = nullptr);

// The runs: the disk work on a worker, then the library's side on the main
// thread, then `done`. A large batch on network drives shows its progress
// (DropJobWatch) until its result is in. When the library is gone by then,
// `done` is dropped unheard, with whatever it holds.
void tryMoveBack(ImageLibrary& library, const QList<MovedFile>& moves, const KeepBothMap& keepBoth,
    std::function<void(UndoMoveResult)> done, const MountTable& mounts = MountTable::current());
void tryMoveForward(ImageLibrary& library, const QList<MovedFile>& moves, const KeepBothMap& keepBoth,
    std::function<void(LibraryRelocation::MoveForwardResult)> done,
    const MountTable& mounts = MountTable::current());

} // namespace DiskMoves
} // namespace vt
