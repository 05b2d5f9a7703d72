/*
 * Reads details that items still lack: audio tags, makes and models of videos, and sidecars that
 * could not be read before. Each pass picks its items on the main thread, reads the files on a
 * pool thread, then posts back and stores the results by item id, as the list may have changed
 * meanwhile. The audio and video passes work in chunks and keep a running and an again flag, both
 * used on the main thread only. A pass ends quietly if the library is gone when results arrive.
 * Functions set in detailsSeams replace the real reads and drive checks.
 */
#include "library/ImageLibrary.h"

#include "capture/MakerNoteZone.h"
#include "capture/QuickTimeDates.h"
#include "capture/VideoDetails.h"
#include "details/ItemReader.h"
#include "details/KeywordRules.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "filestate/FileStateMerge.h"
#include "platform/MainDelivery.h"

#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <future>
#include <sys/stat.h>
#include <thread>

namespace vt {

namespace {

constexpr qsizetype kAudioChunk = 100;
constexpr qsizetype kVideoChunk = 20;
// Compared with differences of clock.uptime(), so it is in the same unit.
constexpr double kVideoApplyEvery = 5.0;

using Job = QPair<QUuid, QString>;

bool knownUnreachable(const QString& path)
{
    const auto& seam = ImageLibrary::detailsSeams().driveKnownUnreachable;
    return seam ? seam(path) : DriveStatus::shared().isKnownUnreachable(path);
}

// Whether a file of the audio and video passes may be read now. There are no
// cloud placeholders here, so no dataless check.
bool readable(const QString& path)
{
    struct stat info { };
    // Looks at the path itself, not at the target of a link; a path that cannot be looked up is
    // not read.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return !FileStateCheck::refusesOpen(path);
}

// True if neither the missing set, the changed set nor a file note gives a reason against using
// the file. It reads the library's own state, so it is asked while jobs are collected and not on
// the worker.
bool available(const ImageLibrary& library, const QUuid& id)
{
    const auto note = library.fileNotes->constFind(id);
    return !FileStateMerge::unavailableReason(library.missingIDs->contains(id),
        library.changedIDs->contains(id),
        note == library.fileNotes->constEnd() ? std::nullopt : std::optional<FileNote>(*note));
}

} // namespace

// --- Audio tags

void ImageLibrary::readPendingAudioInfo()
{
    if (isClosed)
        return;
    if (audioInfoRunning) {
        // A call during a run is remembered, not lost: audioChunk starts one new run at the end,
        // however many calls came in. That run also picks up items added meanwhile.
        audioInfoAgain = true;
        return;
    }
    QList<Job> jobs;
    for (const ImageAsset& item : assets.get()) {
        if (item.mediaKind() != MediaKind::audio || !item.metadata())
            continue;
        const ExtendedMetadata* record = item.extendedMetadata();
        if (record && record->audioInfoRead())
            continue;
        // Items whose details are still pending are left to a later call, as are stopped and
        // unavailable ones.
        if (item.metadata()->detailsPending == true || stoppedIDs.contains(item.id())
            || !available(*this, item.id()))
            continue;
        jobs << Job { item.id(), item.path() };
    }
    if (jobs.isEmpty())
        return;
    audioInfoRunning = true;
    QPointer<ImageLibrary> self(this);
    // The first chunk starts from a post, with the running flag already set, so a call made before
    // then is noted as again.
    MainDelivery::post([self, jobs] {
        if (self)
            self->audioChunk(jobs, 0);
    });
}

// Reads one chunk, stores it and calls itself for the next. With 250 jobs, from is 0, 100 and 200,
// and the call with 250 finds no more jobs and closes the run.
void ImageLibrary::audioChunk(QList<Job> jobs, qsizetype from)
{
    if (from >= jobs.size()) {
        audioInfoRunning = false;
        if (audioInfoAgain) {
            // Cleared before the new run starts; otherwise that run would start yet another at its
            // end.
            audioInfoAgain = false;
            readPendingAudioInfo();
        }
        return;
    }
    const QList<Job> chunk = jobs.mid(from, kAudioChunk);
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, jobs = std::move(jobs), chunk, from] {
        const auto& seam = detailsSeams().readAudio;
        QList<QPair<QUuid, AudioInfo::Tags>> results;
        for (const Job& job : chunk) {
            // A file that cannot be read gives no result, so its item is not marked and a later
            // run can try it again.
            if (!readable(job.second))
                continue;
            results << qMakePair(job.first, seam ? seam(job.second) : AudioInfo::read(job.second));
        }
        // Advances by the real chunk size, which is smaller than kAudioChunk for the last chunk.
        MainDelivery::post([self, jobs, results, next = from + chunk.size()] {
            if (!self)
                return;
            self->applyAudioInfo(results);
            self->audioChunk(jobs, next);
        });
    });
}

