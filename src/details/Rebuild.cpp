/*
 * Re-reads items' files on a pool worker and swaps the results into the library's item list on the
 * main thread. rebuildItems sorts out the ids and passes the rest to rebuildInPlace, which marks
 * them as being written, records their labels and pending edits, and starts the worker. The worker
 * fills a locked box; a chain of timers empties it through apply until the reader has finished or
 * is given up on. Then end takes the last batch, lifts the marks, starts adopting stamps and calls
 * back. Stamps are listed on the main thread, read on a worker and stored by a posted call.
 */
#include "details/Rebuild.h"

#include "details/ItemReread.h"
#include "details/RebuildWords.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileCalls.h"
#include "filestate/FileStateCheck.h"
#include "library/EditDrop.h"
#include "library/ImageLibrary.h"
#include "library/LibraryAnnotations.h"
#include "library/StuckCallWatch.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace vt {

namespace {

using Reread = Rebuild::Reread;

// What the reader has read and the main thread has not taken in yet.
struct Box {
    std::mutex lock;
    QList<Reread> done;
    bool finished = false;

    void add(Reread read)
    {
        std::lock_guard guard(lock);
        done.append(std::move(read));
    }
    QList<Reread> take()
    {
        std::lock_guard guard(lock);
        // Leaves an empty list behind, so each reread is handed out once and a later take gives
        // only what came after.
        return std::exchange(done, {});
    }
    void finish()
    {
        std::lock_guard guard(lock);
        // Set after the last add, so a take made once isFinished has answered true misses nothing.
        finished = true;
    }
    bool isFinished()
    {
        std::lock_guard guard(lock);
        return finished;
    }
};

void raiseTo(ImageAsset& asset, qint64 version)
{
    while (asset.contentVersion() < version)
        asset.raiseContentVersion();
}

} // namespace

// One rebuild's state, kept alive by the pending timer's lambda. The worker shares only `run`,
// `box` and the watch's calls, so the other fields belong to the main thread and need no lock.
struct Rebuild::Run {
    std::shared_ptr<FileWorkRun> run;
    std::shared_ptr<Box> box;
    QList<Target> targets;
    bool keepPicture = true;
    // What the items had when the run started: a change since means the user's.
    ImageLibrary::IDMap<MetaFieldSet> pendingAtStart;
    ImageLibrary::IDMap<std::optional<LabelColor>> labelsAtStart;
    Result result;
    ImageLibrary::IDSet rebuiltIDs;
    Done done;
    // The reader's calls on the files, watched at each poll.
    std::unique_ptr<StuckCallWatch> watch;
};

Rebuild::Rebuild(ImageLibrary& library)
    : m_library(library)
{
}

Rebuild::~Rebuild() = default;

Rebuild::Reread Rebuild::readFromFile(
    const Target& target, const std::optional<AssetMetadata>& previous, bool allowCloudDownload)
{
    // Files are never held only in the cloud here: the switch changes nothing.
    Q_UNUSED(allowCloudDownload);
    Reread out { target.id, target.url, std::nullopt, std::nullopt, std::nullopt };
    if (std::optional<ItemReread::Read> read = ItemReread::read(target.url, previous)) {
        out.metadata = std::move(read->metadata);
        out.label = read->label;
        out.identity = read->identity;
    }
    return out;
}

Rebuild::Read Rebuild::reader() const
{
    return seams.read ? seams.read : &Rebuild::readFromFile;
}

void Rebuild::rebuildItems(const QList<QUuid>& ids, Done done)
{
    QList<Target> targets;
    QList<Failure> failures;
    for (const QUuid& id : ids) {
        const ImageAsset* item = m_library.item(id);
        if (!item)
            continue;
        if (const auto refused = m_library.refusal(id))
            failures << Failure { item->path(), refused->code() };
        else if (m_library.writingIDs.contains(id))
            failures << Failure { item->path(), RebuildWords::beingWritten() };
        else
            targets << Target { id, item->path() };
    }
    if (!targets.isEmpty()) {
        rebuildInPlace(targets, true, [failures, done = std::move(done)](Result result) {
            result.failures = failures + result.failures;
            done(std::move(result));
        });
        return;
    }
    // Nothing to read: the beep is for refusals, so ids that are empty or all gone end silently
    // with a zero result.
    if (!failures.isEmpty())
        m_library.beep();
    done(Result { 0, failures });
}

