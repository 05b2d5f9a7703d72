#include "fileops/TrashAction.h"

#include "fileops/FileOpsWords.h"
#include "fileops/TrashWork.h"
#include "filestate/DriveStatus.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"
#include "platform/FreedesktopTrash.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace vt::TrashAction {

namespace {

struct Result {
    QString url;
    QString trashURL; // empty: not trashed
};

QList<QUuid> shownIDs(const ImageLibrary& library)
{
    QList<QUuid> ids;
    for (const ImageAsset& asset : library.cachedDisplayedAssets())
        ids << asset.id();
    return ids;
}

QStringList unreachableOf(const QStringList& urls, const ImageLibrary& library)
{
    QHash<QString, QUuid> byURL;
    for (const ImageAsset& asset : library.assets.get()) {
        if (!byURL.contains(asset.path()))
            byURL.insert(asset.path(), asset.id());
    }
    QStringList unreachable;
    for (const QString& url : urls) {
        const auto id = byURL.constFind(url);
        if (id != byURL.constEnd()) {
            if (library.missingIDs->contains(*id) || library.changedIDs->contains(*id)) {
                unreachable << url;
                continue;
            }
            const auto note = library.fileNotes->constFind(*id);
            if (note != library.fileNotes->constEnd()
                && (note->kind == FileNote::Kind::inTrash || note->kind == FileNote::Kind::offline)) {
                unreachable << url;
                continue;
            }
        }
        if (DriveStatus::shared().isKnownUnreachable(url))
            unreachable << url;
    }
    return unreachable;
}

// The selection moves to the neighbour of the removed items in the shown order of before.
void moveSelectionOn(
    ImageLibrary& library, const ImageLibrary::IDSet& removed, const QList<QUuid>& shownBefore)
{
    LibraryRemoval::selectAfterRemoving(library, removed, shownBefore,
        double(QDateTime::currentMSecsSinceEpoch()) / 1000.0, QStringLiteral("moveToTrash"));
}

// The index an item has in the list as it was before the earlier removals of
// one step, at their indexes there, from its index in the list now.
qsizetype indexBefore(qsizetype now, const QList<qsizetype>& earlierSorted)
{
    for (const qsizetype earlier : earlierSorted) {
        if (earlier > now)
            break;
        ++now;
    }
    return now;
}

void showFailureAlert(const QStringList& failed, ImageLibrary& library, FilePrompts& prompts)
{
    const ImageLibrary::IDSet ids = LibraryRemoval::idsOfPaths(library, failed);
    FilePrompts::Alert alert;
    alert.message = FileOpsWords::trashFailed(failed.size());
    alert.informative = FileOpsWords::trashFailedInformative(failed.size());
    alert.buttons = { FileOpsWords::okButton() };
    if (!ids.isEmpty())
        alert.buttons << FileOpsWords::selectFailedButton();
    alert.warning = true;
    if (prompts.ask(alert).index == 1)
        library.selectRevealing(ids);
}

void finishTrash(const QList<Result>& results, const QStringList& missing,
    const ImageLibrary::IDSet& selection, const std::optional<QUuid>& anchor, const QList<QUuid>& shownBefore,
    ImageLibrary& library, FilePrompts& prompts)
{
    QHash<QString, qsizetype> indexOf;
    const ImageLibrary::Items& items = library.assets.get();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!indexOf.contains(items[i].path()))
            indexOf.insert(items[i].path(), i);
    }
    QStringList failed;
    QSet<QString> moved;
    QList<TrashedItem> trashed;
    for (const Result& result : results) {
        if (result.trashURL.isEmpty()) {
            failed << result.url;
            continue;
        }
        moved.insert(result.url);
        const auto index = indexOf.constFind(result.url);
        if (index != indexOf.constEnd())
            trashed.append({ items[*index], *index, result.trashURL });
    }
    const QList<RestorableAsset> catalogOnly = missing.isEmpty()
        ? QList<RestorableAsset>()
        : LibraryRemoval::removeCatalogOnly(library, LibraryRemoval::idsOfPaths(library, missing));
    LibraryRemoval::remove(library, moved);
    ImageLibrary::IDSet removed;
    for (const TrashedItem& item : std::as_const(trashed))
        removed.insert(item.asset.id());
    for (const RestorableAsset& record : catalogOnly)
        removed.insert(record.asset.id());
    if (!removed.isEmpty())
        moveSelectionOn(library, removed, shownBefore);
    if (!trashed.isEmpty())
        library.setUndo(
            UndoableAction { UndoableAction::MoveToTrash { trashed, selection, anchor, catalogOnly } });
    else if (!catalogOnly.isEmpty())
        library.setUndo(UndoableAction { UndoableAction::RemoveFromGrid { catalogOnly, selection, anchor } });
    if (!failed.isEmpty())
        showFailureAlert(failed, library, prompts);
}

