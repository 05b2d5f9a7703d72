/*
 * Remakes provisional previews from whole photos, a few at a time. sharpenPreviews() lists the
 * candidates and queues the body; sharpenStep() starts jobs until the tier's width is full, and
 * each answer returns through sharpenResult(), which stores the picture and calls sharpenStep()
 * again. sharpenFinish() closes the run and may start a follow-up. State lives in a shared
 * SharpenRun, so answers that arrive after a stop still find their own run, while m_run names the
 * current one.
 */
#include "previews/PreviewSharpening.h"

#include "filestate/DriveStatus.h"
#include "library/ImageLibrary.h"
#include "platform/Log.h"
#include "platform/MainDelivery.h"
#include "platform/WorkTier.h"
#include "previews/CatalogPictures.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace vt {

namespace {

constexpr double kSharpenSide = 1024;
constexpr int kLogEvery = 100;

QString counted(qint64 n)
{
    return QLocale().toString(n);
}

QString seconds(double s)
{
    return QString::number(s, 'f', 1);
}

} // namespace

// Held by shared pointer in the queued calls and job callbacks, so it outlives m_run when a run is
// stopped with jobs still out.
struct PreviewSharpening::SharpenRun {
    struct Listed {
        QUuid id;
        QString path;
    };
    QList<Listed> list;
    // Every provisional id at the start, including the stopped ones that `list` leaves out.
    // sharpenFinish() compares against it, so neither stopped nor failed items count as new and
    // set off run after run.
    QSet<QUuid> startSnapshot;
    QElapsedTimer started;
    qsizetype cursor = 0;
    // Items dealt with, skipped and failed ones included, not just those sharpened.
    int done = 0;
    // Jobs whose answer has not reached sharpenResult() yet. Cancelling does not lower it; only
    // the answers do.
    int underWay = 0;
    bool moved = false;
    bool cancelled = false;
    bool bodyStarted = false;
    bool ended = false;
    bool embedWait = false;
    QSet<QUuid> batch;
    QElapsedTimer sinceAnnounce;
    std::vector<ThumbnailService::Ticket> tickets;
    std::shared_ptr<WorkTier::Park> park;

    // Only asks the jobs to stop. The run still has to wait for their answers before it can
    // finish.
    void cancelJobs()
    {
        for (const ThumbnailService::Ticket& ticket : tickets)
            ThumbnailService::shared().cancel(ticket);
        tickets.clear();
    }
};

// Counts unanswered jobs for the destructor. It is separate from SharpenRun::underWay, which
// changes only when an answer is delivered to the main thread, and it is shared with the callbacks
// so that a late one still finds it after the sharpener is gone.
struct PreviewSharpening::JobsUnderWay {
    std::mutex lock;
    std::condition_variable answered;
    int count = 0;

    void add()
    {
        std::lock_guard guard(lock);
        ++count;
    }
    void remove()
    {
        std::lock_guard guard(lock);
        --count;
        answered.notify_all();
    }
};

PreviewSharpening::PreviewSharpening(ImageLibrary& library, CatalogPictures& pictures)
    : m_library(library)
    , m_pictures(pictures)
    , m_jobs(std::make_shared<JobsUnderWay>())
{
}

// Cancels first, so that the jobs can answer early, then blocks until the count is 0 or kEndWait
// has passed. The callbacks lower the count directly instead of in the posted delivery, so the
// wait does not depend on the main loop it is blocking.
PreviewSharpening::~PreviewSharpening()
{
    // A picture maker still working for a library that is gone must not be
    // left running into the application's exit.
    if (const std::shared_ptr<SharpenRun> run = m_run) {
        run->cancelled = true;
        run->cancelJobs();
        if (run->park) {
            run->park->cancel();
            run->park.reset();
        }
    }
    std::unique_lock guard(m_jobs->lock);
    m_jobs->answered.wait_for(guard, kEndWait, [&] { return m_jobs->count == 0; });
}

