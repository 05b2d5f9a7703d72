#include "adding/LongWork.h"

#include "filestate/FileStateCheck.h"
#include "library/DropJob.h"
#include "library/ImageLibrary.h"
#include "platform/MountTable.h"

#include <QHash>
#include <QTimer>

#include <atomic>

namespace vt {

namespace {

constexpr int kStoppingPollMilliseconds = 150;
constexpr int kNetworkItemsForDropJob = 12;
constexpr int kDropFilesAtOnce = 6;

// Drop jobs made so far in this process.
std::atomic<int> dropJobNumber = 0;

} // namespace

LongWork::LongWork(ImageLibrary& library)
    : m_library(library)
{
}

bool LongWork::longJobRunning() const
{
    const ImageLibrary& library = m_library;
    if (library.embedProgress.get() && !library.embedEnding.get())
        return true;
    if (library.rebuildProgress.get())
        return true;
    if (!library.embedRuns.isEmpty() || !library.rebuildRuns.isEmpty())
        return true;
    if (library.dropProgress.get())
        return true;
    if (!library.dropJobs.isEmpty()) {
        const double now = library.clock.uptime();
        for (const auto& job : library.dropJobs) {
            if (job && job->isBusy(now))
                return true;
        }
    }
    if (library.moveWork.get())
        return true;
    return library.isScanning.get();
}

bool LongWork::addWorkRunning() const
{
    const ImageLibrary& library = m_library;
    return library.isScanning.get() || library.thumbnailsLoading || library.detailsProgress.get()
        || library.sharpenProgress.get() || library.addStage.get() != AddStage::none;
}

void LongWork::stopEmbedding()
{
    for (const auto& run : m_library.embedRuns)
        run->requestStop();
    for (const auto& run : m_library.rebuildRuns)
        run->requestStop();
}

void LongWork::stopLongJob(const QString& from)
{
    if (m_library.stopping.get() && longJobRunning())
        return;
    const bool addWasRunning = addWorkRunning();
    if (longJobRunning()) {
        m_library.stopping.set(true);
        watchStopping();
    }
    stopEmbedding();
    for (const auto& job : m_library.dropJobs)
        job->requestStop();
    if (const auto& work = m_library.moveWork.get()) {
        std::lock_guard guard(work->lock);
        work->stop = true;
    }
    if (addWasRunning)
        m_library.stopAddingByUser(from);
}

// Tests again every 0.15 s until no long job runs, then ends the stop. When the
// catalog's work goes first, the timer goes with it and nothing changes.
void LongWork::watchStopping()
{
    QTimer::singleShot(kStoppingPollMilliseconds, this, [this] {
        if (seams.stoppingPolled)
            seams.stoppingPolled();
        if (longJobRunning()) {
            watchStopping();
            return;
        }
        m_library.stopping.set(false);
    });
}

std::shared_ptr<DropJob> LongWork::dropJobIfNeeded(const QList<QUuid>& ids) const
{
    return dropJobIfNeeded(ids, MountTable::current());
}

std::shared_ptr<DropJob> LongWork::dropJobIfNeeded(const QList<QUuid>& ids, const MountTable& table) const
{
    const ImageLibrary::IDSet distinct(ids.cbegin(), ids.cend());
    QHash<QString, int> perRoot;
    for (const ImageAsset& asset : m_library.assets.get()) {
        if (distinct.contains(asset.id()))
            perRoot[FileStateCheck::volumesRoot(asset.path()).value_or(QStringLiteral("/"))] += 1;
    }
    int onNetwork = 0;
    for (auto it = perRoot.constBegin(); it != perRoot.constEnd(); ++it) {
        if (it.key() == QLatin1String("/"))
            continue;
        const std::optional<QString> type = FileStateCheck::mountTableFSType(it.key(), table);
        if (type && FileStateCheck::isNetworkFileSystem(*type))
            onNetwork += it.value();
    }
    if (onNetwork < kNetworkItemsForDropJob)
        return nullptr;
    return std::make_shared<DropJob>(++dropJobNumber, int(distinct.size()), kDropFilesAtOnce);
}

} // namespace vt
