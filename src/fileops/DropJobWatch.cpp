#include "fileops/DropJobWatch.h"

#include "fileops/DropWords.h"
#include "platform/MainDelivery.h"

#include <QPointer>

namespace vt::DropJobWatch {

namespace {

// The newest remaining job that has started, or none.
std::optional<DropProgress> newestStarted(const ImageLibrary& library)
{
    for (auto it = library.dropJobs.crbegin(); it != library.dropJobs.crend(); ++it) {
        const DropJob& job = **it;
        const bool moving = job.moving();
        std::lock_guard guard(job.lock);
        if (job.started)
            return DropProgress { moving, job.done, job.total };
    }
    return std::nullopt;
}

void close(ImageLibrary& library, const std::shared_ptr<DropJob>& job)
{
    library.dropJobs.removeAll(job);
    setProgress(library, newestStarted(library));
    const bool moving = job->moving();
    int delivered = 0;
    bool stopped = false;
    int total = 0;
    QStringList kept;
    QList<DropJob::Clash> clashes;
    {
        std::lock_guard guard(job->lock);
        delivered = job->moved + job->copied;
        stopped = job->stop;
        total = job->total;
        kept = job->originalsKept;
        clashes = job->clashes;
    }
    if (stopped && delivered < total)
        library.copyMoveStopAlert.set(DropWords::stopped(moving, delivered, total));
    if (const std::optional<QString> text = DropWords::originalsKept(kept))
        library.flashStatus(*text, std::nullopt);
    if (!clashes.isEmpty())
        library.flashStatus(
            DropWords::clashes(int(clashes.size()), clashes.first().name, clashes.first().folder),
            std::nullopt);
}

void schedule(QPointer<ImageLibrary> library, std::shared_ptr<DropJob> job, std::function<bool()> waiting)
{
    MainDelivery::after(std::chrono::milliseconds(kPollMilliseconds), library, [library, job, waiting] {
        if (library && !check(*library, job, waiting))
            schedule(library, job, waiting);
    });
}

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

void watch(ImageLibrary& library, const std::shared_ptr<DropJob>& job, std::function<bool()> waiting)
{
    library.dropJobs.append(job);
    schedule(QPointer<ImageLibrary>(&library), job, std::move(waiting));
}

bool check(ImageLibrary& library, const std::shared_ptr<DropJob>& job, const std::function<bool()>& waiting)
{
    const double now = library.clock.uptime();
    if (job->isFinished(now, kIdleSeconds)) {
        close(library, job);
        return true;
    }
    bool started = false;
    int done = 0;
    {
        std::lock_guard guard(job->lock);
        started = job->started;
        done = job->done;
    }
    if (!started) {
        if (!waiting || !waiting()) {
            close(library, job);
            return true;
        }
        return false;
    }
    if (done >= 1) {
        const DropProgress shown { job->moving(), done, job->total };
        if (library.dropProgress.get() != shown)
            setProgress(library, shown);
    }
    return false;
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
    setProgress(library, newestStarted(library));
}

} // namespace vt::DropJobWatch
