#pragma once

#include "embed/EmbedCount.h"
#include "embed/EmbedTarget.h"
#include "embed/LabelEmbed.h"
#include "filestate/Refusal.h"
#include "library/Embedding.h"
#include "library/ImageLibrary.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class ImageAsset;

// A catalog's embed runs: the pending annotations of its items written into
// their files, one run per call, each on a worker thread of its own, with what
// was written taken into the library as the run goes. Serves the library's
// embed entries; one per catalog, made and used on the main thread.
class EmbedRun : public QObject, public Embedding {
    Q_OBJECT
public:
    using IDSet = ImageLibrary::IDSet;
    using EmbedDone = ImageLibrary::EmbedDone;
    using EmbedFailure = ImageLibrary::EmbedFailure;
    using EmbedOutcome = ImageLibrary::EmbedOutcome;

    // What an embed run touches outside the library; tests install their own.
    struct Seams {
        // Writes one file; empty: LabelEmbed::embed.
        std::function<std::optional<LabelEmbed::EmbedResult>(
            const QList<LabelEmbed::FieldEdit>&, const QString&)>
            write;
        // The refusal of the disk before a write; empty: an EmbedGuard of the run.
        std::function<std::optional<Refusal>(const QString& path)> guard;
        int batchMilliseconds = 500;
        int tickMilliseconds = 250;
    };

    explicit EmbedRun(ImageLibrary& library);
    ~EmbedRun() override;

    // Writes the pending annotations of the given items (none: of every item)
    // into their files, in one run per call: refused items first, then the files
    // in per-drive lanes, taking in what was written every half second. `done`
    // runs on the main thread with the count embedded and the failures (refusals
    // found before the run, then during it, then other failures); at once when
    // nothing can be written, never when this object goes first.
    void embedPendingLabels(const std::optional<IDSet>& limitedTo, EmbedDone done) override;
    // The Embed commands: the selected items, and every item with pending changes.
    void embedSelected(EmbedDone done) override;
    void embedAllPending(EmbedDone done) override;

    // The target of one item, or none when no pending field of it can be
    // written or handled. Main thread.
    std::optional<EmbedTarget> embedTarget(const ImageAsset& asset) const;

    Seams seams;
    // The ticker of the embed count; none when it does not run.
    bool embedTickerRunning() const { return m_count.running(); }

private:
    struct Job;
    void poll(const std::shared_ptr<Job>& job);
    void end(const std::shared_ptr<Job>& job);
    void runsChanged(bool wasEmpty);

    ImageLibrary& m_library;
    EmbedCount m_count;
};

} // namespace vt