void Rebuild::rebuildInPlace(const QList<Target>& targets, bool keepPicture, Done done)
{
    ImageLibrary::IDSet wanted;
    for (const Target& target : targets) {
        m_library.writingIDs.insert(target.id);
        wanted.insert(target.id);
    }
    auto state = std::make_shared<Run>();
    state->run = std::make_shared<FileWorkRun>(int(targets.size()));
    state->box = std::make_shared<Box>();
    state->targets = targets;
    state->keepPicture = keepPicture;
    state->done = std::move(done);
    state->watch = std::make_unique<StuckCallWatch>(m_library, std::make_shared<FileCalls>());
    m_library.rebuildRuns << state->run;
    m_library.finishedCount.set(std::nullopt);
    refreshProgress();
    m_library.handOverEmbedDisplay();

    // Copied before the reader starts, so that a difference apply finds later arose during the
    // run.
    state->pendingAtStart = m_library.pendingEmbedFields.get();
    for (const ImageAsset& asset : m_library.assets.get()) {
        if (wanted.contains(asset.id()) && !state->labelsAtStart.contains(asset.id()))
            state->labelsAtStart.insert(asset.id(), asset.label());
    }
    QList<std::optional<AssetMetadata>> previous;
    for (const Target& target : targets) {
        const ImageAsset* item = m_library.item(target.id);
        // Kept in step with `targets` by position, so an item that is gone still adds an empty
        // entry; the reader pairs the two lists by index.
        previous << (item ? item->metadata() : std::nullopt);
    }

    // The reader never touches the library: it only fills the box.
    const Read read = reader();
    // Copied here because the worker's lambda does not capture this object and may outlast it.
    const int pauseMilliseconds = seams.pauseMilliseconds;
    WorkPool::start(
        [run = state->run, box = state->box, calls = state->watch->calls(), targets, previous, read,
            pauseMilliseconds] {
            for (qsizetype i = 0; i < targets.size(); ++i) {
                for (;;) {
                    {
                        // A stop counts before a pause, so a paused run can be stopped. The
                        // guard's own braces let the lock go before the sleep; otherwise the main
                        // thread would wait on it for the whole pause.
                        std::lock_guard guard(run->lock);
                        if (!run->paused || run->stop)
                            break;
                    }
                    QThread::msleep(pauseMilliseconds);
                }
                if (run->stopRequested())
                    break;
                {
                    const FileCalls::Call call = calls->begin(targets[i].url);
                    Reread reread = read(targets[i], previous[i], true);
                    // A read the run gave up on is dropped with the box.
                    if (calls->abandoned())
                        break;
                    box->add(std::move(reread));
                }
                std::lock_guard guard(run->lock);
                // Counted after the box has the reread, and also when the file gave nothing; files
                // not reached before a stop, or given up on, are not counted.
                ++run->done;
            }
            // Reached from each break as well as from the loop's end, since polling goes on until
            // the box says it is finished.
            box->finish();
        });
    // Looked at after a batch interval even when the reader is done at once:
    // the run ends after the call that started it, never inside it.
    pollLater(state);
}

// Takes in what was read every batch interval, on the main thread; the main
// thread is never held up waiting for the reader.
void Rebuild::poll(const std::shared_ptr<Run>& state)
{
    // A reread may arrive between the last take and this check; end takes once more, so it is not
    // lost.
    if (state->box->isFinished()) {
        end(state);
        return;
    }
    pollLater(state);
}

