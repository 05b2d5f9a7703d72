/*
 * Tells whether long work is running, asks it to stop, and decides when a drag needs a job of its
 * own. Stopping is cooperative: stopLongJob only sets requests and returns, and watchStopping then
 * polls longJobRunning until the stopping state can be lifted.
 */
#include "library/ImageLibrary.h"

#include "filestate/FileStateCheck.h"
#include "metadata/DetailsReader.h"

#include <QPointer>

#include <atomic>

namespace vt {

namespace {

constexpr int kStoppingPollMilliseconds = 150;
constexpr int kNetworkItemsForDropJob = 12;
constexpr int kDropFilesAtOnce = 6;

// Drop jobs made so far in this process.
std::atomic<int> dropJobNumber = 0;

// Tests again every 0.15 s until no long job runs, then ends the stop. When the
// library goes first, the timer goes with it and nothing changes.
void watchStopping(ImageLibrary* library)
{
    QTimer::singleShot(kStoppingPollMilliseconds, library, [library] {
        if (ImageLibrary::hooks().stoppingPolled)
            ImageLibrary::hooks().stoppingPolled(*library);
        if (library->longJobRunning()) {
            watchStopping(library);
            return;
        }
        library->stopping.set(false);
    });
}

} // namespace

double ImageLibrary::Clock::systemUptime()
{
    return DetailsReaderParts::uptime();
}

QDateTime ImageLibrary::Clock::systemNow()
{
    return QDateTime::currentDateTimeUtc();
}

bool ImageLibrary::longJobRunning() const
{
    // A count that is merely running out to its end is display, not work.
    if (embedProgress.get() && !embedEnding.get())
        return true;
    if (rebuildProgress.get())
        return true;
    if (!embedRuns.isEmpty() || !rebuildRuns.isEmpty())
        return true;
    if (dropProgress.get())
        return true;
    if (!dropJobs.isEmpty()) {
        const double now = clock.uptime();
        for (const auto& job : dropJobs) {
            if (job && job->isBusy(now))
                return true;
        }
    }
    if (moveWork.get())
        return true;
    return isScanning.get();
}

// Wider than longJobRunning: thumbnails, details and sharpening count here but not there, so
// stopLongJob can stop an add without entering the stopping state.
bool ImageLibrary::addWorkRunning() const
{
    return isScanning.get() || thumbnailsLoading || detailsProgress.get() || sharpenProgress.get()
        || addStage.get() != AddStage::none;
}

// Only asks; the runs stay in their lists until they have ended.
void ImageLibrary::stopEmbedding()
{
    for (const auto& run : embedRuns)
        run->requestStop();
    for (const auto& run : rebuildRuns)
        run->requestStop();
}

void ImageLibrary::stopLongJob(const QString& from)
{
    // A repeated stop while the first is still pending does nothing, so no second polling chain
    // starts.
    if (stopping.get() && longJobRunning())
        return;
    // Read before any request goes out, so their effects cannot sway the decision at the end.
    const bool addWasRunning = addWorkRunning();
    if (longJobRunning()) {
        stopping.set(true);
        watchStopping(this);
    }
    stopEmbedding();
    for (const auto& job : dropJobs)
        job->requestStop();
    if (const auto& work = moveWork.get()) {
        std::lock_guard guard(work->lock);
        work->stop = true;
    }
    if (addWasRunning)
        stopAddingByUser(from);
}

std::shared_ptr<DropJob> ImageLibrary::dropJobIfNeeded(const QList<QUuid>& ids)
{
    return dropJobIfNeeded(ids, MountTable::current());
}

// Gives a job only when enough items lie on network volumes, added up over all of them: 7 on one
// share and 5 on another make 12 and suffice, 11 do not. Repeated ids count once, and the job's
// total covers local items too.
std::shared_ptr<DropJob> ImageLibrary::dropJobIfNeeded(const QList<QUuid>& ids, const MountTable& table)
{
    const IDSet distinct(ids.cbegin(), ids.cend());
    QHash<QString, int> perRoot;
    for (const ImageAsset& asset : assets.get()) {
        if (distinct.contains(asset.id()))
            perRoot[FileStateCheck::volumesRoot(asset.path()).value_or(QStringLiteral("/"))] += 1;
    }
    int onNetwork = 0;
    for (auto it = perRoot.constBegin(); it != perRoot.constEnd(); ++it) {
        if (it.key() == QLatin1String("/"))
            continue;
        // A volume absent from the mount table has no type and adds nothing.
        const std::optional<QString> type = FileStateCheck::mountTableFSType(it.key(), table);
        if (type && FileStateCheck::isNetworkFileSystem(*type))
            onNetwork += it.value();
    }
    if (onNetwork < kNetworkItemsForDropJob)
        return nullptr;
    return std::make_shared<DropJob>(++dropJobNumber, int(distinct.size()), kDropFilesAtOnce);
}

// True only when a message was shown. Missing and changed items give false at once, leaving them
// to the caller.
bool ImageLibrary::explainUnusableQuietly(const QUuid& id)
{
    if (missingIDs->contains(id) || changedIDs->contains(id))
        return false;
    const std::optional<QString> reason = fileUnavailableReason(id);
    if (!reason)
        return false;
    const ImageAsset* item = findItem(id);
    if (!item)
        return false;
    flashStatus(
        *reason + QStringLiteral(" (") + item->path().section(QLatin1Char('/'), -1) + QLatin1Char(')'),
        IDSet { id });
    return true;
}

} // namespace vt
