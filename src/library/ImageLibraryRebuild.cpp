/*
 * Reads metadata, label and identity of library items afresh from their files and replaces the
 * records. Items that may not be touched are sorted out first; the rest go to one pool thread,
 * which puts each result in a locked box. The main thread empties the box on a timer, merges each
 * batch into the published state and closes the run once the reader has finished. Items stay in
 * writingIDs until then, so rebuildItems turns down a second rebuild of them. An item whose
 * pending fields or label changed meanwhile keeps its record and counts as failed.
 */
#include "library/ImageLibrary.h"

#include "details/ItemReread.h"
#include "filestate/FileStateCheck.h"
#include "library/RebuildWords.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"

#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace vt {

namespace {

using Reread = ImageLibrary::Reread;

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
        return std::exchange(done, {});
    }
    // Called by the reader after its last add. Whoever sees isFinished return true can therefore
    // take once more and has everything.
    void finish()
    {
        std::lock_guard guard(lock);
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

// Without a successful read only id and url are filled. applyRebuilt takes the empty metadata as a
// file that could not be read, so a reader set in reread.read has to keep to that too.
ImageLibrary::Reread ImageLibrary::readFromFile(
    const RebuildTarget& target, const std::optional<AssetMetadata>& previous, bool allowCloudDownload)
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

// State of one run, kept alive by the timer callbacks that hold it. The reader shares only run and
// box, each with its own lock; everything else belongs to the main thread and is used without one.
struct ImageLibrary::RebuildRun {
    std::shared_ptr<FileWorkRun> run;
    std::shared_ptr<Box> box;
    QList<RebuildTarget> targets;
    bool keepPicture = true;
    // What the items had when the run started: a change since means the user's.
    IDMap<QSet<MetaField>> pendingAtStart;
    IDMap<std::optional<LabelColor>> labelsAtStart;
    RebuildResult result;
    IDSet rebuiltIDs;
    RebuildDone done;
};

// Tells why an item may not be worked on, the first reason found winning: missing, replaced, in
// the trash, then drive offline. An unknown id also gives no refusal, so callers have to look the
// item up themselves, as rebuildItems does.
std::optional<Refusal> ImageLibrary::refusal(const QUuid& id) const
{
    if (!findItem(id))
        return std::nullopt;
    if (missingIDs->contains(id))
        return Refusal { Refusal::Kind::notFound, {} };
    if (changedIDs->contains(id))
        return Refusal { Refusal::Kind::replaced, {} };
    const auto note = fileNotes->constFind(id);
    if (note == fileNotes->constEnd())
        return std::nullopt;
    if (note->kind == FileNote::Kind::inTrash)
        return Refusal { Refusal::Kind::inTrash, {} };
    if (note->kind == FileNote::Kind::offline)
        return Refusal::driveNotConnected(note->driveName);
    return std::nullopt;
}

void ImageLibrary::rebuildItems(const QList<QUuid>& ids, RebuildDone done)
{
    QList<RebuildTarget> targets;
    QList<RebuildFailure> failures;
    for (const QUuid& id : ids) {
        const ImageAsset* item = findItem(id);
        if (!item)
            continue;
        if (const auto refused = refusal(id))
            failures << RebuildFailure { item->path(), refused->code() };
        else if (writingIDs.contains(id))
            failures << RebuildFailure { item->path(), RebuildWords::beingWritten() };
        else
            targets << RebuildTarget { id, item->path() };
    }
    if (!targets.isEmpty()) {
        rebuildInPlace(targets, true, [failures, done = std::move(done)](RebuildResult result) {
            result.failures = failures + result.failures;
            done(std::move(result));
        });
        return;
    }
    // Reached only when nothing can be read. The beep is kept for refused items; a list of unknown
    // ids ends quietly with zero rebuilt.
    if (!failures.isEmpty() && hooks().beep)
        hooks().beep();
    done(RebuildResult { 0, failures });
}

void ImageLibrary::rebuildInPlace(const QList<RebuildTarget>& targets, bool keepPicture, RebuildDone done)
{
    IDSet wanted;
    for (const RebuildTarget& target : targets) {
        writingIDs.insert(target.id);
        wanted.insert(target.id);
    }
    auto state = std::make_shared<RebuildRun>();
    state->run = std::make_shared<FileWorkRun>(int(targets.size()));
    state->box = std::make_shared<Box>();
    state->targets = targets;
    state->keepPicture = keepPicture;
    state->done = std::move(done);
    rebuildRuns << state->run;
    finishedCount.set(std::nullopt);
    refreshRebuildProgress();

    // The state at the start is noted before the reader begins, as applyRebuilt compares against
    // it to notice edits made during the run.
    state->pendingAtStart = pendingEmbedFields.get();
    for (const ImageAsset& asset : assets.get()) {
        if (wanted.contains(asset.id()) && !state->labelsAtStart.contains(asset.id()))
            state->labelsAtStart.insert(asset.id(), asset.label());
    }
    // Runs parallel to targets, index by index, so an item that is not found still needs its empty
    // entry.
    QList<std::optional<AssetMetadata>> previous;
    for (const RebuildTarget& target : targets) {
        const ImageAsset* item = findItem(target.id);
        previous << (item ? item->metadata() : std::nullopt);
    }

    // The reader never touches the library: it only fills the box.
    const auto read = reread.read ? reread.read : &ImageLibrary::readFromFile;
    const int pauseMilliseconds = reread.pauseMilliseconds;
    QThreadPool::globalInstance()->start(
        [run = state->run, box = state->box, targets, previous, read, pauseMilliseconds] {
            for (qsizetype i = 0; i < targets.size(); ++i) {
                // Waits while paused, with the lock released during the sleep so that the flags
                // can be changed. A stop also ends the wait, otherwise a paused run could not be
                // stopped.
                for (;;) {
                    {
                        std::lock_guard guard(run->lock);
                        if (!run->paused || run->stop)
                            break;
                    }
                    QThread::msleep(pauseMilliseconds);
                }
                // Stop is looked at between files only; a file whose reading has begun is still
                // finished and counted.
                if (run->stopRequested())
                    break;
                // The result goes into the box before done is raised, so the count never runs
                // ahead of what has been handed over.
                box->add(read(targets[i], previous[i], true));
                std::lock_guard guard(run->lock);
                ++run->done;
            }
            box->finish();
        });
    // The first poll happens at once. If the reader is already through, endRebuild and the done
    // callback run before this method returns.
    pollRebuild(state);
}

// Takes in what was read every batch interval, on the main thread; the main
// thread is never held up waiting for the reader.
void ImageLibrary::pollRebuild(const std::shared_ptr<RebuildRun>& state)
{
    // Once this is true nothing more is added, and endRebuild takes what is left. Otherwise one
    // new single shot is set per round, so two rounds of the same run never overlap.
    if (state->box->isFinished()) {
        endRebuild(state);
        return;
    }
    QTimer::singleShot(reread.batchMilliseconds, this, [this, state] {
        applyRebuilt(state->box->take(), *state);
        refreshRebuildProgress();
        pollRebuild(state);
    });
}

void ImageLibrary::endRebuild(const std::shared_ptr<RebuildRun>& state)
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
    // A run stopped after 4 of 10 files leaves 6 over; a run that went to its end leaves 0.
    lastRebuildLeftOver = stopped ? std::max(0, total - done) : 0;
    applyRebuilt(state->box->take(), *state);

    if (state->result.rebuilt > 0) {
        ++cacheRevision;
        objectWillChange.call();
        thumbnailsChanged.call();
        warmAllThumbnails();
        sharpenWhenPicturesMade();
    }
    lastRebuiltIDs = state->rebuiltIDs;

    rebuildRuns.removeAll(state->run);
    // The finished count appears only when the last rebuild run ends and no embed run is going on.
    // If other rebuilds are still under way, the progress is summed again without this one.
    if (rebuildRuns.isEmpty()) {
        rebuildProgress.set(std::nullopt);
        if (embedRuns.isEmpty())
            finishedCount.set(FinishedCount { done, total, true });
    } else {
        refreshRebuildProgress();
    }
    // All targets are released here, including those that failed or were never reached after a
    // stop; an id left in writingIDs would be refused by later rebuildItems calls.
    IDSet ids;
    for (const RebuildTarget& target : state->targets) {
        writingIDs.remove(target.id);
        ids.insert(target.id);
    }
    adoptStamps(ids);
    // Called last, when writingIDs and rebuildRuns no longer hold this run, so the callback can
    // start another rebuild of the same items.
    if (state->done)
        state->done(std::move(state->result));
}

