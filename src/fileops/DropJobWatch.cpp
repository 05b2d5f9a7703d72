#include "fileops/DropJobWatch.h"

#include "platform/MainDelivery.h"

#include <QPointer>

namespace vt::DropJobWatch {

namespace {

void scheduleMove(QPointer<ImageLibrary> library, std::shared_ptr<ImageLibrary::MoveWork> work)
{
    if (!library || library->moveWork.get() != work)
        return;
    int done = 0;
    {
        std::lock_guard guard(work->lock);
        done = work->done;
    }
    const DropProgress shown { true, done, work->total };
    if (done >= 1 && library->dropProgress.get() != shown)
        setProgress(*library, shown);
    MainDelivery::after(std::chrono::milliseconds(kPollMilliseconds), library,
        [library, work] { scheduleMove(library, work); });
}

} // namespace

void setProgress(ImageLibrary& library, const std::optional<DropProgress>& progress)
{
    const bool wasNone = !library.dropProgress.get();
    library.dropProgress.set(progress);
    if (progress && wasNone && library.finishedCount.get())
        library.finishedCount.set(std::nullopt);
}

void showMoveWork(ImageLibrary& library, const std::shared_ptr<ImageLibrary::MoveWork>& work)
{
    library.moveWork.set(work);
    scheduleMove(QPointer<ImageLibrary>(&library), work);
}

void endMoveWork(ImageLibrary& library, const std::shared_ptr<ImageLibrary::MoveWork>& work)
{
    if (library.moveWork.get() != work)
        return;
    library.moveWork.set(nullptr);
    setProgress(library, std::nullopt);
}

} // namespace vt::DropJobWatch
