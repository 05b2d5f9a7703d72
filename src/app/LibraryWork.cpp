/*
 * Reports a library's running work and pauses, resumes or stops it for callers that close or quit.
 * The add is steered through the replaceable AddControl, the embed and rebuild runs through flags
 * on each run, read and set under that run's own lock. The flags are requests: a run told to stop
 * can still be in its list.
 */
#include "app/LibraryWork.h"

#include "library/FileWorkRun.h"
#include "library/ImageLibrary.h"

#include <mutex>

namespace vt::LibraryWork {

namespace {

void setRunsPaused(ImageLibrary& library, bool paused)
{
    for (const QList<std::shared_ptr<FileWorkRun>>* runs : { &library.embedRuns, &library.rebuildRuns })
        for (const auto& run : *runs) {
            std::lock_guard guard(run->lock);
            run->paused = paused;
        }
}

} // namespace

void AddControl::holdAdd(ImageLibrary& library, bool paused)
{
    library.holdAdd(paused);
}

void AddControl::stopAdd(ImageLibrary& library)
{
    library.stopAdding();
}

QList<BusyWork> busyWork(const ImageLibrary& library)
{
    QList<BusyWork> work;
    if (library.isScanning.get()) {
        const std::optional<UnfinishedAdd>& record = library.unfinishedAdd.get();
        // With no record the add is still listed, with 0 added and no total.
        work.append(BusyWork::adding(record ? record->added : 0, record ? record->total : std::nullopt));
    }
    // Stopped runs that have not ended yet are not busy any more.
    for (const auto& run : library.embedRuns) {
        std::lock_guard guard(run->lock);
        if (!run->stop)
            work.append(BusyWork::embedding(run->done, run->total));
    }
    for (const auto& run : library.rebuildRuns) {
        std::lock_guard guard(run->lock);
        if (!run->stop)
            work.append(BusyWork::rebuilding(run->done, run->total));
    }
    return work;
}

bool stillEnding(const ImageLibrary& library)
{
    return library.isScanning.get() || !library.embedRuns.isEmpty();
}

void pause(ImageLibrary& library, const AddControl& add)
{
    if (library.isScanning.get())
        add.setPaused(library, true);
    setRunsPaused(library, true);
}

void resume(ImageLibrary& library, const AddControl& add)
{
    setRunsPaused(library, false);
    // Not tied to isScanning as in pause, so a held add is let go whatever the scan's state.
    add.setPaused(library, false);
}

void stopAdding(ImageLibrary& library, const AddControl& add)
{
    if (library.isScanning.get())
        add.stop(library);
    // Follows the stop, so that a held add does not wake before it was told to stop.
    resume(library, add);
}

void stopEmbedding(ImageLibrary& library)
{
    // A paused run must wake to see its stop.
    for (const QList<std::shared_ptr<FileWorkRun>>* runs : { &library.embedRuns, &library.rebuildRuns })
        for (const auto& run : *runs) {
            std::lock_guard guard(run->lock);
            // Both flags change under one lock, so a run cannot see itself unpaused without also
            // seeing the stop.
            run->paused = false;
            run->stop = true;
        }
}

} // namespace vt::LibraryWork
