/*
 * Writes pending metadata edits into the image files on a detached worker thread while the main
 * thread takes up the results in batches. embedPendingLabels turns assets with pending fields into
 * targets, registers the run and starts a Worker, whose handle checks drive and file before
 * LabelEmbed::embed writes. The two sides meet in Work and FileWorkRun, each behind its own mutex:
 * results travel one way, stop and pause the other. pollEmbed drains successes until the worker
 * sets finished; endEmbed then applies the rest, reports what failed and releases the items.
 * Targets stay in writingIDs throughout, so a second run passes them over.
 */
#include "library/ImageLibrary.h"

#include "adding/AddWords.h"
#include "adding/StallWatch.h"
#include "embed/EmbedScheduler.h"
#include "embed/LabelEmbed.h"
#include "embed/MetaFieldWriter.h"
#include "filestate/DriveStatus.h"
#include "filestate/EmbedGuard.h"
#include "filestate/FileStateCheck.h"
#include "filestate/FileTimes.h"
#include "metadata/ExifToolSessionError.h"
#include "platform/Log.h"

#include <QFile>
#include <QPointer>

#include <algorithm>
#include <sys/stat.h>
#include <thread>

namespace vt {

namespace {

constexpr qint64 kSpaceMargin = 50'000'000;
constexpr double kStallLimit = 60;
// Reported when none of an item's pending fields could be turned into an edit or cleared.
const QString kNotWritableYet = QStringLiteral(
    "this change cannot be written to the file yet. It stays saved in the catalog and remains pending");
// Only a prefix: the drive's name is appended to it, and the end of a run recognises such failures
// with startsWith.
const QString kStoppedCode = QLatin1String(EmbedStall::code);

QString driveRefusal(const QString& name)
{
    return Refusal::driveNotConnected(name).code();
}

// The drive of the path when it is no longer mounted; none on the start-up
// disk or while it is mounted.
std::optional<QString> goneDrive(const QString& path)
{
    const std::optional<QString> root = FileStateCheck::volumesRoot(path);
    if (!root)
        return std::nullopt;
    if (FileStateCheck::mountTableFSType(*root))
        return std::nullopt;
    // The last path part is the drive's name: a root of /Volumes/Photos gives Photos.
    return root->section(QLatin1Char('/'), -1);
}

// Orders by whole code points, not by QString's UTF-16 units. The two differ above U+FFFF: U+10000
// is stored as the unit D800 first and would sort before U+FF61, while here it sorts after.
bool fieldLess(MetaField a, MetaField b)
{
    const QList<uint> x = MetaFields::rawValue(a).toUcs4();
    const QList<uint> y = MetaFields::rawValue(b).toUcs4();
    return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
}

// What the worker and the main thread of one run share; every field under `lock`.
struct Work {
    std::mutex lock;
    // Successes not yet taken by the main thread; each poll swaps this list out, so it never holds
    // the whole run.
    QList<ImageLibrary::EmbedWritten> ok;
    // Counts every success of the run and is not lowered when the list above is drained.
    int allOK = 0;
    QList<ImageLibrary::EmbedFailure> failures;
    // Files that were left alone for a reason given as a Refusal code, kept apart from failed
    // writes because the end of the run treats the two differently.
    QList<ImageLibrary::EmbedFailure> refused;
    // Drive root to drive name, for drives that stalled in this run. Later targets on such a drive
    // fail at once instead of waiting for another stall.
    QHash<QString, QString> stopped;
    // The same for drives that are no longer connected, keyed by volume root.
    QHash<QString, QString> goneDrives;
    bool finished = false;
    // The result, set with `finished`.
    QList<ImageLibrary::EmbedFailure> resultFailures;
    QList<ImageLibrary::EmbedFailure> resultRefused;
};

class Worker {
public:
    Worker(std::shared_ptr<Work> work, std::shared_ptr<FileWorkRun> run,
        QList<ImageLibrary::EmbedTarget> targets, ImageLibrary::EmbedSeams seams)
        : m_work(std::move(work))
        , m_run(std::move(run))
        , m_targets(std::move(targets))
        , m_seams(std::move(seams))
        , m_startup(LabelEmbed::startupDiskName())
    {
    }

