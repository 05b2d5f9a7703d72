/*
 * Reverses and repeats operations that changed files on disk. The main thread copies what a
 * request needs, a worker looks at the files, and the main thread then asks the user, changes the
 * library and sets the next undo or redo. Moves make that trip twice: once to find the places
 * already taken, once to find free names for them. Moves and the Trash redo take a TrashWork hold,
 * and `undo` and `redo` turn such work away while TrashWork reports something running. The library
 * is carried across these trips in a QPointer, as it can be destroyed meanwhile.
 */
#include "fileops/DiskUndo.h"

#include "edits/UndoRunner.h"
#include "fileops/DiskMoves.h"
#include "fileops/DropWords.h"
#include "fileops/FileOpsWords.h"
#include "fileops/FreeNameText.h"
#include "fileops/KeepBoth.h"
#include "fileops/TrashAction.h"
#include "fileops/TrashPutBack.h"
#include "fileops/TrashWork.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStamp.h"
#include "library/LibraryLocate.h"
#include "library/LibraryRelocation.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"

#include <QFileInfo>
#include <QPointer>

namespace vt::DiskUndo {

namespace {

using A = UndoableAction;

// Moves the counter on by one, so two rechecks in a row still leave two different values behind.
void recheck(ImageLibrary& library)
{
    library.realChangeRecheck.set(library.realChangeRecheck.get() + 1);
}

// Clears the redo action and its inverse together, so neither outlives the other. The undo side is
// left alone.
void dropRedo(ImageLibrary& library)
{
    library.redoAction.set(std::nullopt);
    library.redoInverseAction.reset();
}

// There is only one button, so the answer is ignored. Callers drop the redo first, so it is
// already gone when the alert is asked.
void cantRedo(FilePrompts& prompts, const QString& reason)
{
    FilePrompts::Alert alert;
    alert.message = FileOpsWords::cannotRedo();
    alert.informative = reason;
    alert.buttons = { FileOpsWords::okButton() };
    alert.warning = true;
    prompts.ask(alert);
}

// The result points into `action` and is valid only as long as that action lives. Null means the
// action is neither a drag-out move nor a rename, which `undo` and `redo` also use as their test
// for recorded moves.
const QList<MovedFile>* movesOf(const UndoableAction& action)
{
    if (const auto* drag = action.as<A::DragOutMove>())
        return &drag->moves;
    if (const auto* rename = action.as<A::RenameFile>())
        return &rename->moves;
    return nullptr;
}

// Wraps a shorter list in the kind of the action it came from, so a later undo still asks its
// question as a rename or as a move. Whatever is not a rename becomes a drag-out move, so pass
// only those two kinds.
UndoableAction sameKind(const UndoableAction& action, const QList<MovedFile>& moves)
{
    if (action.is<A::RenameFile>())
        return UndoableAction { A::RenameFile { moves } };
    return UndoableAction { A::DragOutMove { moves } };
}

// The free names for the files whose places are taken, worked out off the main
// thread; `then` is dropped unheard when the library is gone.
void freeNamesFor(QList<MovedFile> occupied, bool forward, QPointer<ImageLibrary> weak,
    std::function<void(QHash<QUuid, QString>)> then)
{
    WorkPool::start([occupied, forward, weak, then = std::move(then)] {
        QHash<QUuid, QString> names;
        // One set serves the whole loop rather than a fresh one per file, because two files of the
        // same batch may want the same name.
        QSet<QString> reserved;
        // Going forward the taken place is the destination, going back it is the original path.
        // The result is keyed by the file's id, and an id without an entry later means that its
        // place was free.
        for (const MovedFile& move : occupied)
            names.insert(
                move.id, FreeNameText::next(forward ? move.destinationURL : move.originalURL, reserved));
        MainDelivery::post([weak, names, then] {
            if (weak)
                then(names);
        });
    });
}

// The file at the path is the item's, not a new file given its freed number.
bool isSameFile(const FileIdentity& identity, const std::optional<FileStamp>& stamp, const QString& path)
{
    // Both readings come fresh from the disk, so this belongs on a worker. Without a recorded
    // stamp the stamp comparison counts as false and the identity has to decide; a path whose
    // identity can't be read never matches.
    const std::optional<FileIdentity> now = FileIdentity::of(path);
    const std::optional<FileStamp> seen = stamp ? FileStamp::of(path) : std::nullopt;
    return now && identity.isSameFile(*now, seen && *seen == *stamp);
}

// Repeats a move to the Trash only if every item passes the check. Library and drive state are
// read here on the main thread into plain values, and the worker then does the file reads on those
// copies.
void redoTrash(const A::MoveToTrash& payload, ImageLibrary& library, std::shared_ptr<FilePrompts> prompts)
{
    struct Check {
        QString path;
        std::optional<FileIdentity> identity;
        std::optional<FileStamp> stamp;
        bool down = false;
        bool inCatalog = false;
    };
    QSet<QUuid> present;
    for (const ImageAsset& asset : library.assets.get())
        present.insert(asset.id());
    QList<Check> checks;
    for (const TrashedItem& item : payload.items)
        checks.append({ item.asset.path(), item.asset.identity(), item.asset.fileStamp(),
            DriveStatus::shared().isKnownUnreachable(item.asset.path()), present.contains(item.asset.id()) });
    const std::shared_ptr<TrashWork::Hold> hold = TrashWork::hold();
    QPointer<ImageLibrary> weak(&library);
    WorkPool::start([=] {
        int failed = 0;
        for (const Check& check : checks) {
            // The order matters: a drive known to be down is ruled out before `isSameFile` touches
            // its path. With three items and one on such a drive, `failed` is 1 and none of the
            // three goes to the Trash.
            const bool fine = check.identity && !check.down && check.inCatalog
                && isSameFile(*check.identity, check.stamp, check.path);
            if (!fine)
                ++failed;
        }
        MainDelivery::post([=] {
            // Released before the library check, so the hold ends even if the library is gone, and
            // before `perform`, so the new Trash operation doesn't start under the hold of its own
            // check.
            hold->release();
            if (!weak)
                return;
            if (failed != 0) {
                dropRedo(*weak);
                cantRedo(*prompts, FileOpsWords::trashRedoRefused(failed, payload.items.size() == 1));
                return;
            }
            QStringList paths;
            ImageLibrary::IDSet selection;
            for (const TrashedItem& item : payload.items) {
                paths << item.asset.path();
                selection.insert(item.asset.id());
            }
            QStringList missing;
            // These records are looked up again by id, as their path may have changed since. One
            // that has left the catalog is skipped and doesn't stop the redo.
            for (const RestorableAsset& record : payload.catalogOnly) {
                if (const ImageAsset* now = weak->item(record.asset.id())) {
                    missing << now->path();
                    selection.insert(record.asset.id());
                }
            }
            weak->selectedIDs.set(selection);
            TrashAction::perform(paths, missing, *weak, prompts);
        });
    });
}

} // namespace

// `action` must be a drag-out move or a rename, since the result of `movesOf` is dereferenced
// unchecked. The lambdas capture by value, so the action, the moves and the mount table are copies
// that outlast the caller's references.
void redoMoves(const UndoableAction& action, ImageLibrary& library, std::shared_ptr<FilePrompts> prompts,
    const MountTable& mounts)
{
    const QList<MovedFile> moves = *movesOf(action);
    const bool rename = action.is<A::RenameFile>();
    const std::shared_ptr<TrashWork::Hold> hold = TrashWork::hold();
    QPointer<ImageLibrary> weak(&library);
    WorkPool::start([=] {
        const QList<MovedFile> occupied = DiskMoves::moveForwardOccupied(moves);
        MainDelivery::post([=] {
            if (!weak)
                return;
            freeNamesFor(occupied, true, weak, [=](const QHash<QUuid, QString>& names) {
                QList<KeepBoth::Case> cases;
                // Only files with a free name become cases: the taken destination, the name
                // offered instead, and where the file is now.
                for (const MovedFile& move : moves) {
                    if (names.contains(move.id))
                        cases.append({ move.destinationURL, names.value(move.id), move.originalURL });
                }
                if (!KeepBoth::ask(
                        *prompts, cases, rename ? KeepBoth::Kind::rename : KeepBoth::Kind::move, true)) {
                    hold->release();
                    recheck(*weak);
                    return;
                }
                DiskMoves::tryMoveForward(
                    *weak, moves, names,
                    [=](LibraryRelocation::MoveForwardResult result) {
                        hold->release();
                        if (!weak)
                            return;
                        ImageLibrary& lib = *weak;
                        // A refusal is handled before the other results: the redo is dropped and
                        // no new undo is set.
                        if (result.refused != 0) {
                            dropRedo(lib);
                            cantRedo(
                                *prompts, FileOpsWords::moveRedoRefused(result.refused, moves.size() == 1));
                            recheck(lib);
                            return;
                        }
                        // Once free names were used and the run went to its end, the recorded
                        // paths no longer describe the files, so the undo is cleared. Otherwise
                        // the undo covers just what moved: if the user stops after 2 of 5 files,
                        // it holds those 2. If nothing moved, only the redo goes.
                        if (!names.isEmpty() && result.untouched.isEmpty())
                            lib.clearUndo();
                        else if (!result.done.isEmpty())
                            lib.setUndo(sameKind(action, result.done));
                        else
                            dropRedo(lib);
                        if (!result.untouched.isEmpty())
                            lib.copyMoveStopAlert.set(
                                DropWords::stopped(true, result.done.size(), moves.size()));
                        if (result.failed >= 1) {
                            FilePrompts::Alert alert;
                            alert.message = FileOpsWords::movesFailed(result.failed);
                            alert.informative = FileOpsWords::movesFailedInformative(result.failed);
                            alert.buttons = { FileOpsWords::okButton() };
                            alert.warning = true;
                            prompts->ask(alert);
                        }
                        recheck(lib);
                    },
                    mounts);
            });
        });
    });
}

namespace {

// Takes no TrashWork hold, as it only looks whether the files are there and then reconnects
// records in the library.
void redoLocate(const A::LocateMissing& payload, ImageLibrary& library, std::shared_ptr<FilePrompts> prompts)
{
    QList<std::pair<QString, bool>> checks;
    for (const LocateRecord& record : payload.records)
        checks.append({ record.toURL, DriveStatus::shared().isKnownUnreachable(record.toURL) });
    QPointer<ImageLibrary> weak(&library);
    WorkPool::start([=] {
        int present = 0;
        for (const auto& [path, down] : checks) {
            // The drive state was read beforehand, so a path on a drive known to be down counts as
            // absent without being touched.
            if (!down && QFileInfo::exists(path))
                ++present;
        }
        MainDelivery::post([=] {
            if (!weak)
                return;
            // All or none: with 4 records and 3 files found, the alert reports 1 and nothing is
            // reconnected.
            if (present != checks.size()) {
                dropRedo(*weak);
                cantRedo(*prompts,
                    FileOpsWords::locateRedoRefused(checks.size() - present, payload.records.size() == 1));
                return;
            }
            // The same reconnect as the first time: its own undo, status line
            // and follow-up of identities and stamps.
            QHash<QUuid, QString> located;
            for (const LocateRecord& record : payload.records)
                located.insert(record.id, record.toURL);
            LibraryLocate::reconnect(*weak, located, true);
            recheck(*weak);
        });
    });
}

} // namespace

// Both functions hold their own reference to `prompts`, so it lives at least as long as the
// returned work.
UndoRunner::FileWork fileWork(std::shared_ptr<FilePrompts> prompts)
{
    UndoRunner::FileWork work;
    work.undo
        = [prompts](ImageLibrary& library, const UndoableAction& action,
              const std::optional<UndoableAction>& inverse) { undo(library, action, inverse, prompts); };
    work.redo
        = [prompts](ImageLibrary& library, const UndoableAction& action) { redo(library, action, prompts); };
    return work;
}

// Returns as soon as the work is started; the result arrives later in `completed`. An action
// without disk work, or one that comes while TrashWork is running, gets a beep and leaves the undo
// as it was.
void undo(ImageLibrary& library, const UndoableAction& action, const std::optional<UndoableAction>& inverse,
    std::shared_ptr<FilePrompts> prompts)
{
    const bool onDisk = action.is<A::MoveToTrash>() || movesOf(action);
    if (!onDisk) {
        library.beep();
        recheck(library);
        return;
    }
    if (TrashWork::running()) {
        library.beep();
        recheck(library);
        return;
    }
    QPointer<ImageLibrary> weak(&library);
    auto completed = [weak, action, inverse](DiskUndoOutcome outcome) {
        if (!weak || outcome == DiskUndoOutcome::cancelled)
            return;
        // The order counts: the used undo is cleared first and the redo set after it. A redo needs
        // both a full outcome and an inverse, as free names or files left behind would make the
        // recorded action untrue.
        recheck(*weak);
        weak->clearUndo();
        if (outcome == DiskUndoOutcome::full && inverse)
            weak->setRedo(action, *inverse);
    };
    if (const auto* trash = action.as<A::MoveToTrash>())
        TrashPutBack::run(*trash, library, prompts, completed);
    else
        undoMoves(*movesOf(action), action.is<A::RenameFile>(), library, prompts, completed);
    recheck(library);
}

void redo(ImageLibrary& library, const UndoableAction& action, std::shared_ptr<FilePrompts> prompts)
{
    // Comes before the disk test, because `movesOf` gives null for this kind and the redo would
    // end there without doing anything.
    if (const auto* locate = action.as<A::LocateMissing>()) {
        redoLocate(*locate, library, prompts);
        return;
    }
    const bool onDisk = action.is<A::MoveToTrash>() || movesOf(action);
    if (!onDisk)
        return;
    if (TrashWork::running()) {
        library.beep();
        recheck(library);
        return;
    }
    if (const auto* trash = action.as<A::MoveToTrash>())
        redoTrash(*trash, library, prompts);
    else
        redoMoves(action, library, prompts);
    recheck(library);
}

// The mirror of `redoMoves`: the original paths are now the places that may be taken, and the
// outcome goes to `done` instead of being stored here.
void undoMoves(const QList<MovedFile>& moves, bool rename, ImageLibrary& library,
    std::shared_ptr<FilePrompts> prompts, std::function<void(DiskUndoOutcome)> done, const MountTable& mounts)
{
    const std::shared_ptr<TrashWork::Hold> hold = TrashWork::hold();
    QPointer<ImageLibrary> weak(&library);
    WorkPool::start([=] {
        const QList<MovedFile> occupied = DiskMoves::moveBackOccupied(moves);
        MainDelivery::post([=] {
            if (!weak)
                return;
            freeNamesFor(occupied, false, weak, [=](const QHash<QUuid, QString>& names) {
                QList<KeepBoth::Case> cases;
                for (const MovedFile& move : moves) {
                    if (names.contains(move.id))
                        cases.append({ move.originalURL, names.value(move.id), move.destinationURL });
                }
                if (!KeepBoth::ask(
                        *prompts, cases, rename ? KeepBoth::Kind::rename : KeepBoth::Kind::move, false)) {
                    // The hold ends before the caller hears of it. With `cancelled`, the callback
                    // from `undo` returns at once, so the same undo can be tried again.
                    hold->release();
                    done(DiskUndoOutcome::cancelled);
                    return;
                }
                DiskMoves::tryMoveBack(
                    *weak, moves, names,
                    [=](LibraryRelocation::UndoMoveResult result) {
                        hold->release();
                        if (!weak)
                            return;
                        if (!result.untouched.isEmpty()) {
                            // The returned outcome isn't needed, as untouched files make it
                            // partial in any case. `done` must run before `setUndo`: the callback
                            // from `undo` clears the undo and would wipe the new one. With 5 files
                            // and 2 restored before a stop, the new undo can hold the 3 untouched.
                            reportMoveBack(result, !names.isEmpty(), *weak, *prompts);
                            done(DiskUndoOutcome::partial);
                            weak->setUndo(rename ? UndoableAction { A::RenameFile { result.untouched } }
                                                 : UndoableAction { A::DragOutMove { result.untouched } });
                            weak->copyMoveStopAlert.set(
                                DropWords::stopped(true, result.restored.size(), moves.size()));
                            return;
                        }
                        done(reportMoveBack(result, !names.isEmpty(), *weak, *prompts));
                    },
                    mounts);
            });
        });
    });
}

// Gathers files that are gone, changed or blocked; untouched ones are left to the caller. Problems
// outrank `keptBoth`, so one blocked file among five gives `partial` even if others took free
// names.
DiskUndoOutcome reportMoveBack(const LibraryRelocation::UndoMoveResult& result, bool keptBoth,
    ImageLibrary& library, FilePrompts& prompts)
{
    QList<MovedFile> problems = result.goneFromDestination;
    problems += result.changedAtDestination;
    problems += result.blocked;
    if (problems.isEmpty())
        return keptBoth ? DiskUndoOutcome::keptBoth : DiskUndoOutcome::full;
    ImageLibrary::IDSet inCatalog;
    for (const MovedFile& move : std::as_const(problems)) {
        if (library.item(move.id))
            inCatalog.insert(move.id);
    }
    FilePrompts::Alert alert;
    alert.message = FileOpsWords::notMovedBack(problems.size());
    alert.informative = FileOpsWords::notMovedBackInformative(problems.size());
    alert.buttons = { FileOpsWords::okButton() };
    // The second button appears only if a problem file is still in the catalog, so index 1 can
    // only mean that button. With two problems and one of them in the catalog, the alert counts 2
    // and selects 1.
    if (!inCatalog.isEmpty())
        alert.buttons << FileOpsWords::selectTheseButton();
    alert.warning = true;
    if (prompts.ask(alert).index == 1)
        library.selectRevealing(inCatalog);
    return DiskUndoOutcome::partial;
}

} // namespace vt::DiskUndo
