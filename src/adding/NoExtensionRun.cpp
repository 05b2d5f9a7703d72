#include "adding/NoExtensionRun.h"

#include "adding/SkipCollector.h"
#include "library/FoundCounter.h"
#include "platform/MainDelivery.h"

#include <QPointer>
#include <QSet>

#include <thread>

namespace vt {

struct NoExtensionRun::Run {
    std::shared_ptr<SkipCollector> skips;
    MediaFormats::Extensions allowed;
    std::stop_token stop;
    std::function<void(std::optional<ImageLibrary::Items>)> done;
    IdentifyChunk work;
    QStringList candidates;
    qsizetype next = 0;
    ImageLibrary::Items found;
    QSet<QString> added;
    QStringList leftOut;
};

NoExtensionRun::NoExtensionRun(ImageLibrary& library)
    : m_library(library)
{
}

void NoExtensionRun::identify(std::shared_ptr<SkipCollector> skips, const MediaFormats::Extensions& allowed,
    std::stop_token stop, std::function<void(std::optional<ImageLibrary::Items>)> done)
{
    auto run = std::make_shared<Run>();
    run->skips = std::move(skips);
    run->allowed = allowed;
    run->stop = std::move(stop);
    run->done = std::move(done);
    run->work = seams.identifyChunk ? seams.identifyChunk : IdentifyChunk(&NoExtension::identifyChunk);
    run->candidates = run->skips->noExtensionCandidates();
    if (run->candidates.isEmpty()) {
        MainDelivery::post(this, [run] {
            run->done(run->stop.stop_requested()
                    ? std::nullopt
                    : std::optional<ImageLibrary::Items>(ImageLibrary::Items {}));
        });
        return;
    }
    nextChunk(run);
}

void NoExtensionRun::nextChunk(const std::shared_ptr<Run>& run)
{
    if (run->stop.stop_requested()) {
        run->done(std::nullopt);
        return;
    }
    const QStringList chunk = run->candidates.mid(run->next, NoExtension::kChunkSize);
    run->next += chunk.size();
    QPointer<NoExtensionRun> self(this);
    std::thread([self, run, chunk] {
        NoExtension::ChunkResult result = run->work(chunk, run->allowed);
        // The guard is only copied here; it is looked at on the main thread.
        MainDelivery::post([self, run, result = std::move(result)] {
            if (!self)
                return;
            for (const ImageAsset& item : result.add)
                run->added.insert(item.path());
            run->found.append(result.add);
            run->leftOut.append(result.leftOut);
            self->m_library.addFoundCounter->add(result.add.size());
            if (run->next < run->candidates.size()) {
                self->nextChunk(run);
                return;
            }
            if (run->stop.stop_requested()) {
                run->done(std::nullopt);
                return;
            }
            run->skips->identified(run->added, run->leftOut);
            run->done(run->found);
        });
    }).detach();
}

} // namespace vt
