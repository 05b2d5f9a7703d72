/*
 * Fills in the metadata of catalog items still marked as pending, eight at a time, without holding
 * up the main thread. A pass is posted, begins once thumbnails are made, then goes round: pick a
 * group, wait for its reads on a pool thread, apply the results on the main thread, pick again. It
 * ends when no eligible item is left, or winds down after a stop. Every queued step shares one
 * pass object, whose cancelled flag tells it that the library has let go. The rest composes the
 * log lines that measure the reads.
 */
#include "library/ImageLibrary.h"

#include "details/ItemReader.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "filestate/FileStateMerge.h"
#include "metadata/MediaFormatsWords.h"
#include "metadata/ReadingPool.h"
#include "platform/MainDelivery.h"

#include <QLocale>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace vt {

namespace {

// Used twice per round: for the group that is waited for and for the lookahead, so at most 16
// reads are asked for at once.
constexpr int kGroupSize = 8;
// How often a waiting pass looks again.
constexpr std::chrono::milliseconds kEmbedWait { 500 };

// The diagnostic log keeps nothing in this build; the lines are composed all the same.
void toDiagnosticLog(const QString& line)
{
    Q_UNUSED(line)
}

// Asked when items are chosen and again in readOne just before the file is opened, since a drive
// can go away in between.
bool unreachable(const QString& path)
{
    const auto& seam = ImageLibrary::detailsSeams().driveKnownUnreachable;
    return seam ? seam(path) : DriveStatus::shared().isKnownUnreachable(path);
}

} // namespace

// One run of the pending-details pass. Lives while its steps are queued; the
// library drops its hold when the pass is stopped or ends.
struct ImageLibrary::DetailsPass {
    // Set by stopDetails. Queued steps hold the pass themselves, so they still see this after the
    // library has dropped its pointer.
    bool cancelled = false;
    // From the first step of the body to its last.
    bool running = false;
    // Null until detailsBegin makes it; a pass cancelled before that returns early and never
    // touches it.
    std::shared_ptr<DetailsReader<DetailsRead>> reader;
    double started = 0;
    // The process-wide ExifTool counters as they stood when the pass began. They are subtracted
    // later: 120 at the start and 150 now means 30 reads for this pass.
    long long exifToolReads = 0;
    double exifToolSeconds = 0;
    DetailsIO::Totals::Snapshot io;
    // Ids already put in a group. Nothing is taken out again, so an item whose read failed stays
    // pending but is not picked twice, and the pass can come to an end.
    IDSet queued;
    std::vector<DetailsReader<DetailsRead>::Job> group;
    // Items whose group has come back, failed reads included.
    int read = 0;
    SidecarProblems problems;
};

namespace {

// Reads through the ExifTool pool since the pass began, and the seconds they took.
std::pair<long long, double> exifToolSince(const auto& pass)
{
    // Both counters are read under one lock, so the count and the seconds belong together.
    ReadingPool::Stats& stats = ReadingPool::stats();
    std::lock_guard lock(stats.l);
    return { stats.n - pass.exifToolReads, stats.t - pass.exifToolSeconds };
}

} // namespace

// One set for the whole process, handed out by reference so it can be changed. An empty member
// means the real function is used. readOne is picked up when a pass begins, driveKnownUnreachable
// on each call.
ImageLibrary::DetailsSeams& ImageLibrary::detailsSeams()
{
    static DetailsSeams seams;
    return seams;
}

void ImageLibrary::installDetailsPasses()
{
    OpeningPasses& passes = openingPasses();
    passes.readPendingDetails = [](ImageLibrary& library) { library.readPendingDetails(); };
    passes.readPendingAudioInfo = [](ImageLibrary& library) { library.readPendingAudioInfo(); };
    passes.readVideoMakes = [](ImageLibrary& library) { library.readVideoMakes(); };
    passes.upgradeCaptureDates = [](ImageLibrary& library) { library.upgradeCaptureDates(); };
    passes.keepUTCVideoDatesInUTC = [](ImageLibrary& library) { library.keepUTCVideoDatesInUTC(); };
    passes.fillVideoDetailsFromStore = [](ImageLibrary& library) { library.fillVideoDetailsFromStore(); };
    passes.rereadOldDJIGPSStatus = [](ImageLibrary& library) { library.rereadOldDJIGPSStatus(); };
    hooks().fillLocationZones = [](ImageLibrary& library) { library.fillLocationZones(); };
}

