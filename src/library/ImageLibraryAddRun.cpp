#include "library/ImageLibrary.h"

#include "adding/ScanStream.h"
#include "adding/SkipCollector.h"
#include "library/FoundCounter.h"
#include "metadata/AddingPrefs.h"
#include "platform/MainDelivery.h"

#include <QPointer>
#include <QThreadPool>

#include <stop_token>

namespace vt {

// One add or load run: everything it keeps from one step to the next. Every
// step runs on the main thread; the run ends once, by whatever path.
struct ImageLibrary::AddRun {
    bool isLoad = false;
    AddRequest request;
    MediaFormats::Extensions allowed;
    UnfinishedAdd record;
    std::stop_source stop;
    std::shared_ptr<AddRun> previous;
    bool ended = false;
    QList<std::function<void()>> onEnd;

    AddPrep prep;
    std::shared_ptr<SkipCollector> skips;
    AddRunState state;
    IDSet before;
    Items pending;
    bool appendedOnce = false;
    double lastAppend = 0;
    AppendCounts totals;
    qsizetype folder = 0;
    std::shared_ptr<ScanStream> stream;
    QList<FolderScan::Batch> batches;
    // Waiting for a hand-over: batches wait in the stream meanwhile.
    bool handingOver = false;

    bool cancelled() const { return stop.stop_requested(); }
};

namespace {

// A batch gathered after the first is handed over at this size or this age.
constexpr qsizetype kGatherItems = 2000;
constexpr double kGatherSeconds = 1.0;

QList<QUuid> idsOf(const ImageLibrary::Items& items)
{
    QList<QUuid> ids;
    ids.reserve(items.size());
    for (const ImageAsset& item : items)
        ids.append(item.id());
    return ids;
}

} // namespace

void ImageLibrary::add(const AddRequest& request)
{
    auto run = std::make_shared<AddRun>();
    run->request = request;
    run->allowed = AddingPrefs::addableExtensions();
    hasChosenFolder = true;
    if (!folderName.get())
        folderName.set(request.title);
    if (request.at) {
        if (sortField.get())
            sortField.set(std::nullopt);
        sortAscending.set(true);
    }
    run->previous = m_scanTask;
    const bool wasScanning = isScanning.get();
    isScanning.set(true);
    startFoundCount(0, !wasScanning);
    run->record = addRunStarted(request.folders, request.looseFiles);
    startRun(run);
}

void ImageLibrary::finishAdding(const QStringList& folders, const QStringList& files)
{
    const PlistDate started
        = unfinishedAdd.get() ? unfinishedAdd.get()->started : PlistDate::fromDateTime(clock.now());
    // The roots that were done stay; the others come back with this run.
    std::optional<UnfinishedAdd> kept = unfinishedAdd.get();
    if (kept) {
        kept->sources.removeIf([](const UnfinishedAdd::Source& source) { return !source.done.value_or(false); });
        if (kept->sources.isEmpty())
            kept.reset();
    }
    unfinishedAdd.set(std::move(kept));
    AddRequest request;
    request.folders = folders;
    request.looseFiles = files;
    request.finishing = true;
    add(request);
    if (std::optional<UnfinishedAdd> record = unfinishedAdd.get()) {
        record->started = started;
        setRecord(std::move(record));
    }
}

void ImageLibrary::addSorted(const QStringList& paths, const AddRequest& request, const DropTitle& title)
{
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, paths, request, title] {
        const MediaFormats::DropSplit split = MediaFormats::sortDrop(paths);
        MainDelivery::post([self, split, request, title] {
            if (!self || (split.folders.isEmpty() && split.files.isEmpty()))
                return;
            AddRequest sorted = request;
            sorted.folders = split.folders;
            sorted.looseFiles = split.files;
            if (title)
                sorted.title = title(split.folders, split.files);
            self->add(sorted);
        });
    });
}

void ImageLibrary::addDropped(const QStringList& paths, std::optional<qsizetype> at, DropTitle title)
{
    AddRequest request;
    request.at = at;
    addSorted(paths, request, title);
}

