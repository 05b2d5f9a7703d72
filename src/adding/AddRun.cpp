/*
 * Takes a catalog's adds and loads through a chain of short main-thread steps, with the slow file
 * work sent to the pool and its result posted back. A run prepares its paths, appends the loose
 * files, walks its folders one at a time, looks at the files without an extension, then reports
 * and ends. Its state lives in a shared Run carried by the callbacks, whose QPointer tells them
 * whether the AddRun is still there. The steps up to runFinish look for a stop request before they
 * work, so a stopped run leaves at its next step through runEnd, which also starts an add queued
 * behind it.
 */
#include "adding/AddRun.h"

#include "adding/AddPrep.h"
#include "adding/ScanStream.h"
#include "adding/SkipCollector.h"
#include "library/FoundCounter.h"
#include "library/ItemOrder.h"
#include "library/LibraryRemoval.h"
#include "library/LibraryRoots.h"
#include "metadata/AddingPrefs.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/WorkPool.h"

#include <QPointer>

#include <stop_token>

namespace vt {

// One add or load run: everything it keeps from one step to the next. Every
// step runs on the main thread; the run ends once, by whatever path.
struct AddRun::Run {
    bool isLoad = false;
    ImageLibrary::AddRequest request;
    // Asked for once when the run is made, so the preparation, the walks and the search for files
    // without an extension all work from the same set.
    MediaFormats::Extensions allowed;
    UnfinishedAdd record;
    std::stop_source stop;
    // Set for an add only, and let go in startRun once the queueing is settled, so that ended runs
    // are not kept alive by later ones.
    std::shared_ptr<Run> previous;
    bool ended = false;
    // Holds the start of an add that waits for this run; runEnd posts what is here, however the
    // run ended.
    QList<std::function<void()>> onEnd;

    AddPrep prep;
    std::shared_ptr<SkipCollector> skips;
    BatchMerge::State state;
    // The ids in the catalog just before an add's first append; an item whose id is not here
    // counts as added by this run. Stays empty for a load.
    ImageLibrary::IDSet before;
    // Items found but not yet in the library. They may outlive the folder they came from: a
    // remainder too small to hand over goes along with the next folder's items, or at the latest
    // with those of runIdentify.
    ImageLibrary::Items pending;
    bool appendedOnce = false;
    double lastAppend = 0;
    BatchMerge::Counts totals;
    // Index into request.folders of the folder being walked; the walk is over when it reaches the
    // list's size.
    qsizetype folder = 0;
    // The walk of the current folder; null before the first walk and after the last one.
    std::shared_ptr<ScanStream> stream;
    QList<FolderScan::Batch> batches;
    // Waiting for a hand-over: batches wait in the stream meanwhile.
    bool handingOver = false;