// The drive is asked last, after the lookups in memory have ruled out what they can. Eligibility
// is judged afresh on each scan, so an item that goes missing during a pass is simply left out.
bool ImageLibrary::detailsEligible(const ImageAsset& asset, const IDSet& queued) const
{
    const std::optional<AssetMetadata>& metadata = asset.metadata();
    if (!metadata || metadata->detailsPending != true)
        return false;
    if (queued.contains(asset.id()) || stoppedIDs.contains(asset.id()))
        return false;
    const auto note = fileNotes->constFind(asset.id());
    // Missing, changed or noted files are merged into one reason; any reason at all keeps the item
    // out.
    if (FileStateMerge::unavailableReason(missingIDs->contains(asset.id()), changedIDs->contains(asset.id()),
            note == fileNotes->constEnd() ? std::nullopt : std::optional<FileNote>(*note)))
        return false;
    return !unreachable(asset.path());
}

// The pass is stored before its body is posted, so a second call made in the meantime finds it and
// returns. The guarded pointer covers a library destroyed before delivery.
void ImageLibrary::readPendingDetails()
{
    if (m_detailsPass || isClosed)
        return;
    auto pass = std::make_shared<DetailsPass>();
    m_detailsPass = pass;
    QPointer<ImageLibrary> self(this);
    MainDelivery::post([self, pass] {
        if (self)
            self->detailsBegin(pass);
    });
}

// Clears at once all that the pass was showing, because its remaining steps may arrive later and
// must not touch it. The flag has to be set before the pointer is dropped, as nothing here can
// reach the pass afterwards.
void ImageLibrary::stopDetails()
{
    if (m_detailsPass)
        m_detailsPass->cancelled = true;
    m_detailsPass.reset();
    detailsProgress.set(std::nullopt);
    if (detailsReader)
        detailsReader->stop();
    detailsReader.reset();
    emitPhases(true);
    setAddStage(AddStage::none);
}

void ImageLibrary::detailsBegin(const std::shared_ptr<DetailsPass>& pass)
{
    // Pictures come before details: wait while the catalog's pictures are made.
    if (thumbnailsLoading && !pass->cancelled) {
        QPointer<ImageLibrary> self(this);
        QTimer::singleShot(kEmbedWait, [self, pass] {
            if (self)
                self->detailsBegin(pass);
        });
        return;
    }
    // Stopped before it began: the stop has cleared what the pass would show.
    if (pass->cancelled)
        return;
    if (addStage.get() != AddStage::none)
        setAddStage(AddStage::details);
    pass->running = true;
    detailsRunning = true;

    // Taken after the wait for thumbnails, so the logged rate covers reading only.
    pass->started = clock.uptime();
    {
        ReadingPool::Stats& stats = ReadingPool::stats();
        std::lock_guard lock(stats.l);
        pass->exifToolReads = stats.n;
        pass->exifToolSeconds = stats.t;
    }
    // The largest read is a maximum and can't be subtracted like the other totals, so it is reset
    // here and later used as it stands.
    DetailsIO::totals().resetLargest();
    pass->io = DetailsIO::totals().snapshot();

    // The total is fixed here. Items that become eligible later are read too, which is why
    // progress is capped when it is advanced.
    int count = 0;
    for (const ImageAsset& asset : assets.get())
        if (detailsEligible(asset, pass->queued))
            ++count;
    if (count > 0)
        detailsProgress.set(WorkCount { 0, count });

    const auto& seam = detailsSeams().readOne;
    // The reader gets two functions: one that names the volume a path lies on, with "/" when there
    // is none, and one that reads a single file.
    pass->reader = std::make_shared<DetailsReader<DetailsRead>>(
        [](const QString& url) { return FileStateCheck::volumesRoot(url).value_or(QStringLiteral("/")); },
        seam ? seam : &ImageLibrary::readOne);
    // The library's own hold, through which stopDetails can stop reads under way.
    detailsReader = pass->reader;

    if (pass->cancelled) {
        detailsCancelledEnd(pass);
        return;
    }
    detailsCycle(pass);
}

// Each round passes through here. The pause is set both ways every time, so the reader resumes in
// the first round that finds no embedding left.
void ImageLibrary::detailsCycle(const std::shared_ptr<DetailsPass>& pass)
{
    // Embedding goes first; the reader starts nothing new meanwhile.
    pass->reader->setPaused(!embedRuns.isEmpty());
    if (!embedRuns.isEmpty() && !pass->cancelled) {
        QPointer<ImageLibrary> self(this);
        QTimer::singleShot(kEmbedWait, [self, pass] {
            if (self)
                self->detailsCycle(pass);
            else
                pass->reader->stop();
        });
        return;
    }
    detailsGroup(pass);
}