void ImageLibrary::load(const QStringList& folders, const QStringList& looseFiles, const std::optional<QString>& title)
{
    if (m_scanTask)
        m_scanTask->stop.request_stop();
    stopDetails();
    stopSharpening(QStringLiteral("closing — goes on when the catalog next opens"));
    stoppedIDs.clear();
    transientStatus.set(std::nullopt);
    undoAction.set(std::nullopt);
    redoAction.set(std::nullopt);
    redoInverseAction.reset();
    assets.set({});
    selectedIDs.set({});
    anchorID.set(std::nullopt);
    sortField.set(std::nullopt);
    sortAscending.set(true);
    lastSortField.set(std::nullopt);
    lastSortAscending.set(true);
    folderName.set(title);
    hasChosenFolder = true;
    isScanning.set(true);
    startFoundCount(0, true);
    auto run = std::make_shared<AddRun>();
    run->isLoad = true;
    run->request.folders = folders;
    run->request.looseFiles = looseFiles;
    run->request.title = title;
    run->allowed = AddingPrefs::addableExtensions();
    setAccessRoots({});
    for (const auto& task : std::as_const(m_addTasks))
        task->stop.request_stop();
    m_addTasks.clear();
    unfinishedAdd.set(std::nullopt);
    run->record = addRunStarted(folders, looseFiles);
    startRun(run);
}

void ImageLibrary::startRun(const std::shared_ptr<AddRun>& run)
{
    ++m_scanRunning;
    m_scanTask = run;
    m_addTasks.append(run);
    QPointer<ImageLibrary> self(this);
    auto begin = [self, run] {
        if (self)
            self->runBegin(run);
    };
    // An add waits for the run before it; a load has cancelled it.
    if (!run->isLoad && run->previous && !run->previous->ended)
        run->previous->onEnd.append(begin);
    else
        MainDelivery::post(this, begin);
    run->previous.reset();
}

void ImageLibrary::runBegin(const std::shared_ptr<AddRun>& run)
{
    if (run->cancelled())
        return runEnd(run);
    isScanning.set(true);
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, run] {
        AddPrep prep = prepareAdd(run->request.folders, run->request.looseFiles, run->allowed);
        MainDelivery::post([self, run, prep = std::move(prep)]() mutable {
            if (!self) {
                run->ended = true;
                return;
            }
            run->prep = std::move(prep);
            self->runPrepared(run);
        });
    });
}

void ImageLibrary::runPrepared(const std::shared_ptr<AddRun>& run)
{
    if (run->cancelled())
        return runEnd(run);
    run->skips = std::make_shared<SkipCollector>(run->prep.cannotBeAdded, run->prep.leftOut);
    addFoundCounter->add(run->isLoad ? run->prep.looseAssets.size() : run->prep.add.size());
    addAccessRoots(run->request.folders, run->prep);
    if (!run->isLoad) {
        run->state = addRunState(run->request.at);
        const QList<QUuid> ids = idsOf(assets.get());
        run->before = IDSet(ids.cbegin(), ids.cend());
    }
    if (run->isLoad && run->prep.looseAssets.isEmpty()) {
        run->lastAppend = clock.uptime();
        return runNextFolder(run);
    }
    QPointer<ImageLibrary> self(this);
    waitWhileAddPaused([self, run] {
        if (self)
            self->runAppendLoose(run);
    });
}

void ImageLibrary::runAppendLoose(const std::shared_ptr<AddRun>& run)
{
    if (run->cancelled())
        return runEnd(run);
    if (run->isLoad)
        assets.set(assets.get() + run->prep.looseAssets);
    else
        run->totals = appendNew(run->prep.looseAssets, run->state);
    run->lastAppend = clock.uptime();
    run->appendedOnce = false;
    runNextFolder(run);
}