    bool cancelled() const { return stop.stop_requested(); }
};

namespace {

// A batch gathered after the first is handed over at this size or this age.
constexpr qsizetype kGatherItems = 2000;
// Looked at only when a batch comes in, as no timer runs: a small remainder waits for the next
// batch or for the end of the walk, even past this age.
constexpr double kGatherSeconds = 1.0;

} // namespace

AddRun::AddRun(ImageLibrary& library)
    : m_library(library)
    , m_found(library)
    , m_noExtension(library)
    , m_records(library)
    , m_merge(library)
    , m_filesNotAdded(library)
    , m_report(library, m_filesNotAdded)
    , m_stop(library, *this)
{
}

AddRun::~AddRun() = default;

void AddRun::add(const ImageLibrary::AddRequest& request)
{
    auto run = std::make_shared<Run>();
    run->request = request;
    run->allowed = AddingPrefs::addableExtensions();
    m_library.hasChosenFolder = true;
    if (!m_library.folderName.get())
        m_library.folderName.set(request.title);
    if (request.at) {
        if (m_library.sortField.get())
            m_library.sortField.set(std::nullopt);
        m_library.sortAscending.set(true);
    }
    // Taken before startRun puts the new run in m_scanTask; otherwise the add would have no
    // earlier run to wait for.
    run->previous = m_scanTask;
    // Read before the flag is raised, so that FoundCount learns whether this add joins a search
    // already under way.
    const bool wasScanning = m_library.isScanning.get();
    m_library.isScanning.set(true);
    m_found.start(0, !wasScanning);
    run->record = m_records.addRunStarted(request.folders, request.looseFiles);
    startRun(run);
}

void AddRun::finishAdding(const QStringList& folders, const QStringList& files)
{
    // The start time is saved first because add() below writes a new record, which would otherwise
    // date the unfinished add from now.
    const PlistDate started = m_library.unfinishedAdd.get() ? m_library.unfinishedAdd.get()->started
                                                            : PlistDate::fromDateTime(m_library.clock.now());
    // The roots that were done stay; the others come back with this run.
    std::optional<UnfinishedAdd> kept = m_library.unfinishedAdd.get();
    // Only sources marked done are kept, and a missing mark counts as not done. With A done, B not
    // done and C unmarked, A stays, while B and C are in the record again only if the caller
    // passes them. A record left with no sources is dropped whole.
    if (kept) {
        kept->sources.removeIf(
            [](const UnfinishedAdd::Source& source) { return !source.done.value_or(false); });
        if (kept->sources.isEmpty())
            kept.reset();
    }
    m_library.unfinishedAdd.set(std::move(kept));
    ImageLibrary::AddRequest request;
    request.folders = folders;
    request.looseFiles = files;
    request.finishing = true;
    add(request);
    // The new record is in place by now, since add() writes it before it returns and only the
    // run's steps come later.
    if (std::optional<UnfinishedAdd> record = m_library.unfinishedAdd.get()) {
        record->started = started;
        m_records.setRecord(std::move(record));
    }
}

void AddRun::addSorted(
    const QStringList& paths, const ImageLibrary::AddRequest& request, const ImageLibrary::DropTitle& title)
{
    QPointer<AddRun> self(this);
    WorkPool::start([self, paths, request, title] {
        // Sorting the paths into folders and files runs on the pool; the library and this object
        // are touched only after the post back to the main thread.
        const MediaFormats::DropSplit split = MediaFormats::sortDrop(paths);
        MainDelivery::post([self, split, request, title] {
            // A drop that yields neither folders nor files starts no run, so it leaves the sort
            // order and the scanning flag as they were.
            if (!self || (split.folders.isEmpty() && split.files.isEmpty()))
                return;
            ImageLibrary::AddRequest sorted = request;
            sorted.folders = split.folders;
            sorted.looseFiles = split.files;
            // The title can be worked out only now, as it depends on how the paths were sorted;
            // without a title function the request keeps its own.
            if (title)
                sorted.title = title(split.folders, split.files);
            self->add(sorted);
        });
    });
}

void AddRun::addDropped(const QStringList& paths, std::optional<qsizetype> at, ImageLibrary::DropTitle title)
{
    ImageLibrary::AddRequest request;
    request.at = at;
    addSorted(paths, request, title);
}

void AddRun::load(
    const QStringList& folders, const QStringList& looseFiles, const std::optional<QString>& title)
{
    ImageLibrary& library = m_library;
    // Stop requests go out before the library is emptied, so an older run that wakes later sees
    // its stop and ends instead of appending to the new list.
    if (m_scanTask)
        m_scanTask->stop.request_stop();
    library.stopDetails();
    library.stopSharpening(QStringLiteral("closing — goes on when the catalog next opens"));
    library.stoppedIDs.clear();
    library.transientStatus.set(std::nullopt);
    // Undo and redo steps, the selection and the anchor refer to items of the list being replaced,
    // so they are cleared along with it.
    library.undoAction.set(std::nullopt);
    library.redoAction.set(std::nullopt);
    library.redoInverseAction.reset();
    library.assets.set({});
    library.selectedIDs.set({});
    library.anchorID.set(std::nullopt);
    library.sortField.set(std::nullopt);
    library.sortAscending.set(true);
    library.lastSortField.set(std::nullopt);
    library.lastSortAscending.set(true);
    library.folderName.set(title);
    library.hasChosenFolder = true;
    library.isScanning.set(true);
    m_found.start(0, true);
    auto run = std::make_shared<Run>();
    run->isLoad = true;
    run->request.folders = folders;
    run->request.looseFiles = looseFiles;
    run->request.title = title;
    run->allowed = AddingPrefs::addableExtensions();
    // The old roots go here; runPrepared adds those of the new folders and files once their marks
    // are made.
    library.setAccessRoots({});
    for (const auto& task : std::as_const(m_addTasks))
        task->stop.request_stop();
    // Stopped runs are forgotten here but still pass through runEnd, which is what brings
    // m_scanRunning back down.
    m_addTasks.clear();
    // Cleared before addRunStarted so that the load's record starts afresh, unlike finishAdding,
    // which keeps the finished sources.
    library.unfinishedAdd.set(std::nullopt);
    run->record = m_records.addRunStarted(folders, looseFiles);
    startRun(run);
}

void AddRun::startRun(const std::shared_ptr<Run>& run)
{
    // Counts from the queueing on, so an add still waiting for its turn already shows in
    // scanRunning(); runEnd takes it back exactly once.
    ++m_scanRunning;
    m_scanTask = run;
    m_addTasks.append(run);
    QPointer<AddRun> self(this);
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

void AddRun::runBegin(const std::shared_ptr<Run>& run)
{
    if (run->cancelled())
        return runEnd(run);
    // Raised again because the run before this one lowered it in its runFinish while this add was
    // still queued.
    m_library.isScanning.set(true);
    QPointer<AddRun> self(this);
    WorkPool::start([self, run] {
        AddPrep prep = AddPrep::prepare(run->request.folders, run->request.looseFiles, run->allowed);
        MainDelivery::post([self, run, prep = std::move(prep)]() mutable {
            if (!self) {
                // With the AddRun gone no later step can follow, so the run is only marked as
                // ended and runEnd is not called.
                run->ended = true;
                return;
            }
            run->prep = std::move(prep);
            self->runPrepared(run);
        });
    });
}

void AddRun::runPrepared(const std::shared_ptr<Run>& run)
{
    if (run->cancelled())
        return runEnd(run);
    run->skips = std::make_shared<SkipCollector>(run->prep.cannotBeAdded, run->prep.leftOut);
    // A load counts the loose items it will append, an add the loose files it was asked to take;
    // the walks add their own finds to the same counter.
    m_library.addFoundCounter->add(run->isLoad ? run->prep.looseAssets.size() : run->prep.add.size());
    addAccessRoots(run->request.folders, run->prep);
    if (!run->isLoad) {
        run->state = m_merge.runState(run->request.at);
        // The snapshot is taken here and not in add(), because a queued add must not count the
        // items of the run before it. With 100 items at the time of the request and 50 more from
        // the earlier run, it holds 150 ids.
        const QList<QUuid> ids = ItemOrder::idsOf(m_library.assets.get());
        run->before = ImageLibrary::IDSet(ids.cbegin(), ids.cend());
    }
    // A load without loose files has nothing to append and goes straight to the walk; an add
    // passes through the merge even with an empty list.
    if (run->isLoad && run->prep.looseAssets.isEmpty()) {
        run->lastAppend = m_library.clock.uptime();
        return runNextFolder(run);
    }
    QPointer<AddRun> self(this);
    // The add may be held for a long time here, so the step it leads to checks again for a stop.
    m_hold.waitWhilePaused([self, run] {
        if (self)
            self->runAppendLoose(run);
    });
}

void AddRun::runAppendLoose(const std::shared_ptr<Run>& run)
{
    if (run->cancelled())
        return runEnd(run);
    if (run->isLoad)
        m_library.assets.set(m_library.assets.get() + run->prep.looseAssets);
    else
        run->totals = m_merge.append(run->prep.looseAssets, run->state);
    run->lastAppend = m_library.clock.uptime();
    // Loose files do not count as the first append: the first folder batch with items is still
    // handed over at once, whatever its size.
    run->appendedOnce = false;
    runNextFolder(run);
}

void AddRun::runNextFolder(const std::shared_ptr<Run>& run)
{
    if (run->cancelled())
        return runEnd(run);
    // Folders are walked strictly one after the other. The files without an extension come last
    // because the walks are still filling the skip collector until then.
    if (run->folder >= run->request.folders.size())
        return runIdentify(run);
    // The run owns the stream and the stream keeps this callback, so a strong pointer here would
    // make a cycle and neither would be freed.
    std::weak_ptr<Run> weak = run;
    QPointer<AddRun> self(this);
    run->stream = ScanStream::start(
        run->request.folders[run->folder], run->allowed, run->skips, m_library.addFoundCounter, this,
        [self, weak] {
            const std::shared_ptr<Run> live = weak.lock();
            if (self && live && !live->ended)
                self->runDrain(live);
        },
        listing);
}

void AddRun::runDrain(const std::shared_ptr<Run>& run)
{
    // While a hand-over waits, further news from the stream is ignored; its completion calls back
    // in here and picks up whatever has gathered.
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
                // Nothing to take yet, but the walk goes on: the stream's next callback resumes
                // the loop.
                if (!finished)
                    return;
                // The folder is used up. Pending items are left as they are and travel on to the
                // next folder.
                run->stream.reset();
                ++run->folder;
                return runNextFolder(run);
            }
        }
        run->pending += run->batches.takeFirst();
        if (run->pending.isEmpty())
            continue;
        // The first batch goes over at once so that something shows early; later ones gather.
        // After a first batch of 30, batches of 500 add up to 500, 1000, 1500 and 2000, and the
        // fourth triggers the hand-over, or an earlier one if a second has passed since the last
        // append.
        const bool handOver = !run->appendedOnce || run->pending.size() >= kGatherItems
            || m_library.clock.uptime() - run->lastAppend >= kGatherSeconds;
        if (!handOver)
            continue;
        // Set before the call because the hold may run the continuation now or much later; a
        // second drain in between would start another hand-over for the same items.
        run->handingOver = true;
        QPointer<AddRun> self(this);
        return runHandOver(run, [self, run] {
            run->handingOver = false;
            run->appendedOnce = true;
            if (self)
                self->runDrain(run);
        });
    }
}

