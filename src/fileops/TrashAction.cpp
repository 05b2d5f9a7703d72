#include "fileops/TrashAction.h"

#include "fileops/FileOpsWords.h"
#include "fileops/TrashWork.h"
#include "filestate/DriveStatus.h"
#include "filestate/OwnFileChanges.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"
#include "platform/FreedesktopTrash.h"
#include "platform/MainDelivery.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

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
        LibraryRemoval::selectAfterRemoving(library, removed, shownBefore,
            double(QDateTime::currentMSecsSinceEpoch()) / 1000.0, QStringLiteral("moveToTrash"));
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
    TrashWork::setRunning(true);
    QPointer<ImageLibrary> weak(&library);
    if (!unreachable.isEmpty()) {
        MainDelivery::post([weak, urls, unreachable, prompts] {
            TrashWork::setRunning(false);
            if (weak)
                confirmAndTrash(urls, unreachable, *weak, prompts);
        });
        return;
    }
    // A file deleted since the last check is found here, before anything moves.
    QThreadPool::globalInstance()->start([weak, urls, prompts] {
        QStringList gone;
        for (const QString& url : urls) {
            if (!QFileInfo::exists(url) && !QFileInfo(url).isSymLink())
                gone << url;
        }
        MainDelivery::post([weak, urls, gone, prompts] {
            TrashWork::setRunning(false);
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
    TrashWork::setRunning(true);
    OwnFileChanges::shared().note(present);
    // A check meanwhile takes no file in the Trash for a change made outside.
    const std::shared_ptr<OwnFileOperations::Mark> mark
        = library.ownFileOperations.begin(LibraryRemoval::idsOfPaths(library, present + missing));
    QPointer<ImageLibrary> weak(&library);
    QThreadPool::globalInstance()->start([weak, present, missing, selection, anchor, shown, prompts, mark] {
        QList<Result> results;
        for (const QString& url : present) {
            const FreedesktopTrash::Trashed trashed = FreedesktopTrash::put(url);
            results.append({ url, trashed.trashedPath });
        }
        MainDelivery::post([weak, results, missing, selection, anchor, shown, prompts, mark] {
            TrashWork::setRunning(false);
            mark->end();
            if (weak)
                finishTrash(results, missing, selection, anchor, shown, *weak, *prompts);
        });
    });
}

} // namespace vt::TrashAction