void ImageLibrary::runNextFolder(const std::shared_ptr<AddRun>& run)
{
    if (run->cancelled())
        return runEnd(run);
    if (run->folder >= run->request.folders.size())
        return runIdentify(run);
    std::weak_ptr<AddRun> weak = run;
    QPointer<ImageLibrary> self(this);
    run->stream = makeScanStream(run->request.folders[run->folder], run->allowed, run->skips, addFoundCounter,
        this, [self, weak] {
            const std::shared_ptr<AddRun> live = weak.lock();
            if (self && live && !live->ended)
                self->runDrain(live);
        });
}

void ImageLibrary::runDrain(const std::shared_ptr<AddRun>& run)
{
    if (run->handingOver || run->ended)
        return;
    while (true) {
        if (run->cancelled()) {
            if (run->stream)
                run->stream->cancel();
            return runEnd(run);
        }
        if (run->batches.isEmpty()) {
            if (!run->stream)
                return;
            // Finished first: once it has, every batch is in the buffer.
            const bool finished = run->stream->isFinished();
            run->batches = run->stream->take();
            if (run->batches.isEmpty()) {
                if (!finished)
                    return;
                run->stream.reset();
                ++run->folder;
                return runNextFolder(run);
            }
        }
        run->pending += run->batches.takeFirst();
        if (run->pending.isEmpty())
            continue;
        const bool handOver = !run->appendedOnce || run->pending.size() >= kGatherItems
            || clock.uptime() - run->lastAppend >= kGatherSeconds;
        if (!handOver)
            continue;
        run->handingOver = true;
        QPointer<ImageLibrary> self(this);
        return runHandOver(run, [self, run] {
            run->handingOver = false;
            run->appendedOnce = true;
            if (self)
                self->runDrain(run);
        });
    }
}

void ImageLibrary::runHandOver(const std::shared_ptr<AddRun>& run, std::function<void()> then)
{
    QPointer<ImageLibrary> self(this);
    waitWhileAddPaused([self, run, then = std::move(then)] {
        if (!self)
            return;
        if (run->cancelled()) {
            run->handingOver = false;
            return self->runEnd(run);
        }
        const Items pending = std::exchange(run->pending, {});
        if (run->isLoad) {
            self->assets.set(self->assets.get() + pending);
        } else {
            const AppendCounts counts = self->appendNew(pending, run->state);
            run->totals.added += counts.added;
            run->totals.duplicates += counts.duplicates;
            run->totals.relocated += counts.relocated;
        }
        run->lastAppend = self->clock.uptime();
        // The batch's pictures are made at once (local drives only).
        IDSet appended;
        for (const ImageAsset& item : pending)
            if (self->findItem(item.id()))
                appended.insert(item.id());
        self->warmNewlyAdded(appended);
        then();
    });
}

void ImageLibrary::runIdentify(const std::shared_ptr<AddRun>& run)
{
    if (run->cancelled())
        return runEnd(run);
    QPointer<ImageLibrary> self(this);
    identifyNoExtension(run->skips, run->allowed, run->stop.get_token(), [self, run](std::optional<Items> found) {
        if (!self)
            return;
        if (!found)
            return self->runEnd(run);
        run->pending += *found;
        if (run->pending.isEmpty())
            return self->runFinish(run);
        self->runHandOver(run, [self, run] {
            if (self)
                self->runFinish(run);
        });
    });
}

void ImageLibrary::runFinish(const std::shared_ptr<AddRun>& run)
{
    if (run->cancelled())
        return runEnd(run);
    isScanning.set(false);
    if (run->isLoad) {
        if (!assets->isEmpty())
            setUndo(UndoableAction { UndoableAction::AddItems { idsOf(assets.get()), {} } });
        return runReport(run, 0);
    }
    // Carried edits that found no item in this add go.
    pendingCarriedEdits.clear();
    IDSet added;
    for (const ImageAsset& item : assets.get())
        if (!run->before.contains(item.id()))
            added.insert(item.id());
    revealNewlyAddedUnderFilter(added);
    QPointer<ImageLibrary> self(this);
    rereadUnreadableSidecars([self, run](int nowRead) {
        if (self)
            self->runReport(run, nowRead);
    });
}