void confirmAndTrash(const QStringList& urls, const QStringList& unreachable, ImageLibrary& library,
    std::shared_ptr<FilePrompts> prompts)
{
    if (!unreachable.isEmpty()) {
        library.beep();
        library.flashStatus(FileOpsWords::cannotReach(unreachable.size()), std::nullopt);
        return;
    }
    FilePrompts::Alert alert;
    alert.message = FileOpsWords::confirmTrash(urls.size());
    alert.informative = FileOpsWords::confirmTrashInformative();
    alert.buttons = { FileOpsWords::moveToTrashButton(), FileOpsWords::cancelButton() };
    alert.escapeIndex = 1;
    if (prompts->ask(alert).index == 0)
        perform(urls, {}, library, std::move(prompts));
}

} // namespace

void run(const QStringList& urls, ImageLibrary& library, std::shared_ptr<FilePrompts> prompts)
{
    if (urls.isEmpty())
        return;
    if (TrashWork::running()) {
        library.beep();
        return;
    }
    const QStringList unreachable = unreachableOf(urls, library);
    const std::shared_ptr<TrashWork::Hold> hold = TrashWork::hold();
    QPointer<ImageLibrary> weak(&library);
    if (!unreachable.isEmpty()) {
        MainDelivery::post([weak, urls, unreachable, prompts, hold] {
            hold->release();
            if (weak)
                confirmAndTrash(urls, unreachable, *weak, prompts);
        });
        return;
    }
    // A file deleted since the last check is found here, before anything moves.
    WorkPool::start([weak, urls, prompts, hold] {
        QStringList gone;
        for (const QString& url : urls) {
            if (!QFileInfo::exists(url) && !QFileInfo(url).isSymLink())
                gone << url;
        }
        MainDelivery::post([weak, urls, gone, prompts, hold] {
            hold->release();
            if (weak)
                confirmAndTrash(urls, gone, *weak, prompts);
        });
    });
}

void perform(const QStringList& present, const QStringList& missing, ImageLibrary& library,
    std::shared_ptr<FilePrompts> prompts)
{
    const ImageLibrary::IDSet selection = library.selectedIDs.get();
    const std::optional<QUuid> anchor = library.anchorID.get();
    const QList<QUuid> shown = shownIDs(library);
    const std::shared_ptr<TrashWork::Hold> hold = TrashWork::hold();
    // A check meanwhile takes no file in the Trash for a change made outside.
    // The watcher still hands on what happens at the paths, so that a file
    // put back from the desktop's Trash at once is seen coming back.
    const std::shared_ptr<OwnFileOperations::Mark> mark
        = library.ownFileOperations.begin(LibraryRemoval::idsOfPaths(library, present + missing));
    QPointer<ImageLibrary> weak(&library);
    WorkPool::start(
        [weak, present, missing, selection, anchor, shown, prompts, mark, hold] {
            QList<Result> results;
            for (const QString& url : present) {
                const FreedesktopTrash::Trashed trashed = FreedesktopTrash::put(url);
                results.append({ url, trashed.trashedPath });
            }
            MainDelivery::post([weak, results, missing, selection, anchor, shown, prompts, mark, hold] {
                hold->release();
                mark->end();
                if (weak)
                    finishTrash(results, missing, selection, anchor, shown, *weak, *prompts);
            });
        });
}

void takeOutTrashed(
    const QHash<QUuid, QString>& trashURLs, UndoableAction::MoveToTrash& step, ImageLibrary& library)
{
    if (step.items.isEmpty() && step.catalogOnly.isEmpty()) {
        step.selection = library.selectedIDs.get();
        step.anchor = library.anchorID.get();
    }
    QList<qsizetype> earlier;
    for (const TrashedItem& item : std::as_const(step.items))
        earlier << item.index;
    std::sort(earlier.begin(), earlier.end());
    const QList<QUuid> shown = shownIDs(library);
    const ImageLibrary::Items& items = library.assets.get();
    QList<TrashedItem> taken;
    QSet<QString> urls;
    ImageLibrary::IDSet removed;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto trashURL = trashURLs.constFind(items[i].id());
        if (trashURL == trashURLs.constEnd() || removed.contains(items[i].id()))
            continue;
        taken.append({ items[i], indexBefore(i, earlier), *trashURL });
        urls.insert(items[i].path());
        removed.insert(items[i].id());
    }
    if (taken.isEmpty())
        return;
    LibraryRemoval::remove(library, urls);
    moveSelectionOn(library, removed, shown);
    step.items += taken;
    library.setUndo(UndoableAction { step });
}

} // namespace vt::TrashAction
