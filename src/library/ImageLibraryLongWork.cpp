#include "library/ImageLibrary.h"

#include "metadata/DetailsReader.h"

#include <QPointer>

namespace vt {

namespace {

constexpr int kStoppingPollMilliseconds = 150;

// Tests again every 0.15 s until no long job runs, then ends the stop. When the
// library goes first, the timer goes with it and nothing changes.
void watchStopping(ImageLibrary* library)
{
    QTimer::singleShot(kStoppingPollMilliseconds, library, [library] {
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

bool ImageLibrary::addWorkRunning() const
{
    return isScanning.get() || thumbnailsLoading || detailsProgress.get() || sharpenProgress.get()
        || addStage.get() != AddStage::none;
}

void ImageLibrary::stopEmbedding()
{
    for (const auto& run : embedRuns)
        run->requestStop();
    for (const auto& run : rebuildRuns)
        run->requestStop();
}

void ImageLibrary::stopLongJob(const QString& from)
{
    if (stopping.get() && longJobRunning())
        return;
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
    if (addWasRunning && hooks().stopAddingByUser)
        hooks().stopAddingByUser(*this, from);
}

} // namespace vt