void AddRun::runHandOver(const std::shared_ptr<Run>& run, std::function<void()> then)
{
    QPointer<AddRun> self(this);
    m_hold.waitWhilePaused([self, run, then = std::move(then)] {
        if (!self)
            return;
        // The stop may have come while the add was held. The flag is cleared and the pending items
        // are dropped without reaching the library.
        if (run->cancelled()) {
            run->handingOver = false;
            return self->runEnd(run);
        }
        ImageLibrary& library = self->m_library;
        // Emptied before the continuation runs, since that may start gathering the next items
        // straight away.
        const ImageLibrary::Items pending = std::exchange(run->pending, {});
        if (run->isLoad) {
            library.assets.set(library.assets.get() + pending);
        } else {
            const BatchMerge::Counts counts = self->m_merge.append(pending, run->state);
            // Added on top of the totals of the loose files and the earlier batches, which one run
            // reports together.
            run->totals.added += counts.added;
            run->totals.duplicates += counts.duplicates;
            run->totals.relocated += counts.relocated;
        }
        run->lastAppend = library.clock.uptime();
        // The batch's pictures are made at once (local drives only).
        ImageLibrary::IDSet appended;
        for (const ImageAsset& item : pending)
            if (library.item(item.id()))
                appended.insert(item.id());
        library.warmNewlyAdded(appended);
        then();
    });
}