    // Body of the thread. It counts on scheduler.run returning only after the last process call,
    // because the results are sorted and finished is set right after it, and the main thread takes
    // finished as the sign that nothing more will come.
    void operator()()
    {
        QStringList paths;
        for (const auto& target : m_targets)
            paths << target.url;
        // What an earlier run left when it was killed goes before this run adds its own.
        LabelEmbed::removeStaleScratchFor(paths);

        EmbedScheduler scheduler(6, 8, 30, 10);
        scheduler.run(
            int(m_targets.size()),
            [this](int i) {
                // Groups targets by volume; anything not on a mounted volume path shares the key
                // "/".
                return FileStateCheck::volumesRoot(m_targets[i].url).value_or(QStringLiteral("/"));
            },
            [this] {
                std::lock_guard guard(m_run->lock);
                return m_run->stop;
            },
            [this] {
                std::lock_guard guard(m_run->lock);
                return m_run->paused;
            },
            [this](int i) { return process(m_targets[i]); });
        LabelEmbed::endSession();

        std::lock_guard guard(m_work->lock);
        QList<ImageLibrary::EmbedFailure> refused = m_work->refused;
        QList<ImageLibrary::EmbedFailure> failures;
        // Mount answers are kept per root, so fifty failures on one drive need one look at the
        // mount table. A stored nullopt means the drive is still mounted, which is why contains is
        // asked and not the value.
        QHash<QString, std::optional<QString>> gone;
        for (const auto& failure : std::as_const(m_work->failures)) {
            // These messages already name their cause. A stalled drive that has since been
            // unmounted must keep its stall message and not turn into "not connected".
            if (Refusal::isCode(failure.message) || failure.message.startsWith(kStoppedCode)) {
                failures << failure;
                continue;
            }
            const std::optional<QString> root = FileStateCheck::volumesRoot(failure.url);
            if (!root) {
                failures << failure;
                continue;
            }
            if (!gone.contains(*root))
                gone.insert(*root, goneDrive(failure.url));
            // A write error on a drive that has gone by now is put down to the drive: the raw
            // message gives way to the not-connected refusal.
            if (const std::optional<QString> name = gone.value(*root))
                refused << ImageLibrary::EmbedFailure { failure.url, driveRefusal(*name) };
            else
                failures << failure;
        }
        m_work->resultFailures = failures;
        m_work->resultRefused = refused;
        // Set last and under the same lock as the results, so whoever reads true also sees both
        // result lists complete.
        m_work->finished = true;
    }

private:
    void fail(const QString& url, const QString& message)
    {
        std::lock_guard guard(m_work->lock);
        m_work->failures << ImageLibrary::EmbedFailure { url, message };
    }

    // Records the file as refused for want of its drive and remembers the root, so that handle
    // turns away the remaining targets there without touching the disk. Takes the work lock
    // itself; callers must not hold it.
    void waitFor(const QString& url, const QString& name)
    {
        std::lock_guard guard(m_work->lock);
        if (const auto root = FileStateCheck::volumesRoot(url))
            m_work->goneDrives.insert(*root, name);
        m_work->refused << ImageLibrary::EmbedFailure { url, driveRefusal(name) };
    }

    void noteStopped(const QString& url)
    {
        const EmbedStall::Drive drive = EmbedStall::drive(url, m_startup);
        {
            // Held only for the insert: fail locks the same mutex, which is not recursive, and
            // would deadlock inside this block.
            std::lock_guard guard(m_work->lock);
            m_work->stopped.insert(drive.root, drive.name);
        }
        fail(url, kStoppedCode + drive.name);
    }

    // Counts the target as done whatever the outcome, since progress and the left-over count
    // measure files dealt with, not files written. The run lock is taken only after handle has let
    // go of the work lock, so the two are never nested.
    bool process(const ImageLibrary::EmbedTarget& target)
    {
        const bool ok = handle(target);
        std::lock_guard guard(m_run->lock);
        ++m_run->done;
        return ok;
    }