void ImageLibrary::applyAudioInfo(const QList<QPair<QUuid, AudioInfo::Tags>>& results)
{
    QHash<QUuid, AudioInfo::Tags> byID;
    for (const auto& [id, tags] : results)
        byID.insert(id, tags);
    Items items = assets.get();
    for (ImageAsset& item : items) {
        const auto found = byID.constFind(item.id());
        if (found == byID.constEnd() || !item.metadata())
            continue;
        // Checked again, as the tags may have been stored by another way while this chunk was
        // being read.
        if (item.extendedMetadata() && item.extendedMetadata()->audioInfoRead())
            continue;
        item.updateMetadata([&](std::optional<AssetMetadata>& metadata) {
            AudioInfo::store(*found, metadata->extendedMetadata.edit());
        });
    }
    assets.set(std::move(items));
}

// --- Video makes

void ImageLibrary::readVideoMakes()
{
    if (isClosed)
        return;
    if (videoMakesRunning) {
        videoMakesAgain = true;
        return;
    }
    QList<Job> jobs;
    for (const ImageAsset& item : assets.get()) {
        if (item.mediaKind() != MediaKind::video || !item.metadata()
            || item.metadata()->detailsPending == true)
            continue;
        const ExtendedMetadata* record = item.extendedMetadata();
        // A mark of 2 means the file was already asked in full; items with no mark or a lower one
        // are asked again.
        if (record && (record->model() || record->videoMakeRead().value_or(0) > 1))
            continue;
        if (stoppedIDs.contains(item.id()) || !available(*this, item.id()))
            continue;
        jobs << Job { item.id(), item.path() };
    }
    if (jobs.isEmpty())
        return;
    videoMakesRunning = true;
    QPointer<ImageLibrary> self(this);
    MainDelivery::post([self, jobs] {
        if (self)
            self->videoChunk(jobs, 0, self->clock.uptime(), {});
    });
}

// Reads one chunk and carries unapplied results on to the next, because each apply copies and sets
// the whole item list. It must be called with from inside the list: readVideoMakes does not start
// without jobs, and the next call is made only if some are left.
void ImageLibrary::videoChunk(
    QList<Job> jobs, qsizetype from, double lastApply, QList<QPair<QUuid, VideoMake>> pending)
{
    const QList<Job> chunk = jobs.mid(from, kVideoChunk);
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, jobs = std::move(jobs), chunk, from, lastApply, pending] {
        QList<QPair<QUuid, VideoMake>> results;
        for (const Job& job : chunk) {
            if (knownUnreachable(job.second) || !readable(job.second))
                continue;
            results << qMakePair(job.first, videoMake(job.second));
        }
        MainDelivery::post(
            [self, jobs, from, lastApply, pending = pending + results, chunkSize = chunk.size()]() mutable {
                if (!self)
                    return;
                const qsizetype next = from + chunkSize;
                const bool last = next >= jobs.size();
                double applied = lastApply;
                // Results are stored after the last chunk or once enough time has passed. If
                // chunks return 2, 4 and 6 after the start, the first two are held back and the
                // third stores all of them.
                if (!pending.isEmpty() && (last || self->clock.uptime() - lastApply >= kVideoApplyEvery)) {
                    self->applyVideoMakes(pending);
                    pending.clear();
                    applied = self->clock.uptime();
                }
                if (!last) {
                    // Passes on the time of the last apply, which stays the same if this chunk
                    // stored nothing.
                    self->videoChunk(std::move(jobs), next, applied, std::move(pending));
                    return;
                }
                self->videoMakesRunning = false;
                if (self->videoMakesAgain) {
                    self->videoMakesAgain = false;
                    self->readVideoMakes();
                }
            });
    });
}

