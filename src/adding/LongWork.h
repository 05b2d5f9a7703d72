#pragma once

#include "library/LongJobs.h"

#include <QObject>

#include <functional>

namespace vt {

class ImageLibrary;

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

    // Stoppable work is under way: embedding, rebuilding, moves, adding.
    bool longJobRunning() const override;
    // An add or one of the passes that follow it is running.
    bool addWorkRunning() const override;
    // Sets the stop flag of every embed and rebuild run; does not wait.
    void stopEmbedding();
    // Stops embeds and rebuilds, moves, then the add. Never waits:
    // `stopping` stays true until the jobs have ended.
    void stopLongJob(const QString& from) override;

    Seams seams;

private:
    void watchStopping();

    ImageLibrary& m_library;
};

} // namespace vt
