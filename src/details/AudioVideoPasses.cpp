#include "details/AudioVideoPasses.h"

#include "capture/MakerNoteZone.h"
#include "capture/QuickTimeDates.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "filestate/FileStateMerge.h"
#include "library/ImageLibrary.h"
#include "library/VideoDetails.h"
#include "platform/MainDelivery.h"

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QThreadPool>

#include <sys/stat.h>

namespace vt {

namespace {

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

bool available(const ImageLibrary& library, const QUuid& id)
{
    const auto note = library.fileNotes->constFind(id);
    return !FileStateMerge::unavailableReason(library.missingIDs->contains(id),
        library.changedIDs->contains(id),
        note == library.fileNotes->constEnd() ? std::nullopt : std::optional<FileNote>(*note));
}

} // namespace

AudioVideoPasses::AudioVideoPasses(ImageLibrary& library, const DetailsSeams& seams)
    : m_library(library)
    , m_seams(seams)
{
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
    QList<Job> jobs;
    for (const ImageAsset& item : m_library.assets.get()) {
        if (item.mediaKind() != MediaKind::audio || !item.metadata())
            continue;
        const ExtendedMetadata* record = item.extendedMetadata();
        if (record && record->audioInfoRead())
            continue;
        if (item.metadata()->detailsPending == true || m_library.stoppedIDs.contains(item.id())
            || !available(m_library, item.id()))
            continue;
        jobs << Job { item.id(), item.path() };
    }
    if (jobs.isEmpty())
        return;
    audioInfoRunning = true;
    QPointer<AudioVideoPasses> self(this);
    MainDelivery::post([self, jobs] {
        if (self)
            self->audioChunk(jobs, 0);
    });
}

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
    const QList<Job> chunk = jobs.mid(from, kAudioChunk);
    QPointer<AudioVideoPasses> self(this);
    QThreadPool::globalInstance()->start(
        [self, jobs = std::move(jobs), chunk, from, seam = m_seams.readAudio] {
            QList<QPair<QUuid, AudioInfo::Tags>> results;
            for (const Job& job : chunk) {
                if (!readable(job.second))
                    continue;
                results << qMakePair(job.first, seam ? seam(job.second) : AudioInfo::read(job.second));
            }
            MainDelivery::post([self, jobs, results, next = from + chunk.size()] {
                if (!self)
                    return;
                self->applyAudioInfo(results);
                self->audioChunk(jobs, next);
            });
        });
}

void AudioVideoPasses::applyAudioInfo(const QList<QPair<QUuid, AudioInfo::Tags>>& results)
{
    QHash<QUuid, AudioInfo::Tags> byID;
    for (const auto& [id, tags] : results)
        byID.insert(id, tags);
    ImageLibrary::Items items = m_library.assets.get();
    for (ImageAsset& item : items) {
        const auto found = byID.constFind(item.id());
        if (found == byID.constEnd() || !item.metadata())
            continue;
        if (item.extendedMetadata() && item.extendedMetadata()->audioInfoRead())
            continue;
        item.updateMetadata([&](std::optional<AssetMetadata>& metadata) {
            AudioInfo::store(*found, metadata->extendedMetadata.edit());
        });
    }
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
    QList<Job> jobs;
    for (const ImageAsset& item : m_library.assets.get()) {
        if (item.mediaKind() != MediaKind::video || !item.metadata()
            || item.metadata()->detailsPending == true)
            continue;
        const ExtendedMetadata* record = item.extendedMetadata();
        if (record && (record->model() || record->videoMakeRead().value_or(0) > 1))
            continue;
        if (m_library.stoppedIDs.contains(item.id()) || !available(m_library, item.id()))
            continue;
        jobs << Job { item.id(), item.path() };
    }
    if (jobs.isEmpty())
        return;
    videoMakesRunning = true;
    QPointer<AudioVideoPasses> self(this);
    MainDelivery::post([self, jobs] {
        if (self)
            self->videoChunk(jobs, 0, self->m_library.clock.uptime(), {});
    });
}

void AudioVideoPasses::videoChunk(
    QList<Job> jobs, qsizetype from, double lastApply, QList<QPair<QUuid, VideoMake>> pending)
{
    const QList<Job> chunk = jobs.mid(from, kVideoChunk);
    QPointer<AudioVideoPasses> self(this);
    QThreadPool::globalInstance()->start([self, jobs = std::move(jobs), chunk, from, lastApply, pending,
                                             unreachable = m_seams.driveKnownUnreachable,
                                             ask = m_seams.askVideoMake] {
        QList<QPair<QUuid, VideoMake>> results;
        for (const Job& job : chunk) {
            if (knownUnreachable(unreachable, job.second) || !readable(job.second))
                continue;
            results << qMakePair(job.first, videoMake(job.second, ask));
        }
        MainDelivery::post(
            [self, jobs, from, lastApply, pending = pending + results, chunkSize = chunk.size()]() mutable {
                if (!self)
                    return;
                const qsizetype next = from + chunkSize;
                const bool last = next >= jobs.size();
                double applied = lastApply;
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
                    self->videoMakesAgain = false;
                    self->readVideoMakes();
                }
            });
    });
}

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
    for (const auto& [id, made] : results)
        if (!byID.contains(id))
            byID.insert(id, made);
    ImageLibrary::Items items = m_library.assets.get();
    for (ImageAsset& item : items) {
        const auto found = byID.constFind(item.id());
        if (found == byID.constEnd() || !item.metadata())
            continue;
        if (item.extendedMetadata() && item.extendedMetadata()->videoMakeRead().value_or(0) >= 2)
            continue;
        item.updateMetadata([&](std::optional<AssetMetadata>& metadata) {
            ExtendedMetadata& record = metadata->extendedMetadata.edit();
            if (!record.make() && found->make)
                record.setMake(found->make);
            if (!record.model() && found->model)
                record.setModel(found->model);
            if (!record.videoFirmware() && found->firmware)
                record.setVideoFirmware(found->firmware);
            record.setVideoMakeRead(2);
        });
    }
    m_library.assets.set(std::move(items));
}

} // namespace vt