// Looks first in the file's own QuickTime boxes and goes on to the slower question only if they
// give no model.
ImageLibrary::VideoMake ImageLibrary::videoMake(const QString& path)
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
    const auto& seam = detailsSeams().askVideoMake;
    const MakerNoteZone::MakeModel asked = seam ? MakerNoteZone::makeModel(seam(path).value_or(QString()))
                                                : MakerNoteZone::readVideoMakeModel(path);
    // A make from the boxes is kept; the second answer only fills the gap. The model is known to
    // be empty here, so it is taken as it comes.
    if (!found.make)
        found.make = asked.make;
    found.model = asked.model;
    found.askedExifTool = true;
    return found;
}

void ImageLibrary::applyVideoMakes(const QList<QPair<QUuid, VideoMake>>& results)
{
    QHash<QUuid, VideoMake> byID;
    for (const auto& [id, made] : results)
        if (!byID.contains(id))
            byID.insert(id, made);
    Items items = assets.get();
    for (ImageAsset& item : items) {
        const auto found = byID.constFind(item.id());
        if (found == byID.constEnd() || !item.metadata())
            continue;
        if (item.extendedMetadata() && item.extendedMetadata()->videoMakeRead().value_or(0) >= 2)
            continue;
        item.updateMetadata([&](std::optional<AssetMetadata>& metadata) {
            ExtendedMetadata& record = metadata->extendedMetadata.edit();
            // Fills only empty fields, so a make, model or firmware already in the record is not
            // overwritten.
            if (!record.make() && found->make)
                record.setMake(found->make);
            if (!record.model() && found->model)
                record.setModel(found->model);
            if (!record.videoFirmware() && found->firmware)
                record.setVideoFirmware(found->firmware);
            // Set even if nothing was found, so that a video without a make or model is not asked
            // on every run.
            record.setVideoMakeRead(2);
        });
    }
    assets.set(std::move(items));
}

// --- Sidecars read again

