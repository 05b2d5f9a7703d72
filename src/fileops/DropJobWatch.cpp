#include "fileops/DropJobWatch.h"

#include "library/StuckCallWatch.h"
#include "platform/MainDelivery.h"

#include <QPointer>

namespace vt::DropJobWatch {

namespace {

void scheduleMove(QPointer<ImageLibrary> library, std::shared_ptr<ImageLibrary::MoveWork> work,
    std::shared_ptr<StuckCallWatch> watch)
{
    if (!library)
        return;
    if (library->moveWork.get() != work) {
        watch->end();
        return;
    }
    int done = 0;
    bool stop = false;
    {
        std::lock_guard guard(work->lock);
        done = work->done;
        stop = work->stop;
    }
    // A stopped move ends for the user once the moves under way had a moment,
    // even while one is stuck on a drive that stopped answering; no move
    // begins after that, and the catalog follows what the worker did once its
    // call comes back.
    if (watch->look(stop)) {
        watch->end();
        endMoveWork(*library, work);
        return;
    }
    const DropProgress shown { true, done, work->total };
    if (done >= 1 && library->dropProgress.get() != shown)
        setProgress(*library, shown);
    MainDelivery::after(std::chrono::milliseconds(kPollMilliseconds), library,
        [library, work, watch] { scheduleMove(library, work, watch); });
}

} // namespace

void setProgress(ImageLibrary& library, const std::optional<DropProgress>& progress)
{
    const bool wasNone = !library.dropProgress.get();
    library.dropProgress.set(progress);
    if (progress && wasNone && library.finishedCount.get())
        library.finishedCount.set(std::nullopt);
}

void showMoveWork(ImageLibrary& library, const std::shared_ptr<ImageLibrary::MoveWork>& work,
    std::shared_ptr<FileCalls> calls)
{
    library.moveWork.set(work);
    scheduleMove(
        QPointer<ImageLibrary>(&library), work, std::make_shared<StuckCallWatch>(library, std::move(calls)));
}

void endMoveWork(ImageLibrary& library, const std::shared_ptr<ImageLibrary::MoveWork>& work)
{
    if (library.moveWork.get() != work)
        return;
    library.moveWork.set(nullptr);
    setProgress(library, std::nullopt);
}

} // namespace vt::DropJobWatch