void Rebuild::pollLater(const std::shared_ptr<Run>& state)
{
    // Each turn sets the next timer only after its own work, so turns do not overlap. With this
    // object as context the chain dies with it, and `done` is then not called.
    QTimer::singleShot(seams.batchMilliseconds, this, [this, state] {
        apply(state->box->take(), *state);
        refreshProgress();
        // A stop lets the read under way finish, but no longer than a moment:
        // a read stuck in the kernel on a share that stopped answering is
        // abandoned, and what it gives later is dropped with the box.
        if (state->watch->look(state->run->stopRequested())) {
            // The box may not be finished here: end takes what is there, and the stuck worker
            // holds its own share of the box.
            end(state);
            return;
        }
        poll(state);
    });
}

void Rebuild::end(const std::shared_ptr<Run>& state)
{
    int done = 0;
    int total = 0;
    bool stopped = false;
    {
        std::lock_guard guard(state->run->lock);
        done = state->run->done;
        total = state->run->total;
        stopped = state->run->stop;
    }
    // Stopped with 4 of 10 files done, this is 6; a run that was not stopped gives 0.
    lastRebuildLeftOver = stopped ? std::max(0, total - done) : 0;
    apply(state->box->take(), *state);
    state->watch->end();

    if (state->result.rebuilt > 0) {
        ++m_library.cacheRevision;
        m_library.objectWillChange.call();
        m_library.thumbnailsChanged.call();
        m_library.warmAllThumbnails();
        sharpenWhenPicturesMade();
    }
    lastRebuiltIDs = state->rebuiltIDs;

    // This run goes first, so refreshProgress below adds up only the runs still going.
    m_library.rebuildRuns.removeAll(state->run);
    if (m_library.rebuildRuns.isEmpty()) {
        m_library.rebuildProgress.set(std::nullopt);
        if (m_library.embedRuns.isEmpty())
            m_library.finishedCount.set(FinishedCount { done, total, true });
    } else {
        refreshProgress();
    }
    ImageLibrary::IDSet ids;
    for (const Target& target : state->targets) {
        m_library.writingIDs.remove(target.id);
        ids.insert(target.id);
    }
    // When there is a file to stamp, this marks the items as being stamped within the same call,
    // so they go from one mark to the other with no event in between. The stamps themselves are
    // read later, after `done` has been called.
    adoptStamps(ids);
    if (state->done)
        state->done(std::move(state->result));
}

void Rebuild::refreshProgress()
{
    if (m_library.rebuildRuns.isEmpty())
        return;
    // The runs are added up: 3 of 10 and 1 of 5 show as 4 of 15.
    EmbedProgress progress;
    for (const auto& run : m_library.rebuildRuns) {
        std::lock_guard guard(run->lock);
        progress.done += run->done;
        progress.total += run->total;
    }
    if (m_library.rebuildProgress.get() != progress)
        m_library.rebuildProgress.set(progress);
}

// Previews are sharpened once the pictures are made, and only while no other
// picture work, add or details reading is going on.
void Rebuild::sharpenWhenPicturesMade()
{
    QTimer::singleShot(seams.batchMilliseconds, this, [this] {
        if (m_library.thumbnailsLoading) {
            sharpenWhenPicturesMade();
            return;
        }
        if (!m_library.isScanning.get() && !m_library.detailsRunning)
            m_library.sharpenPreviews();
    });
}