namespace {

// One sidecar to read again. The worker fills in read, and the main thread then goes by whether it
// is set.
struct SidecarJob {
    QUuid id;
    QString path;
    std::optional<MediaFormats::SidecarRead> read; // none: not read, the item stays as it is
};

// Reads one sidecar on a thread of its own, waiting at most the limit: a read
// stuck on a drive that stopped answering is left behind.
std::optional<MediaFormats::SidecarRead> readWithin(const QString& path, std::chrono::milliseconds limit)
{
    // Shared with the thread, because the waiting side may give up and return first; the late
    // thread still needs a promise to write to.
    auto answer = std::make_shared<std::promise<MediaFormats::SidecarRead>>();
    std::future<MediaFormats::SidecarRead> result = answer->get_future();
    std::function<MediaFormats::SidecarRead(const QString&)> read = ImageLibrary::detailsSeams().readSidecar;
    if (!read)
        read = &MediaFormats::readSidecar;
    // The thread gets its own copies of the path and the function and is detached, so returning
    // after the limit does not wait for it.
    std::thread([answer, path, read] { answer->set_value(read(path)); }).detach();
    if (result.wait_for(limit) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

bool driveAnswers(const QString& root)
{
    const auto& seam = ImageLibrary::detailsSeams().driveAnswers;
    return seam ? seam(root) : DriveStatus::shared().answerNow(root, false);
}

} // namespace

// Tries again the sidecars marked as unreadable and calls done with the number whose values were
// stored. With no such items done is called at once with 0; otherwise it is called on the main
// thread after the items are set, and not at all if the library is gone.
void ImageLibrary::rereadUnreadableSidecars(std::function<void(int stored)> done)
{
    QList<SidecarJob> jobs;
    for (const ImageAsset& item : assets.get()) {
        const ExtendedMetadata* record = item.extendedMetadata();
        if (record && record->sidecarUnreadable())
            jobs << SidecarJob { item.id(), item.path(), std::nullopt };
    }
    if (jobs.isEmpty()) {
        done(0);
        return;
    }
    const std::chrono::milliseconds limit = detailsSeams().sidecarLimit;
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, jobs, limit, done = std::move(done)]() mutable {
        // Once a drive has let a read run out, its other sidecars are not tried.
        QSet<QString> givenUp;
        for (SidecarJob& job : jobs) {
            if (knownUnreachable(job.path))
                continue;
            // A file without a volume root is tried on its own merits: there is no root to give up
            // on, so a read that runs out affects only that file.
            const QString root = FileStateCheck::volumesRoot(job.path).value_or(QString());
            if (!root.isEmpty() && givenUp.contains(root))
                continue;
            // Asking the drive first avoids starting a read, and leaving its thread behind, on a
            // drive that is known not to answer.
            if (!root.isEmpty() && !driveAnswers(root)) {
                givenUp.insert(root);
                continue;
            }
            job.read = readWithin(job.path, limit);
            // No result here means the limit ran out. If the first of three sidecars on a drive
            // does so, the other two are skipped and keep their unreadable mark for a later try.
            if (!job.read && !root.isEmpty())
                givenUp.insert(root);
        }
        MainDelivery::post([self, jobs, done = std::move(done)] {
            if (!self)
                return;
            int stored = 0;
            Items items = self->assets.get();
            QHash<QUuid, qsizetype> position;
            // Runs backwards so that, if an id occurs twice, the first item wins: with places 0
            // and 3, the entry for 3 is replaced by 0.
            for (qsizetype i = items.size() - 1; i >= 0; --i)
                position.insert(items[i].id(), i);
            for (const SidecarJob& job : jobs) {
                if (!job.read)
                    continue;
                const auto at = position.constFind(job.id);
                if (at == position.constEnd())
                    continue;
                ImageAsset& item = items[*at];
                // The update below edits the extended record directly, so an item that has lost it
                // meanwhile is skipped.
                if (!item.metadata() || !item.metadata()->extendedMetadata)
                    continue;
                const MediaFormats::SidecarRead& read = *job.read;
                std::optional<LabelColor> newLabel;
                item.updateMetadata([&](std::optional<AssetMetadata>& metadata) {
                    ExtendedMetadata& r = metadata->extendedMetadata.edit();
                    // Both marks are set from the new reading: a problem that is gone clears its
                    // mark, and one that remains is stored with its first entry.
                    r.setSidecarUnreadable(read.unreadable.isEmpty()
                            ? std::nullopt
                            : std::optional<QString>(read.unreadable.first()));
                    r.setSidecarDamaged(
                        read.damaged.isEmpty() ? std::nullopt : std::optional<QString>(read.damaged.first()));
                    // Returns from the update only. The marks above stay changed, but the sidecar
                    // is not counted as stored.
                    if (!read.values || !read.name || read.values->isEmpty())
                        return;
                    const MediaFormats::SidecarValues& v = *read.values;
                    ItemReader::storeSidecarValues(v, r);
                    if (v.label) {
                        // The label text must give a number and the number a known colour; if
                        // either fails, the label is ignored and the other values are still kept.
                        if (const auto number = MediaFormats::labelNumber(*v.label)) {
                            if (const auto colour = LabelColors::fromRawValue(*number)) {
                                r.setSidecarLabel(*number);
                                newLabel = colour;
                            }
                        }
                    }
                    r.setSidecarName(read.name);
                    stored += 1;
                });
                // The record notes the sidecar's label in any case, but the item takes it only if
                // it has no label of its own.
                if (newLabel && !item.label())
                    item.setLabel(newLabel);
            }
            self->assets.set(std::move(items));
            done(stored);
        });
    });
}

} // namespace vt
