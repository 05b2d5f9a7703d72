#include "library/ImageLibrary.h"

#include "library/FoundCounter.h"
#include "platform/Log.h"

namespace vt {

using Phase = AddPhaseRecord::Phase;

void ImageLibrary::beginAddStage()
{
    const double now = clock.uptime();
    if (phaseRecord)
        Log::diagnostic(phaseRecord->line(assets->size(), false, now) + QStringLiteral(" (another add began)"));
    phaseRecord.emplace(now);
    phaseRecord->began.insert(Phase::finding, now);
    setAddStage(AddStage::finding);
}

void ImageLibrary::setAddStage(AddStage stage)
{
    const double now = clock.uptime();
    if (stage == AddStage::details && phaseRecord && !phaseRecord->began.contains(Phase::details))
        phaseRecord->began.insert(Phase::details, now);
    if (stage == AddStage::previews && phaseRecord) {
        if (!phaseRecord->ended.contains(Phase::finding))
            phaseRecord->end(Phase::finding, addFoundCounter->value(), now);
        if (!phaseRecord->began.contains(Phase::previews))
            phaseRecord->began.insert(Phase::previews, now);
    }
    if (addStage.get() != stage)
        addStage.set(stage);
}

void ImageLibrary::previewsEnded(qint64 count)
{
    if (!phaseRecord)
        return;
    const double now = clock.uptime();
    if (!phaseRecord->ended.contains(Phase::finding))
        phaseRecord->end(Phase::finding, addFoundCounter->value(), now);
    phaseRecord->end(Phase::previews, count, now);
}

void ImageLibrary::detailsEnded(qint64 count)
{
    if (phaseRecord) {
        const double now = clock.uptime();
        if (!phaseRecord->ended.contains(Phase::finding))
            phaseRecord->end(Phase::finding, addFoundCounter->value(), now);
        // The picture making keeps no total of its own yet: its part counts none.
        if (phaseRecord->began.contains(Phase::previews) && !phaseRecord->ended.contains(Phase::previews))
            phaseRecord->end(Phase::previews, 0, now);
        phaseRecord->end(Phase::details, count, now);
    }
    setAddStage(AddStage::none);
}

void ImageLibrary::emitPhases(bool stopped)
{
    if (!phaseRecord)
        return;
    Log::diagnostic(phaseRecord->line(assets->size(), stopped, clock.uptime()));
    phaseRecord.reset();
}

} // namespace vt