void PreviewSharpening::sharpenPreviews()
{
    ImageLibrary& library = m_library;
    if (library.isClosed)
        return;
    if (m_run) {
        // Several requests during one run collapse into a single follow-up.
        m_again = true;
        return;
    }
    auto run = std::make_shared<SharpenRun>();
    // A copy, because the store's set shrinks and grows while the run works.
    run->startSnapshot = library.thumbnailStore.provisionalIDs;
    for (const ImageAsset& item : library.assets.get())
        if (run->startSnapshot.contains(item.id()) && !library.stoppedIDs.contains(item.id()))
            run->list.append({ item.id(), item.path() });
    if (run->list.isEmpty()) {
        library.addedAwaitingSharpenAlert.clear();
        return;
    }
    // The list just built already covers any earlier request.
    m_again = false;

    // The ready alert is decided once per add: due when items of the add are
    // still to be sharpened, unless a Stop left details unread.
    if (!library.addedAwaitingSharpenAlert.isEmpty()) {
        const qsizetype unread = library.unreadStoppedIDs().size();
        if (unread > 0)
            Log::diagnostic(
                QStringLiteral("VT-ALERT not needed: %1 item(s) have unread details (left by a Stop)")
                    .arg(counted(unread)));
        else if (run->startSnapshot.intersects(library.addedAwaitingSharpenAlert))
            library.sharpenAlertDue.set(library.sharpenAlertDue.get() + 1);
        library.addedAwaitingSharpenAlert.clear();
    }

    m_statusGeneration = library.statusGeneration();
    library.sharpenProgress.set(WorkCount { 0, int(run->list.size()) });
    // Follow-up runs keep the first start time, so the phase spans all of them.
    if (library.phaseRecord && !library.phaseRecord->began.contains(AddPhaseRecord::Phase::sharpening))
        library.phaseRecord->began.insert(AddPhaseRecord::Phase::sharpening, library.clock.uptime());
    run->started.start();
    Log::diagnostic(QStringLiteral("VT-SHARPEN start: %1 preview(s) to sharpen from the whole photo")
                        .arg(counted(run->list.size())));
    // Set before the body runs, so a second call in between is noted in m_again instead of
    // starting a parallel run.
    m_run = run;

    // The body starts on a later turn of the main loop.
    QPointer<PreviewSharpening> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, run] {
            if (!self || run->cancelled)
                return;
            run->bodyStarted = true;
            self->m_running = true;
            run->sinceAnnounce.start();
            self->sharpenStep(run);
        },
        Qt::QueuedConnection);
}

