#include "fileops/TrashPutBack.h"

#include "fileops/FileOpsWords.h"
#include "fileops/FreeNameText.h"
#include "fileops/KeepBoth.h"
#include "fileops/TrashReturns.h"
#include "fileops/TrashWork.h"
#include "filestate/DriveStatus.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRelocation.h"
#include "library/LibraryRestore.h"
#include "platform/FreedesktopTrash.h"
#include "platform/MainDelivery.h"
#include "platform/PathPresence.h"
#include "platform/WorkPool.h"

#include <QPointer>

namespace vt::TrashPutBack {

namespace {

struct Move {
    QUuid id;
    QString trashURL;
    QString target;
};

// What did not come back of a put-back.
struct NotBack {
    QSet<QUuid> failed;
    qsizetype left = 0; // left in a Trash no longer the user's alone
    QStringList leftInTrash; // where those lie whose folder was another
};

void finish(const UndoableAction::MoveToTrash& payload, const QHash<QUuid, QString>& freeNames,
    const QSet<QUuid>& unreachable, const NotBack& notBack, ImageLibrary& library, FilePrompts& prompts,
    const std::function<void(DiskUndoOutcome)>& done, TrashWork::Hold& hold)
{
    hold.release();
    QList<QUuid> missing;
    QList<RestorableAsset> restore = payload.catalogOnly;
    for (const TrashedItem& item : payload.items) {
        const QUuid id = item.asset.id();
        if (unreachable.contains(id) || notBack.failed.contains(id))
            missing << id;
        ImageAsset record = item.asset;
        if (const auto free = freeNames.constFind(id); free != freeNames.constEnd()) {
            record = LibraryRelocation::relocatedRecord(
                item.asset, *free, LibraryRelocation::TypeRule::keepKind, library.services);
            record.setFileStamp(std::nullopt);
            record.setNoPicture(std::nullopt);
        }
        restore.append({ record, item.index, std::nullopt });
    }
    if (!restore.isEmpty()) {
        LibraryRestore::restore(library, restore, payload.selection, payload.anchor);
        ImageLibrary::IDSet ids;
        for (const RestorableAsset& record : std::as_const(restore))
            ids.insert(record.asset.id());
        library.checkMissingFiles(ids, NetworkCheckRule::Mode::always);
    }
    reportMissing(missing, notBack.left, notBack.leftInTrash, library, prompts);
    if (!missing.isEmpty())
        done(DiskUndoOutcome::partial);
    else
        done(freeNames.isEmpty() ? DiskUndoOutcome::full : DiskUndoOutcome::keptBoth);
}

} // namespace

void run(const UndoableAction::MoveToTrash& payload, ImageLibrary& library,
    std::shared_ptr<FilePrompts> prompts, std::function<void(DiskUndoOutcome)> done)
{
    const DriveStatus& drives = DriveStatus::shared();
    QSet<QUuid> unreachable;
    QList<Move> checks;
    QList<ImageAsset> reachable;
    for (const TrashedItem& item : payload.items) {
        if (drives.isKnownUnreachable(item.trashURL) || drives.isKnownUnreachable(item.asset.path())) {
            unreachable.insert(item.asset.id());
        } else {
            checks.append({ item.asset.id(), item.trashURL, item.asset.path() });
            reachable.append(item.asset);
        }
    }
    const std::shared_ptr<TrashWork::Hold> hold = TrashWork::hold();
    // The items are not in the catalog until the files are back; a check
    // meanwhile still takes nothing of this for a change made outside.
    ImageLibrary::IDSet ids;
    for (const TrashedItem& item : payload.items)
        ids.insert(item.asset.id());
    const std::shared_ptr<OwnFileOperations::Mark> mark = library.ownFileOperations.begin(ids);
    QPointer<ImageLibrary> weak(&library);
    WorkPool::start([=] {
        // A file put back from outside since is back already: nothing to ask
        // or move, whatever has its name in the Trash now.
        QSet<QUuid> back;
        for (const ImageAsset& item : reachable)
            if (TrashReturns::isBack(item))
                back.insert(item.id());
        QHash<QUuid, QString> freeNames;
        QSet<QString> reserved;
        for (const Move& check : checks) {
            if (!back.contains(check.id) && PathPresence::exists(check.trashURL)
                && PathPresence::exists(check.target))
                freeNames.insert(check.id, FreeNameText::next(check.target, reserved));
        }
        MainDelivery::post([=] {
            if (!weak) {
                hold->release();
                return;
            }
            QList<KeepBoth::Case> cases;
            for (const TrashedItem& item : payload.items) {
                if (const auto free = freeNames.constFind(item.asset.id()); free != freeNames.constEnd())
                    cases.append({ item.asset.path(), *free, item.trashURL });
            }
            if (!KeepBoth::ask(*prompts, cases, KeepBoth::Kind::trash, false)) {
                mark->end();
                hold->release();
                done(DiskUndoOutcome::cancelled);
                return;
            }
            QList<Move> moves;
            for (const Move& check : checks)
                if (!back.contains(check.id))
                    moves.append({ check.id, check.trashURL, freeNames.value(check.id, check.target) });
            WorkPool::start([=] {
                NotBack notBack;
                for (const Move& move : moves) {
                    const int error = FreedesktopTrash::putBack(move.trashURL, move.target);
                    if (error != 0)
                        notBack.failed.insert(move.id);
                    if (error == FreedesktopTrash::kNotOwnTrash)
                        ++notBack.left;
                    if (error == FreedesktopTrash::kNotItsFolder)
                        notBack.leftInTrash << move.trashURL;
                }
                MainDelivery::post([=] {
                    // Before the items come back and their check is asked for.
                    mark->end();
                    if (!weak) {
                        hold->release();
                        return;
                    }
                    finish(payload, freeNames, unreachable, notBack, *weak, *prompts, done, *hold);
                });
            });
        });
    });
}

void reportMissing(const QList<QUuid>& ids, qsizetype left, const QStringList& leftInTrash,
    ImageLibrary& library, FilePrompts& prompts)
{
    if (ids.isEmpty())
        return;
    FilePrompts::Alert alert;
    alert.message = FileOpsWords::notRecovered(ids.size());
    alert.informative = FileOpsWords::notRecoveredInformative(ids.size(), left, leftInTrash);
    alert.buttons = { FileOpsWords::okButton(), FileOpsWords::selectMissingButton() };
    alert.warning = true;
    if (prompts.ask(alert).index == 1)
        library.selectRevealing(ImageLibrary::IDSet(ids.cbegin(), ids.cend()));
}

} // namespace vt::TrashPutBack
