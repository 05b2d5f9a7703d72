#pragma once

#include "library/LongJobs.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>

namespace vt {

class DropJob;
class ImageLibrary;
class MountTable;

// Whether stoppable work is under way in one catalog, and the user's Stop of all
// of it in a fixed order. It reads what each pipeline publishes through the
// library and sets their stop flags; it runs no work of its own. Made and used on
// the main thread; one per catalog.
class LongWork : public QObject, public LongJobs {
    Q_OBJECT
public:
    // What a stop touches outside the library; tests put their own in.
    struct Seams {
        // Each look at whether the jobs of a stop have ended.
        std::function<void()> stoppingPolled;
    };

    explicit LongWork(ImageLibrary& library);

    // Stoppable work is under way: embedding, rebuilding, drops, moves, adding.
    bool longJobRunning() const override;
    // An add or one of the passes that follow it is running.
    bool addWorkRunning() const override;
    // Sets the stop flag of every embed and rebuild run; does not wait.
    void stopEmbedding();
    // Stops embeds and rebuilds, drops, moves, then the add. Never waits:
    // `stopping` stays true until the jobs have ended.
    void stopLongJob(const QString& from) override;

    // Dragging out items needs a tracked job when 12 or more of them lie on
    // network drives; the job is numbered and moves 6 files at once.
    std::shared_ptr<DropJob> dropJobIfNeeded(const QList<QUuid>& ids) const;
    std::shared_ptr<DropJob> dropJobIfNeeded(const QList<QUuid>& ids, const MountTable& table) const;

    Seams seams;

private:
    void watchStopping();

    ImageLibrary& m_library;
};

} // namespace vt