// Scans the catalog from its start each round. With 20 eligible items, round one takes 1 to 8 and
// looks ahead to 9 to 16, round two takes 9 to 16 and looks ahead to 17 to 20, round three takes
// 17 to 20, and round four finds nothing and ends the pass.
void ImageLibrary::detailsGroup(const std::shared_ptr<DetailsPass>& pass)
{
    using Job = DetailsReader<DetailsRead>::Job;
    std::vector<Job> group;
    std::vector<Job> lookahead;
    for (const ImageAsset& asset : assets.get()) {
        if (group.size() < std::size_t(kGroupSize)) {
            if (detailsEligible(asset, pass->queued))
                group.push_back(Job { asset.id(), asset.path() });
        } else if (lookahead.size() < std::size_t(kGroupSize)) {
            // The group's ids enter the queued set only after this scan, so another item with the
            // same id has to be kept out by hand.
            if (detailsEligible(asset, pass->queued)
                && std::none_of(
                    group.begin(), group.end(), [&](const Job& job) { return job.id == asset.id(); }))
                lookahead.push_back(Job { asset.id(), asset.path() });
        } else {
            break;
        }
    }
    if (group.empty()) {
        detailsNormalEnd(pass);
        return;
    }
    // The group is asked for before the lookahead because it is the one waited for. Lookahead ids
    // are not marked as queued; otherwise the next round would skip them and their results would
    // never be applied.
    pass->reader->want(group);
    for (const Job& job : group)
        pass->queued.insert(job.id);
    if (!lookahead.empty())
        pass->reader->want(lookahead);
    pass->group = group;

    // The wait for the group blocks a worker, never the main thread.
    QPointer<ImageLibrary> self(this);
    std::shared_ptr<DetailsReader<DetailsRead>> reader = pass->reader;
    QThreadPool::globalInstance()->start([self, pass, reader, group] {
        // The worker uses only its own copies of the reader and the group; the pass and the
        // library are touched again only after delivery to the main thread.
        std::vector<DetailsRead> results = reader->results(group);
        MainDelivery::post([self, pass, reader, results = std::move(results)] {
            if (!self) {
                reader->stop();
                return;
            }
            if (pass->cancelled) {
                self->detailsCancelledEnd(pass);
                return;
            }
            QList<DetailsResult> pairs;
            // Results are matched to jobs by position, so the reader must return one for each job,
            // in the order asked.
            for (std::size_t i = 0; i < pass->group.size(); ++i)
                pairs << DetailsResult { pass->group[i].id, results[i].metadata, results[i].label };
            const SidecarProblems problems = self->applyDetails(pairs);
            pass->problems.unreadable += problems.unreadable;
            pass->problems.damaged += problems.damaged;
            const int size = int(pass->group.size());
            pass->read += size;

            // The mark outlives a pass. If the last one left it at 200, a new pass at 8 would
            // otherwise log nothing until it reached 300.
            if (pass->read < self->detailsLogged)
                self->detailsLogged = 0;
            // Whole-number division logs once per hundred crossed: in groups of eight, 96 is
            // silent, 104 logs, and the next line comes at 200.
            if (self->detailsLogged / 100 < pass->read / 100) {
                self->detailsLogged = pass->read;
                const auto [reads, seconds] = exifToolSince(*pass);
                toDiagnosticLog(
                    detailsRunningLine(pass->read, self->clock.uptime() - pass->started, reads, seconds)
                    + detailsIOWords(pass->io));
            }
            if (const std::optional<WorkCount> progress = self->detailsProgress.get())
                self->detailsProgress.set(
                    WorkCount { std::min(progress->done + size, progress->total), progress->total });
            // Checked again because applying the results may itself have led to a stop.
            if (pass->cancelled) {
                self->detailsCancelledEnd(pass);
                return;
            }
            self->detailsCycle(pass);
        });
    });
}

// The pass is dropped first, so a new one can be asked for from here on. The audio and video
// follow-ups come after the details have been applied, and the running flag falls last.
void ImageLibrary::detailsNormalEnd(const std::shared_ptr<DetailsPass>& pass)
{
    m_detailsPass.reset();
    detailsProgress.set(std::nullopt);
    detailsReader.reset();
    if (pass->problems.unreadable + pass->problems.damaged > 0)
        flashStatus(MediaFormats::sidecarProblemWords(pass->problems.unreadable, pass->problems.damaged),
            std::nullopt);
    readPendingAudioInfo();
    readVideoMakes();
    if (pass->read >= 1) {
        const auto [reads, seconds] = exifToolSince(*pass);
        toDiagnosticLog(detailsDoneLine(pass->read, clock.uptime() - pass->started, reads, seconds)
            + detailsIOWords(pass->io));
    }
    detailsEnded(pass->read);
    askSharpen();
    if (!sharpenProgress.get())
        emitPhases(false);
    pass->reader->stop();
    pass->running = false;
    detailsRunning = false;
}

// Leaves progress and stage alone: stopDetails has already cleared them, and a newer pass may be
// showing its own.
void ImageLibrary::detailsCancelledEnd(const std::shared_ptr<DetailsPass>& pass)
{
    pass->reader->stop();
    pass->running = false;
    // A pass started after the stop may already be under way: it owns the flag now.
    if (!m_detailsPass || !m_detailsPass->running)
        detailsRunning = false;
}