void Rebuild::apply(const QList<Reread>& batch, Run& state)
{
    if (batch.isEmpty())
        return;
    ImageLibrary& library = m_library;
    ImageLibrary::Items items = library.assets.get();
    QHash<QUuid, qsizetype> index;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!index.contains(items[i].id()))
            index.insert(items[i].id(), i);
    }
    auto pending = library.pendingEmbedFields.get();
    // The edits of items read anew, taken out of each edit map once at the end.
    EditDrop::Batch readAnew;
    ImageLibrary::IDSet refused = library.locationShownRefusedIDs.get();
    ImageLibrary::IDSet missing = library.missingIDs.get();
    auto notes = library.fileNotes.get();
    ImageLibrary::IDSet stopped = library.stoppedIDs;
    ImageLibrary::IDSet cantShow = library.cantShowIDs.get();
    bool replacedAny = false;

    const auto noteRead = [](const auto& map, const QUuid& id, QList<QUuid>& read) {
        if (map.contains(id))
            read.append(id);
    };
    const auto noteReadInFields
        = [](const auto& perField, const QUuid& id, QHash<MetaField, QList<QUuid>>& read) {
              for (auto field = perField.cbegin(); field != perField.cend(); ++field)
                  if (field->contains(id))
                      read[field.key()].append(id);
          };

    for (const Reread& record : batch) {
        const auto at = index.constFind(record.id);
        // The item was removed while its file was read: the reread is dropped without a failure.
        if (at == index.constEnd())
            continue;
        if (!record.metadata) {
            missing.insert(record.id);
            state.result.failures << Failure { record.url, RebuildWords::couldNotRead() };
            continue;
        }
        const auto pendingNow = pending.constFind(record.id);
        const auto pendingThen = state.pendingAtStart.constFind(record.id);
        // Same means no pending fields at both times, or equal sets at both: one field then and
        // two now is a change, and so is a set that has gone since.
        const bool pendingSame
            = (pendingNow == pending.constEnd() && pendingThen == state.pendingAtStart.constEnd())
            || (pendingNow != pending.constEnd() && pendingThen != state.pendingAtStart.constEnd()
                && *pendingNow == *pendingThen);
        const ImageAsset& old = items[*at];
        // Checked before anything is replaced, so an item with a newer change stays as it is,
        // edits included, and the reread is given up.
        if (!pendingSame || old.label() != state.labelsAtStart.value(record.id)) {
            state.result.failures << Failure { record.url, RebuildWords::changedDuringRebuild() };
            continue;
        }

        const bool holds = LibraryAnnotations::canHoldAnnotations(library, old);
        std::optional<AssetMetadata> metadata = record.metadata;
        ImageAsset::carryGPS(old.metadata(), metadata, !holds);

        // The path's extension decides when there is one. Without it the item's known content type
        // stands in, and failing that what ContentType knows for the path; that type is then used
        // as the extension too.
        const bool hasExtension = !MediaFormats::pathExtension(record.url).isEmpty();
        QString extension;
        std::optional<QString> contentType;
        if (hasExtension) {
            extension = ImageAsset::extensionOf(record.url);
        } else {
            std::optional<QString> code = old.contentType();
            if (!code)
                code = ContentType::known(record.url);
            if (code && !code->isEmpty()) {
                ContentType::remember(record.url, *code);
                extension = *code;
                contentType = code;
            }
        }
        const MediaKind kind
            = hasExtension || !old.contentType() ? MediaKind::of(record.url) : old.mediaKind();
        // Built anew, so what the old item had is lost unless it is set below. The file stamp is
        // not set here; end has it adopted afterwards.
        ImageAsset fresh(
            record.id, record.url, extension, contentType, FileStateCheck::volumesRoot(record.url), kind);
        fresh.setMetadata(std::move(metadata));
        fresh.setIdentity(record.identity);
        fresh.setRelocationDeclined(false);
        // A file that can hold annotations decides the label, even to none; otherwise the
        // catalog's own label is kept.
        fresh.setLabel(holds ? record.label : old.label());
        // An old version of 3 gives at least 4, so the new content never shares a version with the
        // old.
        raiseTo(fresh, old.contentVersion() + 1);
        // A new identity changes where the saved catalog places the item.
        if (old.identity() != record.identity)
            library.followedSinceSave.insert(record.id);

        pending.remove(record.id);
        // The file's values take the place of the edits only where it can hold them; for other
        // files the edits stay.
        if (holds) {
            noteRead(library.editedRatings.get(), record.id, readAnew.ratings);
            noteRead(library.editedCaptions.get(), record.id, readAnew.captions);
            noteRead(library.editedLocationShown.get(), record.id, readAnew.places);
            noteReadInFields(library.editedTextFields.get(), record.id, readAnew.texts);
            noteReadInFields(library.editedListFields.get(), record.id, readAnew.lists);
            if (ImageLibrary::orientationWritableExtensions().contains(old.fileExtension()))
                noteRead(library.editedOrientations.get(), record.id, readAnew.orientations);
        }
        refused.remove(record.id);
        missing.remove(record.id);
        if (const auto note = notes.constFind(record.id);
            note != notes.constEnd() && note->kind == FileNote::Kind::changed)
            notes.remove(record.id);
        library.thumbnailStore.removeCached(record.id);
        m_library.evictThumbnails(record.url, state.keepPicture);
        // Its failed tries at a picture are forgotten: the file is new to us.
        library.thumbnailFailures.remove(record.id);
        cantShow.remove(record.id);
        stopped.remove(record.id);
        // Overwrites what `old` refers to, so whatever is needed from it must be read above.
        items[*at] = fresh;
        replacedAny = true;
        ++state.result.rebuilt;
        state.rebuiltIDs.insert(record.id);
    }

    // New items go in before their edits are taken out; `items` is moved from and cannot be used
    // after this.
    if (replacedAny)
        library.assets.set(std::move(items));
    const auto publish = [](auto& published, auto& value) {
        if (published.get() != value)
            published.set(std::move(value));
    };
    publish(library.pendingEmbedFields, pending);
    EditDrop::apply(library, readAnew);
    publish(library.locationShownRefusedIDs, refused);
    publish(library.missingIDs, missing);
    publish(library.fileNotes, notes);
    library.stoppedIDs = std::move(stopped);
    publish(library.cantShowIDs, cantShow);
}