    // Takes one file through its checks in order of cost: drives already given up in this run,
    // drives known to be unreachable, the guard under a stall limit, then the write. False goes
    // back to the scheduler for drive trouble and write errors; true for a success, a guard
    // refusal or a change that cannot be written yet.
    bool handle(const ImageLibrary::EmbedTarget& target)
    {
        const QString& path = target.url;
        const EmbedStall::Drive drive = EmbedStall::drive(path, m_startup);
        {
            std::unique_lock guard(m_work->lock);
            if (m_work->stopped.contains(drive.root)) {
                const QString name = m_work->stopped.value(drive.root);
                // Released before fail, which locks the same mutex; the name was copied out while
                // the lock was held. The same holds for waitFor below.
                guard.unlock();
                fail(path, kStoppedCode + name);
                return false;
            }
            const std::optional<QString> root = FileStateCheck::volumesRoot(path);
            if (root && m_work->goneDrives.contains(*root)) {
                const QString name = m_work->goneDrives.value(*root);
                guard.unlock();
                waitFor(path, name);
                return false;
            }
        }
        if (DriveStatus::shared().isKnownUnreachable(path)) {
            const std::optional<QString> root = FileStateCheck::volumesRoot(path);
            waitFor(path, root ? root->section(QLatin1Char('/'), -1) : FileStateCheck::thisMacDiskName());
            return false;
        }

        std::optional<Refusal> refusal;
        try {
            auto guardSeam = m_seams.guard;
            auto* guard = &m_guard;
            refusal = StallWatch::run(
                kStallLimit, [path, guardSeam, guard](StallWatch::Token&) -> std::optional<Refusal> {
                    struct stat info { };
                    // A failing lstat alone refuses nothing. Only when the volume is also absent
                    // from the mount table is the drive blamed; a file missing from a mounted
                    // drive goes on to the guard.
                    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
                        if (const std::optional<QString> name = goneDrive(path))
                            return Refusal::driveNotConnected(*name);
                    }
                    return guardSeam ? guardSeam(path) : guard->refusal(path, kSpaceMargin);
                });
        } catch (const StallWatch::Stalled&) {
            noteStopped(path);
            return false;
        }
        // Handled apart from other refusals because it concerns the whole drive: waitFor also
        // notes the root, so later files there are not tried.
        if (refusal && refusal->kind == Refusal::Kind::driveNotConnected) {
            waitFor(path, refusal->driveName);
            return false;
        }
        if (refusal) {
            std::lock_guard guard(m_work->lock);
            m_work->refused << ImageLibrary::EmbedFailure { path, refusal->code() };
            return true;
        }

        // No edits but fields to clear means the file needs no write. That counts as a success
        // without a write result, so it never marks the run as having rewritten a file.
        if (target.edits.isEmpty()) {
            if (target.clearFields.isEmpty()) {
                fail(path, kNotWritableYet);
                return true;
            }
            const WrittenFacts::Facts facts = WrittenFacts::read(path);
            std::lock_guard guard(m_work->lock);
            m_work->ok << ImageLibrary::EmbedWritten { target, std::nullopt, std::nullopt, facts.stamp,
                std::nullopt };
            ++m_work->allOK;
            return true;
        }

        std::optional<LabelEmbed::EmbedResult> result;
        try {
            result
                = m_seams.write ? m_seams.write(target.edits, path) : LabelEmbed::embed(target.edits, path);
        } catch (const LabelEmbed::EmbedError& error) {
            if (error.kind() == LabelEmbed::EmbedError::Kind::driveStopped) {
                noteStopped(path);
                return false;
            }
            return failed(path, error.errorDescription());
        } catch (const ExifToolSessionError& error) {
            return failed(path, error.errorDescription());
        } catch (const StallWatch::Stalled&) {
            noteStopped(path);
            return false;
        } catch (const std::exception& error) {
            return failed(path, QString::fromLocal8Bit(error.what()));
        }
        // Read after the write, so identity and stamp describe the file as it now is.
        const WrittenFacts::Facts facts = WrittenFacts::read(path);
        std::optional<QString> fraction;
        if (result && result->wroteFile)
            fraction = FileTimes::fractions(path).modified;
        std::lock_guard guard(m_work->lock);
        m_work->ok << ImageLibrary::EmbedWritten { target, facts.identity, result, facts.stamp, fraction };
        ++m_work->allOK;
        return true;
    }

    // Looks for a vanished drive before the error text is believed, because a drive pulled out
    // during a write surfaces as an ordinary write error.
    bool failed(const QString& path, const QString& description)
    {
        if (const std::optional<QString> name = goneDrive(path))
            waitFor(path, *name);
        else
            fail(path, description);
        return false;
    }

    std::shared_ptr<Work> m_work;
    std::shared_ptr<FileWorkRun> m_run;
    QList<ImageLibrary::EmbedTarget> m_targets;
    ImageLibrary::EmbedSeams m_seams;
    QString m_startup;
    EmbedGuard m_guard;
};

} // namespace

struct ImageLibrary::EmbedJob {
    std::shared_ptr<FileWorkRun> run;
    std::shared_ptr<Work> work;
    QList<EmbedTarget> targets;
    // Refusals found before the worker started; endEmbed puts them ahead of the worker's own.
    QList<EmbedFailure> early;
    int embedded = 0;
    // True once any file was really rewritten, which decides whether undo and redo are dropped at
    // the end.
    bool rewrote = false;
    EmbedDone done;
};