// Adds up the runs in progress: 3 of 10 and 5 of 20 show as 8 of 30. Each run is locked for its
// own numbers, since the reader raises done on its thread.
void ImageLibrary::refreshRebuildProgress()
{
    if (rebuildRuns.isEmpty())
        return;
    EmbedProgress progress;
    for (const auto& run : rebuildRuns) {
        std::lock_guard guard(run->lock);
        progress.done += run->done;
        progress.total += run->total;
    }
    if (rebuildProgress.get() != progress)
        rebuildProgress.set(progress);
}

// Previews are sharpened once the pictures are made, and only while no other
// picture work, add or details reading is going on.
void ImageLibrary::sharpenWhenPicturesMade()
{
    QTimer::singleShot(reread.batchMilliseconds, this, [this] {
        // Only loading thumbnails cause another wait. A scan or details reading under way at this
        // point means no sharpening from this call.
        if (thumbnailsLoading) {
            sharpenWhenPicturesMade();
            return;
        }
        if (!isScanning.get() && !detailsRunning)
            sharpenPreviews();
    });
}

void ImageLibrary::applyRebuilt(const QList<Reread>& batch, RebuildRun& state)
{
    if (batch.isEmpty())
        return;
    Items items = assets.get();
    QHash<QUuid, qsizetype> index;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!index.contains(items[i].id()))
            index.insert(items[i].id(), i);
    }
    auto pending = pendingEmbedFields.get();
    auto ratings = editedRatings.get();
    auto orientations = editedOrientations.get();
    auto captions = editedCaptions.get();
    auto texts = editedTextFields.get();
    auto lists = editedListFields.get();
    auto places = editedLocationShown.get();
    IDSet refused = locationShownRefusedIDs.get();
    IDSet missing = missingIDs.get();
    auto notes = fileNotes.get();
    IDSet stopped = stoppedIDs;
    IDSet cantShow = cantShowIDs.get();
    bool replacedAny = false;

    // Removes the id from each field's map and drops fields left empty. erase already returns the
    // next field, so the loop must not step on after it.
    const auto dropFromFields = [](auto& perField, const QUuid& id) {
        for (auto field = perField.begin(); field != perField.end();) {
            field->remove(id);
            field = field->isEmpty() ? perField.erase(field) : std::next(field);
        }
    };

    for (const Reread& record : batch) {
        const auto at = index.constFind(record.id);
        if (at == index.constEnd())
            continue;
        if (!record.metadata) {
            missing.insert(record.id);
            state.result.failures << RebuildFailure { record.url, RebuildWords::couldNotRead() };
            continue;
        }
        const auto pendingNow = pending.constFind(record.id);
        const auto pendingThen = state.pendingAtStart.constFind(record.id);
        // Same means absent both times, or present both times with equal sets. One pending field
        // at the start and two now, or none now, count as a change, and the record is not
        // overwritten.
        const bool pendingSame
            = (pendingNow == pending.constEnd() && pendingThen == state.pendingAtStart.constEnd())
            || (pendingNow != pending.constEnd() && pendingThen != state.pendingAtStart.constEnd()
                && *pendingNow == *pendingThen);
        const ImageAsset& old = items[*at];
        if (!pendingSame || old.label() != state.labelsAtStart.value(record.id)) {
            state.result.failures << RebuildFailure { record.url, RebuildWords::changedDuringRebuild() };
            continue;
        }

        // Decides which side wins for the label and the edited values: the file where it can hold
        // annotations, the library's own values where it cannot.
        const bool holds = canHoldAnnotations(old);
        std::optional<AssetMetadata> metadata = record.metadata;
        ImageAsset::carryGPS(old.metadata(), metadata, !holds);

        const bool hasExtension = !MediaFormats::pathExtension(record.url).isEmpty();
        QString extension;
        std::optional<QString> contentType;
        if (hasExtension) {
            extension = ImageAsset::extensionOf(record.url);
        } else {
            // A file without extension is typed by the content type already recorded, and only
            // without one by asking ContentType. The type then serves as the extension too and is
            // remembered for the path.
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
        ImageAsset fresh(
            record.id, record.url, extension, contentType, FileStateCheck::volumesRoot(record.url), kind);
        fresh.setMetadata(std::move(metadata));
        fresh.setIdentity(record.identity);
        fresh.setRelocationDeclined(false);
        fresh.setLabel(holds ? record.label : old.label());
        // The new object does not carry the old version, so it is raised past it: an item at 3
        // ends at 4 or more.
        raiseTo(fresh, old.contentVersion() + 1);
        // A new identity changes where the saved catalog places the item.
        if (old.identity() != record.identity)
            followedSinceSave.insert(record.id);

        pending.remove(record.id);
        // Edited values are dropped only where the file can hold them, as its own have just been
        // read. For other files the read could not bring them back, so they stay.
        if (holds) {
            ratings.remove(record.id);
            captions.remove(record.id);
            places.remove(record.id);
            dropFromFields(texts, record.id);
            dropFromFields(lists, record.id);
            if (orientationWritableExtensions().contains(old.fileExtension()))
                orientations.remove(record.id);
        }
        refused.remove(record.id);
        missing.remove(record.id);
        // Only a changed note is settled by reading the file; trash and offline notes stay.
        if (const auto note = notes.constFind(record.id);
            note != notes.constEnd() && note->kind == FileNote::Kind::changed)
            notes.remove(record.id);
        thumbnailStore.removeCached(record.id);
        evictThumbnails(record.url, state.keepPicture);
        // Its failed tries at a picture are forgotten: the file is new to us.
        thumbnailFailures.remove(record.id);
        cantShow.remove(record.id);
        stopped.remove(record.id);
        items[*at] = fresh;
        replacedAny = true;
        ++state.result.rebuilt;
        state.rebuiltIDs.insert(record.id);
    }

    if (replacedAny)
        assets.set(std::move(items));
    const auto publish = [](auto& published, auto& value) {
        if (published.get() != value)
            published.set(std::move(value));
    };
    publish(pendingEmbedFields, pending);
    publish(editedRatings, ratings);
    publish(editedOrientations, orientations);
    publish(editedCaptions, captions);
    publish(editedTextFields, texts);
    publish(editedListFields, lists);
    publish(editedLocationShown, places);
    publish(locationShownRefusedIDs, refused);
    publish(missingIDs, missing);
    publish(fileNotes, notes);
    stoppedIDs = std::move(stopped);
    publish(cantShowIDs, cantShow);
}

} // namespace vt
