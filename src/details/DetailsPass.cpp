#include "details/DetailsPass.h"

#include "details/ItemReader.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "filestate/FileStateMerge.h"
#include "library/ImageLibrary.h"
#include "metadata/MediaFormatsWords.h"
#include "metadata/ReadingPool.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace vt {

namespace {

constexpr int kGroupSize = 8;
// How often a waiting pass looks again.
constexpr std::chrono::milliseconds kEmbedWait { 500 };

// The diagnostic log keeps nothing in this build; the lines are composed all the same.
void toDiagnosticLog(const QString& line)
{
    Q_UNUSED(line)
}

bool unreachable(const std::function<bool(const QString&)>& seam, const QString& path)
{
    return seam ? seam(path) : DriveStatus::shared().isKnownUnreachable(path);
}

} // namespace

// One run of the pending-details pass. Lives while its steps are queued; the
// pass drops its hold when the run is stopped or ends.
struct DetailsPass::Run {
    bool cancelled = false;
    // From the first step of the body to its last.
    bool running = false;
    std::shared_ptr<DetailsReader<DetailsRead>> reader;
    double started = 0;
    long long exifToolReads = 0;
    double exifToolSeconds = 0;
    DetailsIO::Totals::Snapshot io;
    QSet<QUuid> queued;
    // The first group and the one after it, as the first look off the main
    // thread chose them; taken by the first group while the library is still
    // as that look saw it.
    std::optional<Pick> firstPick;
    Moment firstPickAt;
    std::vector<DetailsReader<DetailsRead>::Job> group;
    int read = 0;
    SidecarProblems problems;
};

namespace {

// Reads through the ExifTool pool since the pass began, and the seconds they took.
std::pair<long long, double> exifToolSince(const auto& pass)
{
    ReadingPool::Stats& stats = ReadingPool::stats();
    std::lock_guard lock(stats.l);
    return { stats.n - pass.exifToolReads, stats.t - pass.exifToolSeconds };
}

} // namespace

DetailsPass::DetailsPass(ImageLibrary& library)
    : m_library(library)
    , m_audioVideo(library, seams)
    , m_sidecars(library, seams)
{
}

DetailsPass::~DetailsPass() = default;

struct DetailsPass::Eligibility {
    ImageLibrary::IDSet stopped;
    ImageLibrary::IDSet missing;
    ImageLibrary::IDSet changed;
    ImageLibrary::IDMap<FileNote> notes;
    std::function<bool(const QString&)> driveKnownUnreachable;

    bool operator()(const ImageAsset& asset, const QSet<QUuid>& queued) const
    {
        const std::optional<AssetMetadata>& metadata = asset.metadata();
        if (!metadata || metadata->detailsPending != true)
            return false;
        if (queued.contains(asset.id()) || stopped.contains(asset.id()))
            return false;
        const auto note = notes.constFind(asset.id());
        if (FileStateMerge::unusable(missing.contains(asset.id()), changed.contains(asset.id()),
                note == notes.constEnd() ? nullptr : &*note))
            return false;
        return !unreachable(driveKnownUnreachable, asset.path());
    }
};

namespace {

// The group to read next and the one after it, in the order of the list.
template <typename Eligible>
DetailsPass::Pick pickGroups(const ImageLibrary::Items& items, const Eligible& eligible,
    const QSet<QUuid>& queued, int* count = nullptr)
{
    DetailsPass::Pick pick;
    for (const ImageAsset& asset : items) {
        const bool full = pick.group.size() >= std::size_t(kGroupSize);
        if (full && pick.lookahead.size() >= std::size_t(kGroupSize) && !count)
            break;
        if (!eligible(asset, queued))
            continue;
        if (count)
            ++*count;
        if (!full)
            pick.group.push_back({ asset.id(), asset.path() });
        else if (pick.lookahead.size() < std::size_t(kGroupSize)
            && std::none_of(pick.group.begin(), pick.group.end(),
                [&](const DetailsPass::Job& job) { return job.id == asset.id(); }))
            pick.lookahead.push_back({ asset.id(), asset.path() });
    }
    return pick;
}

} // namespace