// Freezes what is to be written for one asset. A field that is not writable is left out altogether
// and so stays pending; one with nothing to write is only listed for clearing; the others are
// listed and also become an edit. With three pending fields, one of each kind, the target has two
// clearFields and one edit.
std::optional<ImageLibrary::EmbedTarget> ImageLibrary::embedTarget(const ImageAsset& asset) const
{
    const auto pending = pendingEmbedFields->constFind(asset.id());
    if (pending == pendingEmbedFields->constEnd() || pending->isEmpty())
        return std::nullopt;
    QList<MetaField> fields(pending->cbegin(), pending->cend());
    std::stable_sort(fields.begin(), fields.end(), fieldLess);

    EmbedTarget target;
    target.id = asset.id();
    target.url = asset.path();
    using Kind = MetaFieldWriter::Value::Kind;
    for (MetaField field : std::as_const(fields)) {
        const MetaFieldWriter::Contribution answer = MetaFieldWriter::contribution(field, asset, *this);
        if (answer.kind == MetaFieldWriter::Contribution::Kind::notWritable)
            continue;
        target.clearFields.insert(field);
        if (answer.kind == MetaFieldWriter::Contribution::Kind::nothing)
            continue;
        const MetaFieldWriter::Value& value = answer.value;
        target.edits << LabelEmbed::FieldEdit { field, answer.tag, value };
        // The Written members keep the values as sent, and the AtStart ones the state at this
        // moment, since the asset can change while the worker is busy.
        if (field == MetaField::rating && value.kind == Kind::number && value.number)
            target.ratingWritten = int(*value.number);
        if (value.kind == Kind::orientation)
            target.orientationWritten = int(value.number.value_or(1));
        if (field == MetaField::caption && value.kind == Kind::langAlt)
            target.captionWritten = value.text;
        if (MetaFields::textKeyPath(field) && (value.kind == Kind::string || value.kind == Kind::langAlt)
            && value.text)
            target.textWritten.insert(field, *value.text);
        if (MetaFields::listKeyPath(field) && value.kind == Kind::list)
            target.listWritten.insert(field, value.items);
        if (value.kind == Kind::places)
            target.placesWritten = value.edited;
        if (field == MetaField::gpsTrust && value.kind == Kind::string)
            target.gpsTrustWritten = value.text;
    }
    target.labelAtStart = asset.label();
    if (const ExtendedMetadata* extended = asset.extendedMetadata())
        target.gpsTrustChoiceAtStart = extended->gpsTrustChoice();
    return target;
}

void ImageLibrary::embedSelected(EmbedDone done)
{
    embedPendingLabels(selectedIDs.get(), std::move(done));
}

void ImageLibrary::embedAllPending(EmbedDone done)
{
    embedPendingLabels(std::nullopt, std::move(done));
}

// Starts one run, for all pending items or only those in limitedTo. Without any target it answers
// done before returning and starts no thread; otherwise done is called later from endEmbed.
void ImageLibrary::embedPendingLabels(const std::optional<IDSet>& limitedTo, EmbedDone done)
{
    QList<EmbedFailure> early;
    QList<EmbedTarget> targets;
    for (const ImageAsset& asset : assets.get()) {
        const QUuid id = asset.id();
        const auto pending = pendingEmbedFields->constFind(id);
        if (pending == pendingEmbedFields->constEnd() || pending->isEmpty())
            continue;
        if (limitedTo && !limitedTo->contains(id))
            continue;
        // Still being written by an earlier run; two runs must not work on the same file.
        if (writingIDs.contains(id))
            continue;
        if (const std::optional<Refusal> refused = refusal(id)) {
            early << EmbedFailure { asset.path(), refused->code() };
            continue;
        }
        if (std::optional<EmbedTarget> target = embedTarget(asset))
            targets << std::move(*target);
    }
    if (targets.isEmpty()) {
        if (!early.isEmpty() && hooks().beep)
            hooks().beep();
        if (done)
            done(EmbedOutcome { 0, early });
        return;
    }

    auto job = std::make_shared<EmbedJob>();
    job->run = std::make_shared<FileWorkRun>(int(targets.size()));
    job->work = std::make_shared<Work>();
    job->targets = targets;
    job->early = early;
    job->done = std::move(done);
    for (const EmbedTarget& target : std::as_const(targets))
        writingIDs.insert(target.id);
    // Taken before the run is added, because embedRunsChanged reacts only to the step between no
    // run and some.
    const bool wasEmpty = embedRuns.isEmpty();
    embedRuns << job->run;
    embedRunsChanged(wasEmpty);
    startEmbedProgress();

    auto worker = std::make_shared<Worker>(job->work, job->run, targets, embedSeams);
    // The thread shares ownership of worker, work and run, so it does not depend on this call's
    // locals and may be detached.
    std::thread([worker] { (*worker)(); }).detach();
    pollEmbed(job);
}