// The run is marked cancelled before anything else, so that sharpenFinish() takes its short branch
// and starts no follow-up. A pending request in m_again is dropped as well.
void PreviewSharpening::stopSharpening(const QString& why)
{
    if (const std::shared_ptr<SharpenRun> run = m_run) {
        if (const std::optional<WorkCount> progress = m_library.sharpenProgress.get())
            Log::diagnostic(QStringLiteral("VT-SHARPEN stopped at %1/%2 (%3)")
                                .arg(counted(progress->done), counted(progress->total), why));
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
    m_run.reset();
    m_library.sharpenProgress.set(std::nullopt);
    m_again = false;
}

// Called at the start, after each answer and after each wait. The first check lets only one wait
// be pending: calls made by answers meanwhile return at once.
void PreviewSharpening::sharpenStep(const std::shared_ptr<SharpenRun>& run)
{
    if (run->ended || run->park || run->embedWait)
        return;
    const CatalogPictures::Seams& seams = m_pictures.seams;
    auto unreachable = [&seams](const QString& path) {
        return seams.driveKnownUnreachable ? seams.driveKnownUnreachable(path)
                                           : DriveStatus::shared().isKnownUnreachable(path);
    };
    for (;;) {
        if (run->cancelled || m_library.isClosed) {
            run->cancelled = true;
            run->cancelJobs();
            if (run->underWay == 0)
                sharpenFinish(run);
            return;
        }
        // Read again on every pass, so a change of tier takes effect in mid-run. If it leaves
        // normal with four jobs out, nothing new starts until all four have answered, because the
        // limit is then 1.
        const WorkTier::Tier tier = WorkTier::shared().tier.get();
        const int width = tier == WorkTier::Tier::normal ? 4 : 1;
        if (run->underWay >= width)
            return;
        // Reaching the end of the list is not the end of the run; the last job out finishes it
        // when it answers.
        if (run->cursor >= run->list.size()) {
            if (run->underWay == 0)
                sharpenFinish(run);
            return;
        }
        // Writing annotations into files goes first.
        if (!m_library.embedRuns.isEmpty()) {
            run->embedWait = true;
            QPointer<PreviewSharpening> self(this);
            QTimer::singleShot(seams.embedPollMilliseconds, this, [self, run] {
                run->embedWait = false;
                if (self)
                    self->sharpenStep(run);
            });
            return;
        }
        if (tier == WorkTier::Tier::minimal) {
            QPointer<PreviewSharpening> self(this);
            run->park = WorkTier::shared().waitWhileMinimal([self, run] {
                MainDelivery::post([self, run] {
                    run->park.reset();
                    if (self)
                        self->sharpenStep(run);
                });
            });
            return;
        }

        const SharpenRun::Listed listed = run->list.at(run->cursor++);
        const ImageAsset* item = m_library.item(listed.id);
        // The list may be stale by now: the preview may have been replaced, the item removed or
        // its drive lost. Such items still count as done, so that the progress can reach its
        // total.
        if (!m_library.thumbnailStore.provisionalIDs.contains(listed.id) || !item
            || m_library.fileUnavailableReason(listed.id) || unreachable(item->path())) {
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
        QPointer<PreviewSharpening> self(this);
        // Counted before the job is handed over, so that even an immediate answer finds its own
        // entry to take off.
        m_jobs->add();
        ThumbnailService::Done done
            = [self, run, listed, jobs = m_jobs](std::optional<ThumbnailService::Result> result) {
                  MainDelivery::post([self, run, listed, result = std::move(result)]() mutable {
                      if (self)
                          self->sharpenResult(run, listed.id, listed.path, std::move(result));
                  });
                  jobs->remove();
              };
        // Not a first pass: the picture comes from the whole photo.
        run->tickets.push_back(seams.generate
                ? seams.generate(listed.path, std::move(done))
                : ThumbnailService::shared().generate(listed.path, kSharpenSide, false, std::move(done)));
    }
}

// The job is taken off underWay before any early return; a cancelled run would otherwise never
// reach 0 and wind down.
void PreviewSharpening::sharpenResult(const std::shared_ptr<SharpenRun>& run, const QUuid& id,
    const QString& path, std::optional<ThumbnailService::Result> result)
{
    --run->underWay;
    if (run->ended)
        return;
    ++run->done;
    if (run->cancelled) {
        sharpenStep(run);
        return;
    }
    ImageLibrary& library = m_library;
    // A failed or empty result changes nothing in the store. The item stays provisional for a run
    // started for some other reason.
    const bool hasBytes = result && !result->data.isEmpty();
    const bool stillProvisional = library.thumbnailStore.provisionalIDs.contains(id);
    const ImageAsset* item = library.item(id);
    if (hasBytes && stillProvisional && item && item->path() != path)
        run->moved = true;
    // The item is looked up again because it may have changed while the job ran. Bytes read from
    // an old path are not stored under the id; the moved flag has the item taken again.
    if (hasBytes && stillProvisional && item && item->path() == path) {
        library.thumbnailStore.put(result->data, result->ext, id, false);
        m_pictures.evictThumbnails(path, true);
        ++library.cacheRevision;
        library.notePictureMade();
        ++library.sharpenedCount;
        run->batch.insert(id);
    }
    if (const std::optional<WorkCount> progress = library.sharpenProgress.get(); progress && m_run == run)
        library.sharpenProgress.set(WorkCount { std::min(run->done, progress->total), progress->total });
    // The last item logs no line here, since sharpenFinish() writes its own: a list of 200 logs at
    // 100 only, one of 250 at 100 and 200.
    if (run->done % kLogEvery == 0 && run->done < run->list.size())
        Log::diagnostic(
            QStringLiteral("VT-SHARPEN %1/%2 in %3 s (%4 sharpened)")
                .arg(counted(run->done), counted(run->list.size()),
                    seconds(double(run->started.elapsed()) / 1000.0), counted(library.sharpenedCount)));
    // Announcements are grouped by time rather than sent per picture; sharpenFinish() sends what
    // remains.
    if (!run->batch.isEmpty() && run->sinceAnnounce.elapsed() > m_pictures.seams.announceMilliseconds)
        sharpenAnnounce(*run);
    sharpenStep(run);
}

void PreviewSharpening::sharpenAnnounce(SharpenRun& run)
{
    // The batch is emptied before the listeners are called, so no id is announced twice.
    const QSet<QUuid> batch = std::exchange(run.batch, {});
    run.sinceAnnounce.restart();
    m_library.previewsSharpened.call(batch);
}

void PreviewSharpening::sharpenFinish(const std::shared_ptr<SharpenRun>& run)
{
    if (run->ended)
        return;
    run->ended = true;
    if (run->park) {
        run->park->cancel();
        run->park.reset();
    }
    // Done for a cancelled run too, because these pictures are already in the store.
    if (!run->batch.isEmpty())
        sharpenAnnounce(*run);
    // The library's progress and m_run are left alone here: after a stop they may already belong
    // to a newer run.
    if (run->cancelled) {
        m_running = false;
        return;
    }
    ImageLibrary& library = m_library;
    Log::diagnostic(QStringLiteral("VT-SHARPEN done: %1 of %2 in %3 s")
                        .arg(counted(run->done), counted(run->list.size()),
                            seconds(double(run->started.elapsed()) / 1000.0)));
    library.sharpenProgress.set(std::nullopt);
    // Must come before the sharpenPreviews() call below, which would otherwise see a run in place
    // and only set m_again.
    if (m_run == run)
        m_run.reset();
    if (library.phaseRecord) {
        library.phaseRecord->end(AddPhaseRecord::Phase::sharpening, run->done, library.clock.uptime());
        library.emitPhases(false);
    }
    // Every reason for another run is looked at, whether or not an add's phases
    // were just written: items moved during the run, or made provisional while
    // it ran, must not stay unsharpened.
    bool newProvisional = false;
    for (const QUuid& id : std::as_const(library.thumbnailStore.provisionalIDs))
        if (!run->startSnapshot.contains(id)) {
            newProvisional = true;
            break;
        }
    // The new run's body is queued for a later turn of the main loop, so clearing m_running
    // afterwards does not undo what that body sets.
    if (m_again || run->moved || newProvisional)
        sharpenPreviews();
    m_running = false;
}

} // namespace vt