DetailsPass::Eligibility DetailsPass::eligibilityNow() const
{
    return Eligibility { m_library.stoppedIDs, m_library.missingIDs.get(), m_library.changedIDs.get(),
        m_library.fileNotes.get(), seams.driveKnownUnreachable };
}

DetailsPass::Moment DetailsPass::momentNow() const
{
    return { m_library.assets.revision(), m_library.missingIDs.revision(), m_library.changedIDs.revision(),
        m_library.fileNotes.revision() };
}

bool DetailsPass::eligible(const ImageAsset& asset, const QSet<QUuid>& queued) const
{
    return eligibilityNow()(asset, queued);
}

void DetailsPass::readPendingDetails()
{
    if (m_pass || m_library.isClosed)
        return;
    auto pass = std::make_shared<Run>();
    m_pass = pass;
    QPointer<DetailsPass> self(this);
    MainDelivery::post([self, pass] {
        if (self)
            self->begin(pass);
    });
}

void DetailsPass::stopDetails()
{
    if (m_pass)
        m_pass->cancelled = true;
    m_pass.reset();
    m_library.detailsProgress.set(std::nullopt);
    if (m_library.detailsReader)
        m_library.detailsReader->stop();
    m_library.detailsReader.reset();
    m_library.emitPhases(true);
    m_library.setAddStage(AddStage::none);
}

void DetailsPass::begin(const std::shared_ptr<Run>& pass)
{
    // Stopped before it began: the stop has cleared what the pass would show.
    if (pass->cancelled)
        return;
    if (m_library.addStage.get() != AddStage::none)
        m_library.setAddStage(AddStage::details);
    pass->running = true;
    m_library.detailsRunning = true;

    pass->started = m_library.clock.uptime();
    {
        ReadingPool::Stats& stats = ReadingPool::stats();
        std::lock_guard lock(stats.l);
        pass->exifToolReads = stats.n;
        pass->exifToolSeconds = stats.t;
    }
    DetailsIO::totals().resetLargest();
    pass->io = DetailsIO::totals().snapshot();
    look(pass);
}

void DetailsPass::look(const std::shared_ptr<Run>& pass)
{
    // Counting the pending items walks the whole list: at a million items that
    // took a tenth of a second of the opening's turn, twice with the first
    // group's walk. Both are done in one walk off the main thread, over a copy
    // of the list and of what eligibility reads.
    QPointer<DetailsPass> self(this);
    WorkPool::start(
        [self, pass, items = m_library.assets.get(), rules = eligibilityNow(), seen = momentNow()]() mutable {
            int count = 0;
            Pick pick = pickGroups(items, rules, {}, &count);
            // Held on, the copy would keep every item the library replaces meanwhile.
            items = {};
            MainDelivery::post([self, pass, count, seen, pick = std::move(pick)]() mutable {
                if (self)
                    self->looked(pass, count, seen, std::move(pick));
            });
        });
}

void DetailsPass::looked(const std::shared_ptr<Run>& pass, int count, const Moment& seen, Pick pick)
{
    if (pass->cancelled) {
        cancelledEnd(pass);
        return;
    }
    // What the look read changed meanwhile: it looks again.
    if (seen != momentNow()) {
        look(pass);
        return;
    }
    if (count > 0)
        m_library.detailsProgress.set(WorkCount { 0, count });
    pass->firstPick = std::move(pick);
    pass->firstPickAt = seen;

    DetailsReader<DetailsRead>::ReadOne read = seams.readOne;
    if (!read)
        read = [unreachable = seams.driveKnownUnreachable](
                   const QString& path) { return readOne(path, unreachable); };
    pass->reader = std::make_shared<DetailsReader<DetailsRead>>(
        [](const QString& url) { return FileStateCheck::volumesRoot(url).value_or(QStringLiteral("/")); },
        std::move(read));
    m_library.detailsReader = pass->reader;

    if (pass->cancelled) {
        cancelledEnd(pass);
        return;
    }
    cycle(pass);
}

