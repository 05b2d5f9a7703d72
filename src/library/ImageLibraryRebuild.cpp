#include "library/ImageLibrary.h"

#include "details/ItemReread.h"
#include "library/RebuildWords.h"
#include "platform/MainDelivery.h"

#include <QPointer>
#include <QThreadPool>

namespace vt {

struct ImageLibrary::RebuildRead {
    RebuildTarget target;
    std::optional<ItemReread::Read> read;
};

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
    if (!failures.isEmpty() && hooks().beep)
        hooks().beep();
    done(RebuildResult { 0, failures });
}

void ImageLibrary::rebuildInPlace(const QList<RebuildTarget>& targets, bool keepPicture, RebuildDone done)
{
    auto run = std::make_shared<EmbedRun>(int(targets.size()));
    rebuildRuns << run;
    rebuildProgress.set(EmbedProgress { 0, run->total });
    QList<RebuildRead> jobs;
    QList<std::optional<AssetMetadata>> previous;
    for (const RebuildTarget& target : targets) {
        jobs << RebuildRead { target, std::nullopt };
        const ImageAsset* item = findItem(target.id);
        previous << (item ? item->metadata() : std::nullopt);
    }
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start(
        [self, run, jobs, previous, keepPicture, done = std::move(done)]() mutable {
            QList<RebuildRead> reads;
            for (qsizetype i = 0; i < jobs.size(); ++i) {
                if (run->stopRequested())
                    break;
                RebuildRead one = jobs[i];
                one.read = ItemReread::read(one.target.url, previous[i]);
                reads << one;
                int doneCount = 0;
                {
                    std::lock_guard guard(run->lock);
                    doneCount = ++run->done;
                }
                MainDelivery::post([self, run, doneCount] {
                    if (self && self->rebuildRuns.contains(run))
                        self->rebuildProgress.set(EmbedProgress { doneCount, run->total });
                });
            }
            MainDelivery::post([self, run, reads, keepPicture, done] {
                if (self)
                    self->finishRebuild(run, reads, keepPicture, done);
            });
        });
}

void ImageLibrary::finishRebuild(const std::shared_ptr<EmbedRun>& run, const QList<RebuildRead>& reads,
    bool keepPicture, const RebuildDone& done)
{
    rebuildRuns.removeAll(run);
    if (rebuildRuns.isEmpty())
        rebuildProgress.set(std::nullopt);

    RebuildResult result;
    Items items = assets.get();
    QHash<QUuid, qsizetype> position;
    for (qsizetype i = 0; i < items.size(); ++i)
        position.insert(items[i].id(), i);
    QList<RebuildTarget> rebuilt;
    bool followed = false;
    for (const RebuildRead& one : reads) {
        const auto at = position.constFind(one.target.id);
        // Removed, or moved to another path, while its file was read.
        if (at == position.constEnd() || items[*at].path() != one.target.url)
            continue;
        if (!one.read) {
            result.failures << RebuildFailure { one.target.url, RebuildWords::couldNotRead() };
            continue;
        }
        ImageAsset& item = items[*at];
        item.setMetadata(one.read->metadata);
        if (item.identity() != one.read->identity) {
            item.setIdentity(one.read->identity);
            followedSinceSave.insert(item.id());
            followed = true;
        }
        item.setFileStamp(one.read->stamp);
        item.setNoPicture(std::nullopt);
        item.raiseContentVersion();
        rebuilt << one.target;
    }
    result.rebuilt = int(rebuilt.size());
    if (!rebuilt.isEmpty()) {
        IDSet cantShow = cantShowIDs.get();
        for (const RebuildTarget& target : rebuilt) {
            thumbnailFailures.remove(target.id);
            cantShow.remove(target.id);
        }
        if (cantShow.size() != cantShowIDs->size())
            cantShowIDs.set(std::move(cantShow));
        assets.set(std::move(items));
        if (followed)
            realChangeRecheck.set(realChangeRecheck.get() + 1);
        for (const RebuildTarget& target : rebuilt) {
            evictThumbnails(target.url, keepPicture);
            if (!keepPicture)
                thumbnailStore.removeCached(target.id);
            remakePicture(target.id, target.url);
        }
        announcePicturesNow();
    }
    done(std::move(result));
}

} // namespace vt
