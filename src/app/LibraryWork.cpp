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

AddControl& addControl()
{
    static AddControl control;
    return control;
}

QList<BusyWork> busyWork(const ImageLibrary& library)
{
    QList<BusyWork> work;
    if (library.isScanning.get()) {
        const std::optional<UnfinishedAdd>& record = library.unfinishedAdd.get();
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

namespace {

// Tests install their own control of the add.
void holdAdd(ImageLibrary& library, bool paused)
{
    if (addControl().setPaused)
        addControl().setPaused(library, paused);
    else
        library.holdAdd(paused);
}

} // namespace

void pause(ImageLibrary& library)
{
    if (library.isScanning.get())
        holdAdd(library, true);
    setRunsPaused(library, true);
}

void resume(ImageLibrary& library)
{
    setRunsPaused(library, false);
    holdAdd(library, false);
}

void stopAdding(ImageLibrary& library)
{
    if (library.isScanning.get()) {
        if (addControl().stop)
            addControl().stop(library);
        else
            library.stopAdding();
    }
    resume(library);
}

void stopEmbedding(ImageLibrary& library)
{
    // A paused run must wake to see its stop.
    for (const QList<std::shared_ptr<FileWorkRun>>* runs : { &library.embedRuns, &library.rebuildRuns })
        for (const auto& run : *runs) {
            std::lock_guard guard(run->lock);
            run->paused = false;
            run->stop = true;
        }
}

} // namespace vt::LibraryWork
