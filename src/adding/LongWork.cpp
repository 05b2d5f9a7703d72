#include "adding/LongWork.h"

#include "library/ImageLibrary.h"

#include <QTimer>

namespace vt {

namespace {

constexpr int kStoppingPollMilliseconds = 150;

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

} // namespace vt
