/*
 * Replaces provisional thumbnails with ones made from the whole photo, in one background run at a
 * time. A request lists the provisional items and queues the body; a request made during a run is
 * only remembered. From then on the step function hands out jobs, each result comes back through
 * MainDelivery and calls the step again, and the finish function reports and decides whether
 * another run follows. The run object is shared by the callbacks, so it outlives a stop, and its
 * flags tell late results what to do. Its underWay count must reach zero before a started run can
 * finish.
 */
#include "library/ImageLibrary.h"

#include "filestate/DriveStatus.h"
#include "platform/Log.h"
#include "platform/MainDelivery.h"
#include "platform/WorkTier.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace vt {

namespace {

constexpr double kSharpenSide = 1024;
constexpr int kLogEvery = 100;

// Groups digits as the default locale does, so 12345 reads 12,345 in an English one.
QString counted(qint64 n)
{
    return QLocale().toString(n);
}

QString seconds(double s)
{
    return QString::number(s, 'f', 1);
}

} // namespace

struct ImageLibrary::SharpenRun {
    struct Listed {
        QUuid id;
        QString path;
    };
    QList<Listed> list;
    // The whole provisional set at the start, including items that did not get into the list. The
    // finish compares against it, so items skipped or failed in this run do not by themselves
    // start another one.
    IDSet startSnapshot;
    QElapsedTimer started;
    // Next place in the list to hand out; it only moves forward.
    qsizetype cursor = 0;
    // Counts skipped items and failed jobs as well as sharpened ones, so that it can reach the
    // list's size.
    int done = 0;
    // Jobs handed out whose result has not come back yet.
    int underWay = 0;
    bool moved = false;
    bool cancelled = false;
    bool bodyStarted = false;
    bool ended = false;
    // True while a poll timer for the embed runs is pending, so that a step called by a result
    // does not start a second timer.
    bool embedWait = false;
    // Items sharpened since the last announcement.
    IDSet batch;
    QElapsedTimer sinceAnnounce;
    std::vector<ThumbnailService::Ticket> tickets;
    // Set only while the run waits for the work tier to leave minimal; a step that finds it set
    // returns at once.
    std::shared_ptr<WorkTier::Park> park;

    // Leaves underWay alone: that count falls only when a result reaches sharpenResult.
    void cancelJobs()
    {
        for (const ThumbnailService::Ticket& ticket : tickets)
            ThumbnailService::shared().cancel(ticket);
        tickets.clear();
    }
};

void ImageLibrary::sharpenPreviews()
{
    if (isClosed)
        return;
    // One run at a time. The finish of the current run reads the flag and starts the follow-up.
    if (m_sharpenRun) {
        sharpenAgain = true;
        return;
    }
    auto run = std::make_shared<SharpenRun>();
    run->startSnapshot = thumbnailStore.provisionalIDs;
    // Goes through the assets rather than the ID set, so the work follows the library's order and
    // IDs without an item drop out. The path is kept to notice a move later.
    for (const ImageAsset& item : assets.get())
        if (run->startSnapshot.contains(item.id()) && !stoppedIDs.contains(item.id()))
            run->list.append({ item.id(), item.path() });
    if (run->list.isEmpty()) {
        addedAwaitingSharpenAlert.clear();
        return;
    }
    // This run's list already covers whatever was asked for before now.
    sharpenAgain = false;

    // The ready alert is decided once per add: due when items of the add are
    // still to be sharpened, unless a Stop left details unread.
    if (!addedAwaitingSharpenAlert.isEmpty()) {
        const qsizetype unread = unreadStoppedIDs().size();
        if (unread > 0)
            Log::diagnostic(
                QStringLiteral("VT-ALERT not needed: %1 item(s) have unread details (left by a Stop)")
                    .arg(counted(unread)));
        else if (run->startSnapshot.intersects(addedAwaitingSharpenAlert))
            sharpenAlertDue.set(sharpenAlertDue.get() + 1);
        addedAwaitingSharpenAlert.clear();
    }

    sharpenStatusGeneration = statusGeneration();
    sharpenProgress.set(WorkCount { 0, int(run->list.size()) });
    // Only the first beginning is recorded, so a follow-up run within the same add does not
    // overwrite it.
    if (phaseRecord && !phaseRecord->began.contains(AddPhaseRecord::Phase::sharpening))
        phaseRecord->began.insert(AddPhaseRecord::Phase::sharpening, clock.uptime());
    run->started.start();
    Log::diagnostic(QStringLiteral("VT-SHARPEN start: %1 preview(s) to sharpen from the whole photo")
                        .arg(counted(run->list.size())));
    // Set before the body is queued: a second request in between must find a run and not start its
    // own.
    m_sharpenRun = run;

    // The body starts on a later turn of the main loop.
    QPointer<ImageLibrary> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, run] {
            // A stop can come between queuing and this turn; such a run never starts its body and
            // needs no finish.
            if (!self || run->cancelled)
                return;
            run->bodyStarted = true;
            self->sharpenRunning = true;
            run->sinceAnnounce.start();
            self->sharpenStep(run);
        },
        Qt::QueuedConnection);
}