void ImageLibrary::runReport(const std::shared_ptr<AddRun>& run, int sidecarsNowRead)
{
    AddOutcome outcome;
    QSet<QString> inCatalog;
    QList<QUuid> added;
    for (const ImageAsset& item : assets.get()) {
        inCatalog.insert(item.path());
        if (run->isLoad || !run->before.contains(item.id())) {
            added.append(item.id());
            if (const ExtendedMetadata* extended = item.extendedMetadata()) {
                outcome.unreadableSidecars += extended->sidecarUnreadable() ? 1 : 0;
                outcome.damagedSidecars += extended->sidecarDamaged() ? 1 : 0;
            }
        }
    }
    if (run->isLoad) {
        outcome.added = int(assets->size());
    } else {
        outcome.added = run->totals.added;
        outcome.duplicates = run->totals.duplicates;
        outcome.relocated = run->totals.relocated;
        outcome.finishing = run->request.finishing;
    }
    outcome.sidecarsNowRead = sidecarsNowRead;
    outcome.leftOut = run->skips->left();
    outcome.refusedFolders = run->skips->refusedFolders();
    outcome.cutOffFolders = run->skips->cutOff();
    const QStringList notTaken = run->skips->urls();
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, run, notTaken, inCatalog, outcome, added]() mutable {
        outcome.skipped = MediaFormats::skipped(notTaken, inCatalog);
        MainDelivery::post([self, run, outcome, added] {
            if (!self)
                return;
            self->reportAddResult(outcome);
            if (!run->isLoad) {
                if (run->request.registersUndo && !added.isEmpty())
                    self->setUndo(UndoableAction { UndoableAction::AddItems { added, {} } });
                if (run->request.selectWhenDone) {
                    const IDSet chosen = self->ids(run->prep.add);
                    if (!chosen.isEmpty())
                        self->selectRevealing(chosen);
                }
            }
            self->addRunFinished(run->record);
            // The ready alert is decided when these items are first sharpened.
            for (const QUuid& id : std::as_const(added))
                self->addedAwaitingSharpenAlert.insert(id);
            self->warmAllThumbnails();
            self->readPendingDetails();
            self->runEnd(run);
        });
    });
}

void ImageLibrary::runEnd(const std::shared_ptr<AddRun>& run)
{
    if (run->ended)
        return;
    run->ended = true;
    run->stream.reset();
    --m_scanRunning;
    m_addTasks.removeAll(run);
    if (m_scanTask == run)
        m_scanTask.reset();
    // The next run begins on a later turn, never inside this one's step.
    for (std::function<void()>& next : std::exchange(run->onEnd, {}))
        MainDelivery::post(this, std::move(next));
}

void ImageLibrary::stopAdding()
{
    auto resumeBusyWork = [this] {
        for (const QList<std::shared_ptr<FileWorkRun>>* runs : { &embedRuns, &rebuildRuns })
            for (const auto& run : *runs) {
                std::lock_guard guard(run->lock);
                run->paused = false;
            }
        holdAdd(false);
    };
    if (!isScanning.get()) {
        resumeBusyWork();
        return;
    }
    QList<std::shared_ptr<AddRun>> runs = m_addTasks;
    if (m_scanTask && !runs.contains(m_scanTask))
        runs.append(m_scanTask);
    m_addTasks.clear();
    for (const std::shared_ptr<AddRun>& run : runs) {
        run->stop.request_stop();
        if (run->stream)
            run->stream->cancel();
    }
    isScanning.set(false);
    // A held add wakes and sees that it was stopped.
    resumeBusyWork();
    // A run waiting on a walk ends at once rather than when the walk does.
    QPointer<ImageLibrary> self(this);
    for (const std::shared_ptr<AddRun>& run : runs)
        if (run->stream && !run->handingOver)
            MainDelivery::post(this, [self, run] {
                if (self)
                    self->runDrain(run);
            });
    if (std::optional<UnfinishedAdd> record = unfinishedAdd.get()) {
        record->added = addedSoFar(*record);
        setRecord(std::move(record));
    }
}

} // namespace vt