void DetailsPass::cycle(const std::shared_ptr<Run>& pass)
{
    // Embedding goes first; the reader starts nothing new meanwhile.
    pass->reader->setPaused(!m_library.embedRuns.isEmpty());
    if (!m_library.embedRuns.isEmpty() && !pass->cancelled) {
        QPointer<DetailsPass> self(this);
        QTimer::singleShot(kEmbedWait, [self, pass] {
            if (self)
                self->cycle(pass);
            else
                pass->reader->stop();
        });
        return;
    }
    group(pass);
}

void DetailsPass::group(const std::shared_ptr<Run>& pass)
{
    // The first look's choice holds while the library is as it saw it; only
    // a stop since then takes items out of it.
    std::optional<Pick> first = std::exchange(pass->firstPick, std::nullopt);
    if (first && pass->firstPickAt != momentNow())
        first.reset();
    Pick pick
        = first ? std::move(*first) : pickGroups(m_library.assets.get(), eligibilityNow(), pass->queued);
    if (first) {
        const auto stopped = [this](const Job& job) { return m_library.stoppedIDs.contains(job.id); };
        std::erase_if(pick.group, stopped);
        std::erase_if(pick.lookahead, stopped);
    }
    std::vector<Job>& group = pick.group;
    std::vector<Job>& lookahead = pick.lookahead;
    if (group.empty()) {
        normalEnd(pass);
        return;
    }
    pass->reader->want(group);
    for (const Job& job : group)
        pass->queued.insert(job.id);
    if (!lookahead.empty())
        pass->reader->want(lookahead);
    pass->group = group;

    // The wait for the group blocks a worker, never the main thread.
    QPointer<DetailsPass> self(this);
    std::shared_ptr<DetailsReader<DetailsRead>> reader = pass->reader;
    WorkPool::start([self, pass, reader, group] {
        std::vector<DetailsRead> results = reader->results(group);
        MainDelivery::post([self, pass, reader, results = std::move(results)] {
            if (!self) {
                reader->stop();
                return;
            }
            if (pass->cancelled) {
                self->cancelledEnd(pass);
                return;
            }
            ImageLibrary& library = self->m_library;
            QList<DetailsResult> pairs;
            for (std::size_t i = 0; i < pass->group.size(); ++i)
                pairs << DetailsResult { pass->group[i].id, results[i].metadata, results[i].label };
            const SidecarProblems problems = self->applyDetails(pairs);
            pass->problems.unreadable += problems.unreadable;
            pass->problems.damaged += problems.damaged;
            const int size = int(pass->group.size());
            pass->read += size;

            if (pass->read < self->detailsLogged)
                self->detailsLogged = 0;
            if (self->detailsLogged / 100 < pass->read / 100) {
                self->detailsLogged = pass->read;
                const auto [reads, seconds] = exifToolSince(*pass);
                toDiagnosticLog(
                    detailsRunningLine(pass->read, library.clock.uptime() - pass->started, reads, seconds)
                    + detailsIOWords(pass->io));
            }
            if (const std::optional<WorkCount> progress = library.detailsProgress.get())
                library.detailsProgress.set(
                    WorkCount { std::min(progress->done + size, progress->total), progress->total });
            if (pass->cancelled) {
                self->cancelledEnd(pass);
                return;
            }
            self->cycle(pass);
        });
    });
}

