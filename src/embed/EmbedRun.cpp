/*
 * Collects the items with pending fields into targets, hands them to a detached worker thread and
 * takes the results into the library on the main thread. embedPendingLabels() registers the run
 * and starts the worker; poll() re-arms itself and applies what has been written so far; end()
 * applies the rest, settles the undo state and the count, and calls back. The two threads meet in
 * the run and the work, each read under its own lock. Items stay in writingIDs from the start to
 * end(), which keeps a second run off the same files.
 */
#include "embed/EmbedRun.h"

#include "embed/EmbedBatch.h"
#include "embed/EmbedWorker.h"
#include "embed/MetaFieldWriter.h"
#include "embed/PendingContribution.h"
#include "filestate/FileCalls.h"
#include "filestate/OwnFileChanges.h"
#include "library/FileWorkRun.h"
#include "library/StuckCallWatch.h"

#include <QTimer>

#include <algorithm>
#include <thread>

namespace vt {

namespace {

// Compares code points, not UTF-16 units, in which a character above U+FFFF would sort before
// U+FFFF itself. The edits thus get the same order however the pending set happens to list its
// fields.
bool fieldLess(MetaField a, MetaField b)
{
    const QList<uint> x = MetaFields::rawValue(a).toUcs4();
    const QList<uint> y = MetaFields::rawValue(b).toUcs4();
    return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
}

} // namespace

// One run as the main thread follows it, kept alive by the timer callback in poll(). `run` and
// `work` are shared with the worker; `embedded` and `rewrote` add up over the batches and are
// touched on the main thread alone.
struct EmbedRun::Job {
    std::shared_ptr<FileWorkRun> run;
    std::shared_ptr<EmbedWorker::Work> work;
    QList<EmbedTarget> targets;
    // Items refused before the run; they have no target and come first in the outcome's failures.
    QList<EmbedFailure> early;
    int embedded = 0;
    bool rewrote = false;
    EmbedDone done;
    // Each file is written to a copy renamed over it, a new file number: a
    // check meanwhile leaves the items alone.
    std::shared_ptr<OwnFileOperations::Mark> mark;
    // The worker's calls on the files, watched at each poll.
    std::unique_ptr<StuckCallWatch> watch;
};

EmbedRun::EmbedRun(ImageLibrary& library)
    : m_library(library)
    , m_count(library)
{
}

EmbedRun::~EmbedRun() = default;

// Turns the pending fields into edits plus a record of the values they write. A target can come
// back without edits: the worker then settles it with no write, as done if clearFields holds
// something, otherwise as a failure.
std::optional<EmbedTarget> EmbedRun::embedTarget(const ImageAsset& asset) const
{
    const auto pending = m_library.pendingEmbedFields->constFind(asset.id());
    if (pending == m_library.pendingEmbedFields->constEnd() || pending->isEmpty())
        return std::nullopt;
    QList<MetaField> fields(pending->cbegin(), pending->cend());
    std::stable_sort(fields.begin(), fields.end(), fieldLess);

    EmbedTarget target;
    target.id = asset.id();
    target.url = asset.path();
    using Kind = MetaFieldWriter::Value::Kind;
    for (MetaField field : std::as_const(fields)) {
        const MetaFieldWriter::Contribution answer = PendingContribution::of(field, asset, m_library);
        // Left out of clearFields too, so the target does not claim the field as handled.
        if (answer.kind == MetaFieldWriter::Contribution::Kind::notWritable)
            continue;
        // Set before the next test: a field with nothing to write still counts as handled, though
        // it adds no edit.
        target.clearFields.insert(field);
        if (answer.kind == MetaFieldWriter::Contribution::Kind::nothing)
            continue;
        const MetaFieldWriter::Value& value = answer.value;
        target.edits << LabelEmbed::FieldEdit { field, answer.tag, value };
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
    // Taken before the worker starts, since the item may change while its file is being written.
    target.labelAtStart = asset.label();
    if (const ExtendedMetadata* extended = asset.extendedMetadata())
        target.gpsTrustChoiceAtStart = extended->gpsTrustChoice();
    return target;
}

void EmbedRun::embedSelected(EmbedDone done)
{
    embedPendingLabels(m_library.selectedIDs.get(), std::move(done));
}

void EmbedRun::embedAllPending(EmbedDone done)
{
    embedPendingLabels(std::nullopt, std::move(done));
}

// Sorts the items into targets and early refusals, then starts one run for the targets. With no
// target, `done` is called before this returns; otherwise it comes from a later poll.
void EmbedRun::embedPendingLabels(const std::optional<IDSet>& limitedTo, EmbedDone done)
{
    QList<EmbedFailure> early;
    QList<EmbedTarget> targets;
    for (const ImageAsset& asset : m_library.assets.get()) {
        const QUuid id = asset.id();
        const auto pending = m_library.pendingEmbedFields->constFind(id);
        if (pending == m_library.pendingEmbedFields->constEnd() || pending->isEmpty())
            continue;
        if (limitedTo && !limitedTo->contains(id))
            continue;
        // Another run has this item in hand. It is passed over without a failure, so two runs
        // never write one file at once.
        if (m_library.writingIDs.contains(id))
            continue;
        if (const std::optional<Refusal> refused = m_library.refusal(id)) {
            early << EmbedFailure { asset.path(), refused->code() };
            continue;
        }
        if (std::optional<EmbedTarget> target = embedTarget(asset))
            targets << std::move(*target);
    }
    if (targets.isEmpty()) {
        // Beeps for refusals, not when there was simply nothing pending.
        if (!early.isEmpty())
            m_library.beep();
        if (done)
            done(EmbedOutcome { 0, early });
        return;
    }

    auto job = std::make_shared<Job>();
    job->run = std::make_shared<FileWorkRun>(int(targets.size()));
    job->work = std::make_shared<EmbedWorker::Work>();
    job->targets = targets;
    job->early = early;
    job->done = std::move(done);
    job->watch = std::make_unique<StuckCallWatch>(m_library, std::make_shared<FileCalls>());
    // Watcher events for the files about to be replaced are the application's own.
    QStringList paths;
    for (const EmbedTarget& target : std::as_const(targets))
        paths << target.url;
    // Noted before the worker exists, so that no write can come ahead of it.
    OwnFileChanges::shared().note(paths);
    IDSet ids;
    for (const EmbedTarget& target : std::as_const(targets))
        ids.insert(target.id);
    job->mark = m_library.ownFileOperations.begin(ids);
    m_library.writingIDs.unite(ids);
    // Read before the run joins the list, because runsChanged() compares the state before with the
    // state after. The count starts last, as it sums the listed runs.
    const bool wasEmpty = m_library.embedRuns.isEmpty();
    m_library.embedRuns << job->run;
    runsChanged(wasEmpty);
    m_count.start(seams.tickMilliseconds);

    // The worker holds its own copy of the targets and shares the rest, so the detached thread can
    // outlive both the job and this object.
    auto worker = std::make_shared<EmbedWorker>(
        job->work, job->run, targets, job->watch->calls(), EmbedWorker::Seams { seams.write, seams.guard });
    std::thread([worker] { (*worker)(); }).detach();
    poll(job);
}

void EmbedRun::poll(const std::shared_ptr<Job>& job)
{
    // Bound to `this`, so destroying the object cancels the poll and `done` is not called. The
    // timer is single-shot and re-armed after the batch is applied, so polls of a job do not
    // overlap.
    QTimer::singleShot(seams.batchMilliseconds, this, [this, job] {
        bool finished;
        QList<EmbedWritten> batch;
        {
            std::lock_guard guard(job->work->lock);
            finished = job->work->finished;
            // Swapped out under the lock and applied after it, so the worker is not held up by the
            // library's update. Once finished, the list is left for end() to take.
            if (!finished)
                batch.swap(job->work->ok);
        }
        if (finished) {
            end(job);
            return;
        }
        for (const EmbedWritten& entry : std::as_const(batch))
            job->rewrote = job->rewrote || (entry.written && entry.written->wroteFile);
        job->embedded += EmbedBatch::apply(m_library, batch).embedded;
        // A stopped run waits a moment for the files being written, never for
        // a call stuck on a drive that stopped answering: those files stay
        // pending and untouched, and what their writes give later is dropped.
        if (job->watch->look(job->run->stopRequested())) {
            end(job);
            return;
        }
        poll(job);
    });
}

// Runs once per job, either after the worker finished or when the watch gave up on it. In the
// second case the worker may still be going, so its lists are read under the lock.
void EmbedRun::end(const std::shared_ptr<Job>& job)
{
    {
        std::lock_guard guard(job->run->lock);
        // A stopped run with 100 files of which 37 are done leaves 63; a run that was not stopped
        // leaves 0.
        m_library.lastEmbedLeftOver = job->run->stop ? std::max(0, job->run->total - job->run->done) : 0;
    }
    QList<EmbedWritten> batch;
    QList<EmbedFailure> failures;
    QList<EmbedFailure> refused;
    int allOK;
    {
        std::lock_guard guard(job->work->lock);
        batch.swap(job->work->ok);
        // An abandoned run ends before its worker has sorted what failed.
        const bool finished = job->work->finished;
        failures = finished ? job->work->resultFailures : job->work->failures;
        refused = finished ? job->work->resultRefused : job->work->refused;
        allOK = job->work->allOK;
    }
    job->watch->end();
    for (const EmbedWritten& entry : std::as_const(batch))
        job->rewrote = job->rewrote || (entry.written && entry.written->wroteFile);
    job->embedded += EmbedBatch::apply(m_library, batch).embedded;

    QList<EmbedFailure> all = job->early + refused;
    // Beeps when refusals are all that came of the run; an embedded file or any other failure
    // keeps it silent.
    if (job->embedded == 0 && allOK == 0 && failures.isEmpty() && !all.isEmpty())
        m_library.beep();
    // Only a file really rewritten makes the catalog's undo of an edit stale; a
    // run of refusals leaves the slots as they were.
    if (job->rewrote) {
        m_library.redoAction.set(std::nullopt);
        m_library.redoInverseAction.reset();
        // An undo that is not an edit survives the rewrite, while redo is dropped whatever it
        // holds.
        if (m_library.undoAction.get() && m_library.undoAction.get()->isEdit())
            m_library.clearUndo();
    }
    all += failures;

    // Summed while this run is still listed; after its removal the last run's final count would
    // come out as zero.
    EmbedProgress totals;
    for (const auto& run : std::as_const(m_library.embedRuns)) {
        std::lock_guard guard(run->lock);
        totals.done += run->done;
        totals.total += run->total;
    }
    m_library.embedRuns.removeAll(job->run);
    runsChanged(false);
    if (m_library.embedRuns.isEmpty()) {
        // With the ticker running, EmbedCount::tick() carries the display to the end and sets the
        // finished count; without it nobody would, so that is done here.
        if (m_count.running()) {
            m_library.embedEnding.set(totals);
        } else {
            m_library.embedProgress.set(std::nullopt);
            if (m_library.rebuildRuns.isEmpty())
                m_library.finishedCount.set(FinishedCount { totals.done, totals.total, false });
        }
    }
    for (const EmbedTarget& target : std::as_const(job->targets))
        m_library.writingIDs.remove(target.id);
    // The items hold the written files' identities and stamps now.
    job->mark->end();
    // Comes last, when the items are released and the run is off the list, so the callback may
    // start another run.
    if (job->done)
        job->done(EmbedOutcome { job->embedded, all });
}

// Acts when the list goes from empty to filled or back, so runs that overlap pause the reader once
// and the last one resumes it. end() passes false because its own run was still listed.
void EmbedRun::runsChanged(bool wasEmpty)
{
    const bool nowEmpty = m_library.embedRuns.isEmpty();
    if (wasEmpty == nowEmpty || !m_library.detailsReader)
        return;
    // The details reader waits while files are being written.
    m_library.detailsReader->setPaused(!nowEmpty);
}

} // namespace vt
