/*
 * Reads again the sidecars that an earlier read marked unreadable and stores what they now give.
 * The jobs are listed on the main thread, read one after another on a pool worker, and stored in
 * one assignment of the items by a call posted back. Each read runs on its own thread with a time
 * limit, so a drive that stops answering costs one wait and not the whole pass.
 */
#include "details/SidecarReread.h"

#include "details/ItemReader.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileStateCheck.h"
#include "library/ImageLibrary.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <future>
#include <thread>

namespace vt {

namespace {

struct SidecarJob {
    QUuid id;
    QString path;
    std::optional<MediaFormats::SidecarRead> read; // none: not read, the item stays as it is
};

using ReadSidecar = std::function<MediaFormats::SidecarRead(const QString&)>;
using AwaitSidecar = decltype(DetailsSeams::awaitSidecar);

// Reads one sidecar on a thread of its own, waiting at most the limit: a read
// stuck on a drive that stopped answering is left behind.
std::optional<MediaFormats::SidecarRead> readWithin(
    const QString& path, std::chrono::milliseconds limit, ReadSidecar read, const AwaitSidecar& await)
{
    // Shared with the reading thread, so an answer that comes after the limit still has a live
    // promise to go to. This future, unlike one from std::async, does not wait when it is
    // destroyed.
    auto answer = std::make_shared<std::promise<MediaFormats::SidecarRead>>();
    std::future<MediaFormats::SidecarRead> result = answer->get_future();
    if (!read)
        read = &MediaFormats::readSidecar;
    std::thread([answer, path, read] { answer->set_value(read(path)); }).detach();
    const bool ended
        = await ? await(path, result, limit) : result.wait_for(limit) == std::future_status::ready;
    if (!ended)
        return std::nullopt;
    return result.get();
}

} // namespace

SidecarReread::SidecarReread(ImageLibrary& library, const DetailsSeams& seams)
    : m_library(library)
    , m_seams(seams)
{
}

void SidecarReread::rereadUnreadableSidecars(std::function<void(int stored)> done)
{
    QList<SidecarJob> jobs;
    for (const ImageAsset& item : m_library.assets.get()) {
        const ExtendedMetadata* record = item.extendedMetadata();
        if (record && record->sidecarUnreadable())
            jobs << SidecarJob { item.id(), item.path(), std::nullopt };
    }
    if (jobs.isEmpty()) {
        // With nothing to read the callback runs at once, inside this call; otherwise it runs from
        // the posted call.
        done(0);
        return;
    }
    const std::chrono::milliseconds limit = m_seams.sidecarLimit;
    QPointer<SidecarReread> self(this);
    WorkPool::start([self, jobs, limit, done = std::move(done),
                                             unreachable = m_seams.driveKnownUnreachable,
                                             answers = m_seams.driveAnswers, read = m_seams.readSidecar,
                                             await = m_seams.awaitSidecar]() mutable {
        // Once a drive has let a read run out, its other sidecars are not tried.
        QSet<QString> givenUp;
        for (SidecarJob& job : jobs) {
            if (unreachable ? unreachable(job.path) : DriveStatus::shared().isKnownUnreachable(job.path))
                continue;
            const QString root = FileStateCheck::volumesRoot(job.path).value_or(QString());
            // With three sidecars on one drive and the first running out of time, the other two
            // are skipped: one limit is waited, not three. A path with no volume root is not
            // remembered, and each such read waits its own limit.
            if (!root.isEmpty() && givenUp.contains(root))
                continue;
            if (!root.isEmpty()
                && !(answers ? answers(root) : DriveStatus::shared().answerNow(root, false))) {
                givenUp.insert(root);
                continue;
            }
            job.read = readWithin(job.path, limit, read, await);
            if (!job.read && !root.isEmpty())
                givenUp.insert(root);
        }
        MainDelivery::post([self, jobs, done = std::move(done)] {
            // The callback is dropped too when this object is gone.
            if (!self)
                return;
            int stored = 0;
            ImageLibrary::Items items = self->m_library.assets.get();
            QHash<QUuid, qsizetype> position;
            // Walked backwards so that the first of two items with the same id is the one kept.
            for (qsizetype i = items.size() - 1; i >= 0; --i)
                position.insert(items[i].id(), i);
            for (const SidecarJob& job : jobs) {
                if (!job.read)
                    continue;
                const auto at = position.constFind(job.id);
                if (at == position.constEnd())
                    continue;
                ImageAsset& item = items[*at];
                // The item may have lost its record since the jobs were listed.
                if (!item.metadata() || !item.metadata()->extendedMetadata)
                    continue;
                const MediaFormats::SidecarRead& read = *job.read;
                std::optional<LabelColor> newLabel;
                item.updateMetadata([&](std::optional<AssetMetadata>& metadata) {
                    ExtendedMetadata& r = metadata->extendedMetadata.edit();
                    r.setSidecarUnreadable(read.unreadable.isEmpty()
                            ? std::nullopt
                            : std::optional<QString>(read.unreadable.first()));
                    r.setSidecarDamaged(
                        read.damaged.isEmpty() ? std::nullopt : std::optional<QString>(read.damaged.first()));
                    // The two flags above are updated in any case; without a name or values
                    // nothing else is stored or counted.
                    if (!read.values || !read.name || read.values->isEmpty())
                        return;
                    const MediaFormats::SidecarValues& v = *read.values;
                    ItemReader::storeSidecarValues(v, r);
                    if (v.label) {
                        if (const auto number = MediaFormats::labelNumber(*v.label)) {
                            // A number with no colour is stored neither in the record nor on the
                            // item.
                            if (const auto colour = LabelColors::fromRawValue(*number)) {
                                r.setSidecarLabel(*number);
                                newLabel = colour;
                            }
                        }
                    }
                    r.setSidecarName(read.name);
                    stored += 1;
                });
                // The sidecar's label only fills a gap; one the item already has stays.
                if (newLabel && !item.label())
                    item.setLabel(newLabel);
            }
            // Set even when `stored` is 0, since the flags may have changed.
            self->m_library.assets.set(std::move(items));
            done(stored);
        });
    });
}

} // namespace vt
