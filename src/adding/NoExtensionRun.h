#pragma once

#include "adding/NoExtension.h"
#include "library/ImageLibrary.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace vt {

class SkipCollector;

// Names the extension-less files the walks of an add could not add by their
// first bytes, a chunk at a time off the main thread, and moves them out of
// the files that cannot be added. Main thread; one per catalog.
class NoExtensionRun : public QObject {
    Q_OBJECT
public:
    using IdentifyChunk
        = std::function<NoExtension::ChunkResult(const QStringList&, const MediaFormats::Extensions&)>;
    // What the run touches outside the library; tests put their own in.
    struct Seams {
        // The work of one chunk; empty: NoExtension::identifyChunk.
        IdentifyChunk identifyChunk;
    };

    explicit NoExtensionRun(ImageLibrary& library);

    // Identifies the candidates of `skips`, counting what it finds in the
    // library's found count. `done` gets the new items, or none when `stop`
    // was requested.
    void identify(std::shared_ptr<SkipCollector> skips, const MediaFormats::Extensions& allowed,
        std::stop_token stop, std::function<void(std::optional<ImageLibrary::Items>)> done);

    Seams seams;

private:
    struct Run;
    void nextChunk(const std::shared_ptr<Run>& run);

    ImageLibrary& m_library;
};

} // namespace vt