// --- Known stamps

std::optional<QList<Rebuild::Target>> Rebuild::beginAdoptingStamps(const QSet<QUuid>& ids)
{
    if (ids.isEmpty() || m_library.isClosed)
        return std::nullopt;
    QList<Target> targets;
    for (const ImageAsset& asset : m_library.assets.get()) {
        // A drive that does not answer would hold the reader up.
        if (ids.contains(asset.id()) && !DriveStatus::shared().isKnownUnreachable(asset.path()))
            targets << Target { asset.id(), asset.path() };
    }
    for (const QUuid& id : ids)
        m_library.sameFileVerdicts.remove(id);
    if (targets.isEmpty())
        return std::nullopt;
    // Marked only when pairs are returned, because the finish is what lifts the marks.
    m_library.stampingIDs.unite(ids);
    return targets;
}

void Rebuild::finishAdoptingStamps(const QSet<QUuid>& ids, const QList<Target>& targets)
{
    // The worker only carries this pointer; it is looked at on the main thread, as the object may
    // have gone meanwhile.
    QPointer<Rebuild> self(this);
    WorkPool::start([self, ids, targets] {
        QList<std::pair<Target, std::optional<FileStamp>>> read;
        read.reserve(targets.size());
        for (const Target& target : targets)
            read.append({ target, FileStamp::of(target.url) });
        MainDelivery::post([self, ids, read] {
            if (!self)
                return;
            ImageLibrary& library = self->m_library;
            QHash<QUuid, std::pair<QString, std::optional<FileStamp>>> byID;
            for (const auto& [target, stamp] : read)
                byID.insert(target.id, { target.url, stamp });
            ImageLibrary::Items items = library.assets.get();
            bool changed = false;
            for (ImageAsset& item : items) {
                const auto it = byID.constFind(item.id());
                // An item moved meanwhile keeps its stamp: it is another file's.
                if (it == byID.constEnd() || it->first != item.path() || item.fileStamp() == it->second)
                    continue;
                item.setFileStamp(it->second);
                changed = true;
            }
            if (changed)
                library.assets.set(std::move(items));
            // Lifts the marks of the whole set, not just of the items read. The verdicts go a
            // second time, as one reached during the read may rest on the old stamp.
            for (const QUuid& id : ids) {
                library.sameFileVerdicts.remove(id);
                library.stampingIDs.remove(id);
            }
        });
    });
}

void Rebuild::adoptStamps(const QSet<QUuid>& ids)
{
    const std::optional<QList<Target>> targets = beginAdoptingStamps(ids);
    if (!targets)
        return;
    QPointer<Rebuild> self(this);
    // Reading starts from the event loop, once the call that asked for it has returned.
    QTimer::singleShot(0, this, [self, ids, targets = *targets] {
        if (self)
            self->finishAdoptingStamps(ids, targets);
    });
}

} // namespace vt
