/*
 * Fills in audio tags and video makes for catalog items in the background, with one pass for each
 * kind. look() picks the items still unread, directly for a small catalog and on the work pool for
 * a large one, and looked() starts a chain of chunks. A chunk is chosen on the main thread, read
 * on the pool and delivered back to the main thread, where results enter the library and the next
 * chunk begins. The running flag keeps a pass from overlapping itself, and the again flag
 * remembers a request that came meanwhile.
 */
#include "details/AudioVideoPasses.h"

#include "capture/MakerNoteZone.h"
#include "capture/QuickTimeDates.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "filestate/FileStateMerge.h"
#include "library/ImageLibrary.h"
#include "library/VideoDetails.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"

#include <QFile>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <sys/stat.h>
#include <utility>

namespace vt {

namespace {

// A chunk is the stretch of work between two checks of which files are still wanted. Video results
// are also collected over several chunks, for at least kVideoApplyEvery on the library's clock,
// before they are applied.
constexpr qsizetype kAudioChunk = 100;
constexpr qsizetype kVideoChunk = 20;
constexpr double kVideoApplyEvery = 5.0;

bool knownUnreachable(const std::function<bool(const QString&)>& seam, const QString& path)
{
    return seam ? seam(path) : DriveStatus::shared().isKnownUnreachable(path);
}

// Whether a file of the audio and video passes may be read now. There are no
// cloud placeholders here, so no dataless check.
bool readable(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return !FileStateCheck::refusesOpen(path);
}

} // namespace

// A snapshot of the library's state about its files, which lets jobsOf() judge items on a pool
// thread without touching the library.
struct AudioVideoPasses::Looking {
    ImageLibrary::IDSet stopped;
    ImageLibrary::IDSet missing;
    ImageLibrary::IDSet changed;
    ImageLibrary::IDMap<FileNote> notes;