// The default read function. It uses no library object, and an empty result leaves the item
// pending.
ImageLibrary::DetailsRead ImageLibrary::readOne(const QString& path)
{
    if (unreachable(path))
        return {};
    DetailsIO::Box box;
    // The box is a local that collects this read's counts, so it must be unhooked before the
    // function returns.
    DetailsIO::setBox(&box);
    ItemReader::Read read = ItemReader::readMetadataAndLabel(path, false, false);
    DetailsIO::setBox(nullptr);
    DetailsIO::totals().add(box.f, path.section(QLatin1Char('/'), -1));

    DetailsRead out;
    out.label = read.label;
    // A failed read leaves the item pending for a later pass.
    if (ItemReader::succeeded(read, path))
        out.metadata = std::move(read.metadata);
    return out;
}

// Works on a copy of the catalog and sets it once at the end. Should an id occur twice in the
// results, the first one counts.
ImageLibrary::SidecarProblems ImageLibrary::applyDetails(const QList<DetailsResult>& results)
{
    QHash<QUuid, const DetailsResult*> byID;
    for (const DetailsResult& result : results)
        if (!byID.contains(result.id))
            byID.insert(result.id, &result);

    Items items = assets.get();
    SidecarProblems problems;
    IDSet labelled;
    const IDMap<QSet<MetaField>>& pending = pendingEmbedFields.get();
    for (ImageAsset& item : items) {
        const auto found = byID.constFind(item.id());
        if (found == byID.constEnd())
            continue;
        // The item may have been filled while its file was being read; then the whole result is
        // dropped, its label too.
        if (!item.metadata() || item.metadata()->detailsPending != true)
            continue;
        const DetailsResult& result = **found;
        if (result.metadata) {
            item.setMetadata(result.metadata);
            if (const ExtendedMetadata* record = result.metadata->extendedMetadata.get()) {
                if (record->sidecarUnreadable())
                    problems.unreadable += 1;
                if (record->sidecarDamaged())
                    problems.damaged += 1;
            }
        }
        // The file's label fills a gap only. It is applied even when the metadata failed, but not
        // while a label for this item still waits to be embedded.
        if (result.label && !item.label()) {
            const auto fields = pending.constFind(item.id());
            if (fields == pending.constEnd() || !fields->contains(MetaField::label)) {
                item.setLabel(result.label);
                labelled.insert(item.id());
            }
        }
    }
    assets.set(std::move(items));
    if (!labelled.isEmpty())
        revealNewlyAddedUnderFilter(labelled);
    return problems;
}

QString ImageLibrary::detailsIOWords(const DetailsIO::Totals::Snapshot& since)
{
    const DetailsIO::Totals::Snapshot now = DetailsIO::totals().snapshot();
    const std::int64_t files = now.files - since.files;
    // The divisor is at least 1, so a pass without files gives 0. Three files and 450,000 bytes
    // give 150 KB each.
    const double perFile = double(now.own - since.own) / double(files < 2 ? 1 : files) / 1000.0;
    return QStringLiteral(
        "; from the drive: Vantorelle’s own reads %1 KB a file on average, largest %2 KB (%3); "
        "files opened by Exiv2 %4, FFmpeg %5, ExifTool %6")
        .arg(QString::number(perFile, 'f', 0), QString::number(double(now.largest) / 1000.0, 'f', 0),
            now.largestName.isEmpty() ? QStringLiteral("-") : now.largestName)
        .arg(now.imageIO - since.imageIO)
        .arg(now.avFoundation - since.avFoundation)
        .arg(now.exifTool - since.exifTool);
}

// Time is floored at a millisecond so the rate never divides by zero; 104 items in 52 seconds give
// 2.0 a second.
QString ImageLibrary::detailsRunningLine(
    int read, double seconds, long long exifToolReads, double exifToolSeconds)
{
    return QStringLiteral(
        "VT-DETAILS %1 read in %2 s (%3 a second); through ExifTool %4, ExifTool's time %5 s")
        .arg(QLocale().toString(read), QString::number(seconds, 'f', 1),
            QString::number(double(read) / std::max(seconds, 0.001), 'f', 1))
        .arg(exifToolReads)
        .arg(QString::number(exifToolSeconds, 'f', 1));
}

QString ImageLibrary::detailsDoneLine(
    int read, double seconds, long long exifToolReads, double exifToolSeconds)
{
    return QStringLiteral("VT-DETAILS done: %1 read in %2 s; through ExifTool %3, ExifTool's time %4 s")
        .arg(QLocale().toString(read), QString::number(seconds, 'f', 1))
        .arg(exifToolReads)
        .arg(QString::number(exifToolSeconds, 'f', 1));
}

} // namespace vt