void ImageLibrary::askSharpen()
{
    if (hooks().sharpenPreviews)
        hooks().sharpenPreviews(*this);
    else
        sharpenPreviews();
}

void ImageLibrary::stopSharpening(const QString& why)
{
    if (const std::shared_ptr<SharpenRun> run = m_sharpenRun) {
        if (const std::optional<WorkCount> progress = sharpenProgress.get())
            Log::diagnostic(QStringLiteral("VT-SHARPEN stopped at %1/%2 (%3)")
                                .arg(counted(progress->done), counted(progress->total), why));
        // Must be set before the finish below, which reads it to skip the done report and the
        // follow-up run.
        run->cancelled = true;
        run->cancelJobs();
        if (run->park) {
            run->park->cancel();
            run->park.reset();
        }
        // A body that is waiting for nothing winds down at once.
        if (run->bodyStarted && run->underWay == 0)
            sharpenFinish(run);
    }
    // The callbacks still hold the run. Results that come later see it cancelled, and the last one
    // finishes it.
    m_sharpenRun.reset();
    sharpenProgress.set(std::nullopt);
    sharpenAgain = false;
}

// Hands out jobs until the width is reached, the list ends or something has to be waited for. It
// is called again by each result and by the end of each wait, so it must bear being called at any
// moment of the run.
void ImageLibrary::sharpenStep(const std::shared_ptr<SharpenRun>& run)
{
    if (run->ended || run->park || run->embedWait)
        return;
    auto unreachable = [this](const QString& path) {
        return sharpenSeams.driveKnownUnreachable ? sharpenSeams.driveKnownUnreachable(path)
                                                  : DriveStatus::shared().isKnownUnreachable(path);
    };
    for (;;) {
        // A closed library is treated like a stop. With jobs still out, the finish is left to the
        // last result.
        if (run->cancelled || isClosed) {
            run->cancelled = true;
            run->cancelJobs();
            if (run->underWay == 0)
                sharpenFinish(run);
            return;
        }
        const WorkTier::Tier tier = WorkTier::shared().tier.get();
        // Read again on every pass, so a change of tier takes effect at the next job. If the tier
        // drops from normal with three jobs out, nothing new starts until all three are back.
        const int width = tier == WorkTier::Tier::normal ? 4 : 1;
        if (run->underWay >= width)
            return;
        if (run->cursor >= run->list.size()) {
            if (run->underWay == 0)
                sharpenFinish(run);
            return;
        }
        // Writing annotations into files goes first.
        if (!embedRuns.isEmpty()) {
            run->embedWait = true;
            QPointer<ImageLibrary> self(this);
            QTimer::singleShot(sharpenSeams.embedPollMilliseconds, this, [self, run] {
                run->embedWait = false;
                if (self)
                    self->sharpenStep(run);
            });
            return;
        }
        if (tier == WorkTier::Tier::minimal) {
            QPointer<ImageLibrary> self(this);
            run->park = WorkTier::shared().waitWhileMinimal([self, run] {
                MainDelivery::post([self, run] {
                    run->park.reset();
                    if (self)
                        self->sharpenStep(run);
                });
            });
            return;
        }

        // The cursor moves before the checks, so a skipped item is not met again in this run.
        const SharpenRun::Listed listed = run->list.at(run->cursor++);
        const ImageAsset* item = findItem(listed.id);
        // The list may be long out of date by now: the item can be gone, already sharpened or out
        // of reach. Skipping still counts as done.
        if (!thumbnailStore.provisionalIDs.contains(listed.id) || !item || fileUnavailableReason(listed.id)
            || unreachable(item->path())) {
            ++run->done;
            continue;
        }
        // Moved or renamed during the run: the follow-up run takes it.
        if (item->path() != listed.path) {
            run->moved = true;
            ++run->done;
            continue;
        }
        ++run->underWay;
        QPointer<ImageLibrary> self(this);
        ThumbnailService::Done done = [self, run, listed](std::optional<ThumbnailService::Result> result) {
            // The result is handled in a MainDelivery turn, where the library's state may be
            // touched.
            MainDelivery::post([self, run, listed, result = std::move(result)]() mutable {
                if (self)
                    self->sharpenResult(run, listed.id, listed.path, std::move(result));
            });
        };
        // Not a first pass: the picture comes from the whole photo.
        run->tickets.push_back(sharpenSeams.generate
                ? sharpenSeams.generate(listed.path, std::move(done))
                : ThumbnailService::shared().generate(listed.path, kSharpenSide, false, std::move(done)));
    }
}