// One-shot timer armed anew after each batch, so batches never overlap. The library is the timer's
// context: if it is destroyed, the callback does not run.
void ImageLibrary::pollEmbed(const std::shared_ptr<EmbedJob>& job)
{
    QTimer::singleShot(embedSeams.batchMilliseconds, this, [this, job] {
        bool finished;
        QList<EmbedWritten> batch;
        {
            std::lock_guard guard(job->work->lock);
            finished = job->work->finished;
            // Once finished, the list is left in place for endEmbed, which takes it together with
            // the results.
            if (!finished)
                batch.swap(job->work->ok);
        }
        if (finished) {
            endEmbed(job);
            return;
        }
        // Done outside the lock, so the worker is not held up while the batch is applied.
        for (const EmbedWritten& entry : std::as_const(batch))
            job->rewrote = job->rewrote || (entry.written && entry.written->wroteFile);
        job->embedded += applyEmbedBatch(batch).embedded;
        pollEmbed(job);
    });
}

void ImageLibrary::endEmbed(const std::shared_ptr<EmbedJob>& job)
{
    {
        std::lock_guard guard(job->run->lock);
        // Files a stop left untouched: with 10 in all and 7 done, 3 are left over. A run that was
        // not stopped leaves 0.
        lastEmbedLeftOver = job->run->stop ? std::max(0, job->run->total - job->run->done) : 0;
    }
    QList<EmbedWritten> batch;
    QList<EmbedFailure> failures;
    QList<EmbedFailure> refused;
    int allOK;
    {
        std::lock_guard guard(job->work->lock);
        batch.swap(job->work->ok);
        failures = job->work->resultFailures;
        refused = job->work->resultRefused;
        allOK = job->work->allOK;
    }
    for (const EmbedWritten& entry : std::as_const(batch))
        job->rewrote = job->rewrote || (entry.written && entry.written->wroteFile);
    job->embedded += applyEmbedBatch(batch).embedded;

    QList<EmbedFailure> all = job->early + refused;
    // Beeps only when the run came to nothing but refusals; a single success or real failure keeps
    // it silent.
    if (job->embedded == 0 && allOK == 0 && failures.isEmpty() && !all.isEmpty() && hooks().beep)
        hooks().beep();
    // Only a file really rewritten makes the catalog's undo of an edit stale; a
    // run of refusals leaves the slots as they were.
    if (job->rewrote) {
        redoAction.set(std::nullopt);
        redoInverseAction.reset();
        if (undoAction.get() && undoAction.get()->isEdit())
            clearUndo();
    }
    all += failures;

    // Summed while this run is still in embedRuns; after the removal below its files would be
    // missing from the final count.
    EmbedProgress totals;
    for (const auto& run : std::as_const(embedRuns)) {
        std::lock_guard guard(run->lock);
        totals.done += run->done;
        totals.total += run->total;
    }
    embedRuns.removeAll(job->run);
    embedRunsChanged(false);
    if (embedRuns.isEmpty()) {
        if (m_embedTicker) {
            // With a ticker present, the display runs on to the totals by itself and embedTick
            // publishes the finished count.
            embedEnding.set(totals);
        } else {
            embedProgress.set(std::nullopt);
            if (rebuildRuns.isEmpty())
                finishedCount.set(FinishedCount { totals.done, totals.total, false });
        }
    }
    // Released after the last batch is applied and before done is called, so done may start a new
    // run on the same items.
    for (const EmbedTarget& target : std::as_const(job->targets))
        writingIDs.remove(target.id);
    if (job->done)
        job->done(EmbedOutcome { job->embedded, all });
}

void ImageLibrary::resumeBusyWork()
{
    for (const QList<std::shared_ptr<FileWorkRun>>* runs : { &embedRuns, &rebuildRuns })
        for (const auto& run : *runs) {
            std::lock_guard guard(run->lock);
            run->paused = false;
        }
    if (addPaused())
        holdAdd(false);
}

} // namespace vt