void AddRun::runIdentify(const std::shared_ptr<Run>& run)
{
    if (run->cancelled())
        return runEnd(run);
    QPointer<AddRun> self(this);
    m_noExtension.identify(run->skips, run->allowed, run->stop.get_token(),
        [self, run](std::optional<ImageLibrary::Items> found) {
            if (!self)
                return;
            // No value means the search did not complete, so the run ends without a report; an
            // empty list is an ordinary result and goes on.
            if (!found)
                return self->runEnd(run);
            // Joins the remainder that the last walk left below the hand-over limits, so this is
            // the final append of the run.
            run->pending += *found;
            if (run->pending.isEmpty())
                return self->runFinish(run);
            self->runHandOver(run, [self, run] {
                if (self)
                    self->runFinish(run);
            });
        });
}

void AddRun::runFinish(const std::shared_ptr<Run>& run)
{
    if (run->cancelled())
        return runEnd(run);
    ImageLibrary& library = m_library;
    library.isScanning.set(false);
    if (run->isLoad) {
        // A load's undo step covers the whole list and is set here; an add registers its own in
        // runReport, once its result is known.
        if (!library.assets->isEmpty())
            library.setUndo(
                UndoableAction { UndoableAction::AddItems { ItemOrder::idsOf(library.assets.get()), {} } });
        return runReport(run, 0);
    }
    // Carried edits that found no item in this add go.
    library.pendingCarriedEdits.clear();
    ImageLibrary::IDSet added;
    // Told apart by id against the snapshot, so items from the loose files, the folders and the
    // files without an extension are all included.
    for (const ImageAsset& item : library.assets.get())
        if (!run->before.contains(item.id()))
            added.insert(item.id());
    library.revealNewlyAddedUnderFilter(added);
    QPointer<AddRun> self(this);
    library.rereadUnreadableSidecars([self, run](int nowRead) {
        if (self)
            self->runReport(run, nowRead);
    });
}