    bool available(const QUuid& id) const
    {
        const auto note = notes.constFind(id);
        return !FileStateMerge::unavailableReason(missing.contains(id), changed.contains(id),
            note == notes.constEnd() ? std::nullopt : std::optional<FileNote>(*note));
    }
    bool wanted(const QUuid& id) const { return !stopped.contains(id) && available(id); }
};

AudioVideoPasses::AudioVideoPasses(ImageLibrary& library, const DetailsSeams& seams)
    : m_library(library)
    , m_seams(seams)
{
}

AudioVideoPasses::Looking AudioVideoPasses::lookingNow() const
{
    return Looking { m_library.stoppedIDs, m_library.missingIDs.get(), m_library.changedIDs.get(),
        m_library.fileNotes.get() };
}

QList<AudioVideoPasses::Job> AudioVideoPasses::jobsOf(
    Pass pass, const QList<ImageAsset>& items, const Looking& looking)
{
    QList<Job> jobs;
    for (const ImageAsset& item : items) {
        const std::optional<AssetMetadata>& metadata = item.metadata();
        // Items without metadata, or whose details are still pending, are left for a later look.
        if (!metadata || metadata->detailsPending == true)
            continue;
        const ExtendedMetadata* record = item.extendedMetadata();
        // An audio item is done once its read mark is set. A video is done when it has a model or
        // a read mark above 1, so one marked 1 without a model is read again; applyVideoMakes()
        // then writes 2, which ends that.
        if (pass == Pass::audio) {
            if (item.mediaKind() != MediaKind::audio || (record && record->audioInfoRead()))
                continue;
        } else if (item.mediaKind() != MediaKind::video
            || (record && (record->model() || record->videoMakeRead().value_or(0) > 1))) {
            continue;
        }
        if (looking.wanted(item.id()))
            jobs << Job { item.id(), item.path() };
    }
    return jobs;
}

void AudioVideoPasses::look(Pass pass)
{
    const ImageLibrary::Items& items = m_library.assets.get();
    // A small list is searched right here, and with no jobs the running flag is never touched. In
    // a larger one the flag is raised before the search leaves this thread, so looked() has to
    // clear it again if nothing is found.
    if (items.size() < kLookedOnMainThread) {
        m_walkedOnMainThread += items.size();
        QList<Job> jobs = jobsOf(pass, items, lookingNow());
        if (!jobs.isEmpty())
            looked(pass, std::move(jobs));
        return;
    }
    // At a million items each look took a tenth of a second of the turn that
    // shows the opened catalog. A start meanwhile makes the pass run again.
    (pass == Pass::audio ? audioInfoRunning : videoMakesRunning) = true;
    QPointer<AudioVideoPasses> self(this);
    WorkPool::start([self, pass, items = items, looking = lookingNow()]() mutable {
        QList<Job> jobs = jobsOf(pass, items, looking);
        // Held on, the copy would keep every item the library replaces meanwhile.
        items = {};
        MainDelivery::post([self, pass, jobs = std::move(jobs)]() mutable {
            if (self)
                self->looked(pass, std::move(jobs));
        });
    });
}

// Takes over the jobs of a look and either ends the pass or starts its first chunk. An empty
// result still honours a request that came during the search, unless the library has been closed.
void AudioVideoPasses::looked(Pass pass, QList<Job> jobs)
{
    bool& running = pass == Pass::audio ? audioInfoRunning : videoMakesRunning;
    bool& again = pass == Pass::audio ? audioInfoAgain : videoMakesAgain;
    if (m_library.isClosed || jobs.isEmpty()) {
        running = false;
        // The request is cleared before the new look, so one request causes one rerun and not an
        // endless series.
        if (std::exchange(again, false) && !m_library.isClosed)
            look(pass);
        return;
    }
    running = true;
    if (pass == Pass::audio) {
        QPointer<AudioVideoPasses> self(this);
        // Posting the first chunk lets the current turn of the event loop finish first. The
        // QPointer covers the case that this object is destroyed before the post is delivered.
        MainDelivery::post([self, jobs] {
            if (self)
                self->audioChunk(jobs, 0);
        });
    } else {
        QPointer<AudioVideoPasses> self(this);
        MainDelivery::post([self, jobs] {
            if (self)
                self->videoChunk(jobs, 0, self->m_library.clock.uptime(), {});
        });
    }
}

// Takes a fresh snapshot for each chunk, because files may have been stopped, gone missing or
// changed since the look that listed them.
QList<AudioVideoPasses::Job> AudioVideoPasses::stillWanted(const QList<Job>& chunk) const
{
    const Looking now = lookingNow();
    QList<Job> wanted;
    for (const Job& job : chunk)
        if (now.wanted(job.first))
            wanted << job;
    return wanted;
}

// --- Audio tags

void AudioVideoPasses::readPendingAudioInfo()
{
    if (m_library.isClosed)
        return;
    if (audioInfoRunning) {
        audioInfoAgain = true;
        return;
    }
    look(Pass::audio);
}

// Handles one chunk and calls itself for the next until from reaches the end. With 250 jobs the
// chunks start at 0, 100 and 200; the last holds 50, and the call with 250 ends the pass.
void AudioVideoPasses::audioChunk(QList<Job> jobs, qsizetype from)
{
    if (from >= jobs.size()) {
        audioInfoRunning = false;
        if (audioInfoAgain) {
            audioInfoAgain = false;
            readPendingAudioInfo();
        }
        return;
    }
    const qsizetype size = std::min(kAudioChunk, jobs.size() - from);
    // The chunk is cut out before jobs is moved into the closure below. Filtering may shorten it,
    // so the next start is computed from size and not from the chunk's length.
    const QList<Job> chunk = stillWanted(jobs.mid(from, size));
    QPointer<AudioVideoPasses> self(this);
    WorkPool::start(
        [self, jobs = std::move(jobs), chunk, from, size, seam = m_seams.readAudio] {
            QList<QPair<QUuid, AudioInfo::Tags>> results;
            for (const Job& job : chunk) {
                // A file passed over here yields no result, so its record is not marked read and a
                // later look can list it again.
                if (!readable(job.second))
                    continue;
                results << qMakePair(job.first, seam ? seam(job.second) : AudioInfo::read(job.second));
            }
            MainDelivery::post([self, jobs, results, next = from + size] {
                if (!self)
                    return;
                // Results are applied before the next chunk starts, so a pass cut short keeps what
                // it has read so far.
                self->applyAudioInfo(results);
                self->audioChunk(jobs, next);
            });
        });
}

void AudioVideoPasses::applyAudioInfo(const QList<QPair<QUuid, AudioInfo::Tags>>& results)
{
    // Indexing the results by id means the whole asset list is walked just once for a chunk.
    QHash<QUuid, AudioInfo::Tags> byID;
    for (const auto& [id, tags] : results)
        byID.insert(id, tags);
    ImageLibrary::Items items = m_library.assets.get();
    for (ImageAsset& item : items) {
        const auto found = byID.constFind(item.id());
        if (found == byID.constEnd() || !item.metadata())
            continue;
        // The record may have been filled while the file was being read; a finished one is not
        // overwritten.
        if (item.extendedMetadata() && item.extendedMetadata()->audioInfoRead())
            continue;
        item.updateMetadata([&](std::optional<AssetMetadata>& metadata) {
            AudioInfo::store(*found, metadata->extendedMetadata.edit());
        });
    }
    // The edited list is set once, after all results are in, rather than once for each item.
    m_library.assets.set(std::move(items));
}

// --- Video makes

void AudioVideoPasses::readVideoMakes()
{
    if (m_library.isClosed)
        return;
    if (videoMakesRunning) {
        videoMakesAgain = true;
        return;
    }
    look(Pass::video);
}

// Works through the jobs like audioChunk(), but carries unapplied results along in pending,
// together with the time of the last apply. It expects from to lie within jobs, which holds
// because looked() starts it only with a non-empty list and the last chunk does not call it again.
void AudioVideoPasses::videoChunk(
    QList<Job> jobs, qsizetype from, double lastApply, QList<QPair<QUuid, VideoMake>> pending)
{
    const qsizetype size = std::min(kVideoChunk, jobs.size() - from);
    const QList<Job> chunk = stillWanted(jobs.mid(from, size));
    QPointer<AudioVideoPasses> self(this);
    WorkPool::start(
        [self, jobs = std::move(jobs), chunk, from, size, lastApply, pending,
            unreachable = m_seams.driveKnownUnreachable, ask = m_seams.askVideoMake] {
            QList<QPair<QUuid, VideoMake>> results;
            for (const Job& job : chunk) {
                // The drive is asked about first, so no file access is tried on one already known
                // to be unreachable.
                if (knownUnreachable(unreachable, job.second) || !readable(job.second))
                    continue;
                results << qMakePair(job.first, videoMake(job.second, ask));
            }
            MainDelivery::post(
                [self, jobs, from, lastApply, pending = pending + results, chunkSize = size]() mutable {
                    if (!self)
                        return;
                    const qsizetype next = from + chunkSize;
                    const bool last = next >= jobs.size();
                    double applied = lastApply;
                    // Each apply walks and replaces the whole asset list, so results wait until
                    // 5.0 has passed on the clock. The last chunk applies whatever is left: with
                    // 45 jobs the third chunk starts at 40, next becomes 60, and pending is
                    // flushed regardless of the time.
                    if (!pending.isEmpty()
                        && (last || self->m_library.clock.uptime() - lastApply >= kVideoApplyEvery)) {
                        self->applyVideoMakes(pending);
                        pending.clear();
                        applied = self->m_library.clock.uptime();
                    }
                    if (!last) {
                        self->videoChunk(std::move(jobs), next, applied, std::move(pending));
                        return;
                    }
                    self->videoMakesRunning = false;
                    if (self->videoMakesAgain) {
                        // Cleared before the restart, which would otherwise find the request still
                        // standing at its own end. The running flag must already be down, or
                        // readVideoMakes() would only note another request.
                        self->videoMakesAgain = false;
                        self->readVideoMakes();
                    }
                });
        });
}

// Reads the file's own QuickTime data first and goes on to the second source only when that gives
// no model. A make found in the first step is kept, and the second fills it only if it is missing.
AudioVideoPasses::VideoMake AudioVideoPasses::videoMake(const QString& path, const AskVideoMake& askVideoMake)
{
    VideoMake found;
    if (const std::optional<QuickTimeDates::Found> boxes = QuickTimeDates::read(path)) {
        const VideoDetails::Found details = VideoDetails::from(boxes->keys, boxes->userData, boxes->djiModel);
        found.make = details.make;
        found.model = details.model;
        found.firmware = details.firmware;
    }
    if (found.model)
        return found;
    // The caller's function replaces the built-in query when one is given; an absent answer is
    // parsed as an empty string.
    const MakerNoteZone::MakeModel asked = askVideoMake
        ? MakerNoteZone::makeModel(askVideoMake(path).value_or(QString()))
        : MakerNoteZone::readVideoMakeModel(path);
    if (!found.make)
        found.make = asked.make;
    found.model = asked.model;
    found.askedExifTool = true;
    return found;
}

void AudioVideoPasses::applyVideoMakes(const QList<QPair<QUuid, VideoMake>>& results)
{
    QHash<QUuid, VideoMake> byID;
    // If an id occurs twice among the collected results, the first one stays.
    for (const auto& [id, made] : results)
        if (!byID.contains(id))
            byID.insert(id, made);
    ImageLibrary::Items items = m_library.assets.get();
    for (ImageAsset& item : items) {
        const auto found = byID.constFind(item.id());
        if (found == byID.constEnd() || !item.metadata())
            continue;
        // Skips a record that another apply has completed since the jobs were listed.
        if (item.extendedMetadata() && item.extendedMetadata()->videoMakeRead().value_or(0) >= 2)
            continue;
        item.updateMetadata([&](std::optional<AssetMetadata>& metadata) {
            ExtendedMetadata& record = metadata->extendedMetadata.edit();
            // Only empty fields are filled, so values already in the record outrank what was read
            // from the file.
            if (!record.make() && found->make)
                record.setMake(found->make);
            if (!record.model() && found->model)
                record.setModel(found->model);
            if (!record.videoFirmware() && found->firmware)
                record.setVideoFirmware(found->firmware);
            // Marked even when nothing was found, so a video without a model is not queried again
            // in each pass.
            record.setVideoMakeRead(2);
        });
    }
    m_library.assets.set(std::move(items));
}

} // namespace vt