void DetailsPass::normalEnd(const std::shared_ptr<Run>& pass)
{
    m_pass.reset();
    m_library.detailsProgress.set(std::nullopt);
    m_library.detailsReader.reset();
    if (pass->problems.unreadable + pass->problems.damaged > 0)
        m_library.flashStatus(
            MediaFormats::sidecarProblemWords(pass->problems.unreadable, pass->problems.damaged),
            std::nullopt);
    m_audioVideo.readPendingAudioInfo();
    m_audioVideo.readVideoMakes();
    if (pass->read >= 1) {
        const auto [reads, seconds] = exifToolSince(*pass);
        toDiagnosticLog(detailsDoneLine(pass->read, m_library.clock.uptime() - pass->started, reads, seconds)
            + detailsIOWords(pass->io));
    }
    m_library.detailsEnded(pass->read);
    // Details do not wait for pictures: sharpening and the add's summary
    // follow whichever of the two ends last.
    if (m_library.thumbnailsLoading) {
        m_library.sharpenWhenPicturesEnd = true;
    } else {
        m_library.sharpenPreviews();
        if (!m_library.sharpenProgress.get())
            m_library.emitPhases(false);
    }
    pass->reader->stop();
    pass->running = false;
    m_library.detailsRunning = false;
}

void DetailsPass::cancelledEnd(const std::shared_ptr<Run>& pass)
{
    // Stopped during the first look, the pass has no reader yet.
    if (pass->reader)
        pass->reader->stop();
    pass->running = false;
    // A pass started after the stop may already be under way: it owns the flag now.
    if (!m_pass || !m_pass->running)
        m_library.detailsRunning = false;
}

DetailsRead DetailsPass::readOne(
    const QString& path, const std::function<bool(const QString&)>& driveKnownUnreachable)
{
    if (unreachable(driveKnownUnreachable, path))
        return {};
    DetailsIO::Box box;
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

DetailsPass::SidecarProblems DetailsPass::applyDetails(const QList<DetailsResult>& results)
{
    QHash<QUuid, const DetailsResult*> byID;
    for (const DetailsResult& result : results)
        if (!byID.contains(result.id))
            byID.insert(result.id, &result);

    ImageLibrary::Items items = m_library.assets.get();
    SidecarProblems problems;
    ImageLibrary::IDSet labelled;
    const ImageLibrary::IDMap<MetaFieldSet>& pending = m_library.pendingEmbedFields.get();
    for (ImageAsset& item : items) {
        const auto found = byID.constFind(item.id());
        if (found == byID.constEnd())
            continue;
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
        if (result.label && !item.label()) {
            const auto fields = pending.constFind(item.id());
            if (fields == pending.constEnd() || !fields->contains(MetaField::label)) {
                item.setLabel(result.label);
                labelled.insert(item.id());
            }
        }
    }
    m_library.assets.set(std::move(items));
    if (!labelled.isEmpty())
        m_library.revealNewlyAddedUnderFilter(labelled);
    return problems;
}

QString DetailsPass::detailsIOWords(const DetailsIO::Totals::Snapshot& since)
{
    const DetailsIO::Totals::Snapshot now = DetailsIO::totals().snapshot();
    const std::int64_t files = now.files - since.files;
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

QString DetailsPass::detailsRunningLine(
    int read, double seconds, long long exifToolReads, double exifToolSeconds)
{
    return QStringLiteral(
        "VT-DETAILS %1 read in %2 s (%3 a second); through ExifTool %4, ExifTool's time %5 s")
        .arg(QLocale().toString(read), QString::number(seconds, 'f', 1),
            QString::number(double(read) / std::max(seconds, 0.001), 'f', 1))
        .arg(exifToolReads)
        .arg(QString::number(exifToolSeconds, 'f', 1));
}

QString DetailsPass::detailsDoneLine(
    int read, double seconds, long long exifToolReads, double exifToolSeconds)
{
    return QStringLiteral("VT-DETAILS done: %1 read in %2 s; through ExifTool %3, ExifTool's time %4 s")
        .arg(QLocale().toString(read), QString::number(seconds, 'f', 1))
        .arg(exifToolReads)
        .arg(QString::number(exifToolSeconds, 'f', 1));
}

} // namespace vt