void AddRun::runReport(const std::shared_ptr<Run>& run, int sidecarsNowRead)
{
    AddReport::Outcome outcome;
    QSet<QString> inCatalog;
    QList<QUuid> added;
    for (const ImageAsset& item : m_library.assets.get()) {
        // Paths are copied here on the main thread so that the pool can compare the files not
        // taken with the catalog without reading the library.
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
        // A load appends without merging, so everything in the list counts as added, and the
        // duplicates and relocated counts stay at zero.
        outcome.added = int(m_library.assets->size());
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
    QPointer<AddRun> self(this);
    WorkPool::start([self, run, notTaken, inCatalog, outcome, added]() mutable {
        outcome.skipped = MediaFormats::skipped(notTaken, inCatalog);
        MainDelivery::post([self, run, outcome, added] {
            if (!self)
                return;
            ImageLibrary& library = self->m_library;
            self->m_report.report(outcome);
            if (!run->isLoad) {
                if (run->request.registersUndo && !added.isEmpty())
                    library.setUndo(UndoableAction { UndoableAction::AddItems { added, {} } });
                // Files already in the catalog at a new place are told once.
                if (outcome.relocated > 0)
                    library.readdNoticeCount.set(outcome.relocated);
                if (run->request.selectWhenDone) {
                    // Looked up by the paths of the loose files instead of the added ids, so items
                    // that came from the folders are not selected.
                    const ImageLibrary::IDSet chosen = LibraryRemoval::idsOfPaths(library, run->prep.add);
                    if (!chosen.isEmpty())
                        library.selectRevealing(chosen);
                }
            }
            // Only a run that got this far marks its record as finished; one that was stopped
            // earlier leaves it unfinished, ready for finishAdding.
            self->m_records.addRunFinished(run->record);
            // The ready alert is decided when these items are first sharpened.
            for (const QUuid& id : std::as_const(added))
                library.addedAwaitingSharpenAlert.insert(id);
            library.warmAllThumbnails();
            library.readPendingDetails();
            self->runEnd(run);
        });
    });
}

void AddRun::runEnd(const std::shared_ptr<Run>& run)
{
    // Several paths can lead here for one run, such as a posted drain after a stop; the second
    // call must not lower m_scanRunning again or start the queued add twice.
    if (run->ended)
        return;
    run->ended = true;
    run->stream.reset();
    --m_scanRunning;
    m_addTasks.removeAll(run);
    // A newer run may already have taken this place, and it must stay there when an older one
    // ends.
    if (m_scanTask == run)
        m_scanTask.reset();
    // The next run begins on a later turn, never inside this one's step.
    for (std::function<void()>& next : std::exchange(run->onEnd, {}))
        MainDelivery::post(this, std::move(next));
}

void AddRun::stopAdding()
{
    // The paused embed and rebuild runs go on, and a held add wakes.
    auto resumeBusyWork = [this] {
        m_library.resumeBusyWork();
        m_hold.hold(false);
    };
    if (!m_library.isScanning.get()) {
        resumeBusyWork();
        return;
    }
    // A copy, because the member list is cleared below while the stopped runs still have to be
    // gone through twice.
    QList<std::shared_ptr<Run>> runs = m_addTasks;
    if (m_scanTask && !runs.contains(m_scanTask))
        runs.append(m_scanTask);
    m_addTasks.clear();
    for (const std::shared_ptr<Run>& run : runs) {
        // The stop must be requested before the hold is released further down: a held step that
        // woke first would see no stop and append its items.
        run->stop.request_stop();
        if (run->stream)
            run->stream->cancel();
    }
    m_library.isScanning.set(false);
    // A held add wakes and sees that it was stopped.
    resumeBusyWork();
    // A run waiting on a walk ends at once rather than when the walk does.
    QPointer<AddRun> self(this);
    // Only runs waiting on a stream need this push. One in a hand-over is woken by the hold, and
    // one in preparation or still queued sees the stop when its next step comes.
    for (const std::shared_ptr<Run>& run : runs)
        if (run->stream && !run->handingOver)
            MainDelivery::post(this, [self, run] {
                if (self)
                    self->runDrain(run);
            });
    if (std::optional<UnfinishedAdd> record = m_library.unfinishedAdd.get()) {
        // Stores how many items the stopped add has brought in so far, so that the record which
        // stays behind shows it.
        record->added = m_library.addedSoFar(*record);
        m_records.setRecord(std::move(record));
    }
}

void AddRun::stopAddingByUser(const QString& from)
{
    m_stop.stopAddingByUser(from);
}

void AddRun::addAccessRoots(const QStringList& folders, const AddPrep& prep)
{
    for (const QStringList* list : { &folders, &prep.add }) {
        for (const QString& path : *list) {
            // Checked against the roots as they stand after each append, so a path covered by a
            // root just added gets none of its own. For that reason the folders come before the
            // loose files.
            if (LibraryRoots::isCovered(m_library, path))
                continue;
            const QString canonical = PathText::canonical(path);
            const auto mark = prep.marks.constFind(canonical);
            // Marks are keyed by canonical path; a path without one gets no root, and the add goes
            // on.
            if (mark == prep.marks.constEnd())
                continue;
            QList<AccessRoot> roots = m_library.accessRoots();
            roots.append({ *mark, canonical });
            m_library.setAccessRoots(std::move(roots));
        }
    }
}

void AddRun::setRecord(std::optional<UnfinishedAdd> record)
{
    m_records.setRecord(std::move(record));
}

void AddRun::addRecordSaved(const QSet<QString>& doneAtSave)
{
    m_records.addRecordSaved(doneAtSave);
}

void AddRun::restoreUnfinishedAdd(std::optional<UnfinishedAdd> chosen)
{
    m_records.restoreUnfinishedAdd(std::move(chosen));
}

void AddRun::relocateUnfinishedSource(const QString& path, const QString& to)
{
    m_records.relocateUnfinishedSource(path, to);
}

void AddRun::dropUnfinishedSource(const QString& path)
{
    m_records.dropUnfinishedSource(path);
}

void AddRun::listFilesNotAdded(std::function<void(ImageLibrary::FilesNotAdded)> done)
{
    m_filesNotAdded.list(std::move(done));
}

} // namespace vt