void ImageLibrary::sharpenResult(const std::shared_ptr<SharpenRun>& run, const QUuid& id, const QString& path,
    std::optional<ThumbnailService::Result> result)
{
    // Counted down before any early return, since the finish waits for zero.
    --run->underWay;
    if (run->ended)
        return;
    ++run->done;
    if (run->cancelled) {
        sharpenStep(run);
        return;
    }
    const bool hasBytes = result && !result->data.isEmpty();
    const bool stillProvisional = thumbnailStore.provisionalIDs.contains(id);
    const ImageAsset* item = findItem(id);
    // The picture belongs to the old path, so it is not stored; the follow-up run makes it again
    // under the new one.
    if (hasBytes && stillProvisional && item && item->path() != path)
        run->moved = true;
    if (hasBytes && stillProvisional && item && item->path() == path) {
        thumbnailStore.put(result->data, result->ext, id, false);
        evictThumbnails(path, true);
        ++cacheRevision;
        notePictureMade();
        ++sharpenedCount;
        run->batch.insert(id);
    }
    // A stopped run, or one replaced by a newer run, must not write into the shown progress.
    if (const std::optional<WorkCount> progress = sharpenProgress.get(); progress && m_sharpenRun == run)
        sharpenProgress.set(WorkCount { std::min(run->done, progress->total), progress->total });
    // The last result is left out because the finish logs the total. sharpenedCount belongs to the
    // library, not to the run.
    if (run->done % kLogEvery == 0 && run->done < run->list.size())
        Log::diagnostic(QStringLiteral("VT-SHARPEN %1/%2 in %3 s (%4 sharpened)")
                            .arg(counted(run->done), counted(run->list.size()),
                                seconds(double(run->started.elapsed()) / 1000.0), counted(sharpenedCount)));
    if (!run->batch.isEmpty() && run->sinceAnnounce.elapsed() > sharpenSeams.announceMilliseconds)
        sharpenAnnounce(*run);
    sharpenStep(run);
}

void ImageLibrary::sharpenAnnounce(SharpenRun& run)
{
    // Emptied before the call, so each sharpened item is announced once per run.
    const IDSet batch = std::exchange(run.batch, {});
    run.sinceAnnounce.restart();
    previewsSharpened.call(batch);
}

void ImageLibrary::sharpenFinish(const std::shared_ptr<SharpenRun>& run)
{
    if (run->ended)
        return;
    run->ended = true;
    if (run->park) {
        run->park->cancel();
        run->park.reset();
    }
    // Also for a cancelled run: its pictures are already stored and views must hear of them.
    if (!run->batch.isEmpty())
        sharpenAnnounce(*run);
    if (run->cancelled) {
        sharpenRunning = false;
        return;
    }
    Log::diagnostic(QStringLiteral("VT-SHARPEN done: %1 of %2 in %3 s")
                        .arg(counted(run->done), counted(run->list.size()),
                            seconds(double(run->started.elapsed()) / 1000.0)));
    sharpenProgress.set(std::nullopt);
    // Must come before the follow-up below, or sharpenPreviews would find this run and only set
    // sharpenAgain.
    if (m_sharpenRun == run)
        m_sharpenRun.reset();
    if (phaseRecord) {
        phaseRecord->end(AddPhaseRecord::Phase::sharpening, run->done, clock.uptime());
        emitPhases(false);
    }
    // Every reason for another run is looked at, whether or not an add's phases
    // were just written: items moved during the run, or made provisional while
    // it ran, must not stay unsharpened.
    bool newProvisional = false;
    for (const QUuid& id : std::as_const(thumbnailStore.provisionalIDs))
        if (!run->startSnapshot.contains(id)) {
            newProvisional = true;
            break;
        }
    if (sharpenAgain || run->moved || newProvisional)
        sharpenPreviews();
    // Does not undo a follow-up run, whose body sets the flag to true on a later turn.
    sharpenRunning = false;
}

} // namespace vt
