/*
 * Runs the parts of an add that report to the main thread: a ticker that copies the found counter
 * into addFound while isScanning holds, the storing of access roots for added paths, and the check
 * of files without an extension. That check alternates between a detached thread, which does the
 * file work, and the main thread, which gathers results and starts the next chunk. One chunk is in
 * flight per run, and the outcome goes to the caller's done function.
 */
#include "library/ImageLibrary.h"

#include "adding/ScanStream.h"
#include "adding/SkipCollector.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"

#include <QPointer>

#include <thread>

namespace vt {

namespace {

constexpr std::chrono::milliseconds kFoundTick { 250 };

} // namespace

// A ticker that is already running is kept, so a second call only resets or raises the counter and
// the next tick shows the new value.
void ImageLibrary::startFoundCount(qint64 loose, bool fresh)
{
    if (fresh) {
        addFoundCounter->reset();
        addFound.set(0);
    }
    if (loose > 0)
        addFoundCounter->add(loose);
    if (m_foundTicker)
        return;
    // The number tells this ticker from earlier ones: a tick of ticker 1 that is still queued
    // finds 2 in m_foundTicker and ends without scheduling another.
    const std::uint64_t ticker = ++m_foundTickers;
    m_foundTicker = ticker;
    MainDelivery::post(this, [this, ticker] { foundTick(ticker); });
}

void ImageLibrary::foundTick(std::uint64_t ticker)
{
    if (m_foundTicker != ticker)
        return;
    // Clearing m_foundTicker here is what lets a later startFoundCount start a ticker again.
    if (!isScanning.get()) {
        m_foundTicker.reset();
        return;
    }
    const qint64 n = addFoundCounter->value();
    if (n != addFound.get())
        addFound.set(n);
    auto next = [this, ticker] { foundTick(ticker); };
    if (foundTickAfter)
        foundTickAfter(kFoundTick, std::move(next));
    else
        MainDelivery::after(kFoundTick, this, std::move(next));
}

ImageLibrary::AddPrep ImageLibrary::prepareAdd(
    const QStringList& folders, const QStringList& looseFiles, const MediaFormats::Extensions& allowed)
{
    return AddPrep::prepare(folders, looseFiles, allowed);
}

void ImageLibrary::addAccessRoots(const QStringList& folders, const AddPrep& prep)
{
    for (const QStringList* list : { &folders, &prep.add }) {
        for (const QString& path : *list) {
            // Asked afresh for each path, after the roots of earlier paths have been stored.
            if (isCovered(path))
                continue;
            const QString canonical = PathText::canonical(path);
            // The marks are keyed by canonical path. A path that prepare left no mark for gets no
            // root.
            const auto mark = prep.marks.constFind(canonical);
            if (mark == prep.marks.constEnd())
                continue;
            QList<AccessRoot> roots = m_accessRoots;
            roots.append({ *mark, canonical });
            setAccessRoots(std::move(roots));
        }
    }
}

std::shared_ptr<ScanStream> ImageLibrary::makeScanStream(const QString& root,
    const MediaFormats::Extensions& allowed, std::shared_ptr<SkipCollector> skips,
    std::shared_ptr<FoundCounter> found, QObject* context, std::function<void()> ready)
{
    return ScanStream::start(root, allowed, std::move(skips), std::move(found), context, std::move(ready));
}

NoExtension::ChunkResult ImageLibrary::identifyChunk(
    const QStringList& paths, const MediaFormats::Extensions& allowed)
{
    return NoExtension::identifyChunk(paths, allowed);
}

// State of one identify run, shared by the closures that pass it on. The worker thread uses only
// work and allowed; next, found, added and leftOut change on the main thread alone, so they need
// no lock.
struct ImageLibrary::IdentifyRun {
    std::shared_ptr<SkipCollector> skips;
    MediaFormats::Extensions allowed;
    std::stop_token stop;
    std::function<void(std::optional<Items>)> done;
    IdentifyChunk work;
    QStringList candidates;
    qsizetype next = 0;
    Items found;
    QSet<QString> added;
    QStringList leftOut;
};

void ImageLibrary::identifyNoExtension(std::shared_ptr<SkipCollector> skips,
    const MediaFormats::Extensions& allowed, std::stop_token stop,
    std::function<void(std::optional<Items>)> done)
{
    auto run = std::make_shared<IdentifyRun>();
    run->skips = std::move(skips);
    run->allowed = allowed;
    run->stop = std::move(stop);
    run->done = std::move(done);
    run->work = identifyChunkWork ? identifyChunkWork : IdentifyChunk(&NoExtension::identifyChunk);
    run->candidates = run->skips->noExtensionCandidates();
    if (run->candidates.isEmpty()) {
        // With nothing to identify, done gets an empty list, or no value if a stop was requested
        // before the post runs.
        MainDelivery::post(this,
            [run] { run->done(run->stop.stop_requested() ? std::nullopt : std::optional<Items>(Items {})); });
        return;
    }
    identifyNextChunk(run);
}

// A stop is noticed between chunks, not inside one. If the library is gone when a chunk returns,
// the run ends there and done is not called.
void ImageLibrary::identifyNextChunk(const std::shared_ptr<IdentifyRun>& run)
{
    if (run->stop.stop_requested()) {
        run->done(std::nullopt);
        return;
    }
    const QStringList chunk = run->candidates.mid(run->next, NoExtension::kChunkSize);
    // Advances by the real size, since mid cuts the last chunk short; next then lands exactly on
    // the candidate count.
    run->next += chunk.size();
    QPointer<ImageLibrary> self(this);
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
            self->addFoundCounter->add(result.add.size());
            if (run->next < run->candidates.size()) {
                self->identifyNextChunk(run);
                return;
            }
            if (run->stop.stop_requested()) {
                run->done(std::nullopt);
                return;
            }
            // The collector is told only after the last chunk of a run that was not stopped, so a
            // stopped run leaves its candidates as they were.
            run->skips->identified(run->added, run->leftOut);
            run->done(run->found);
        });
    }).detach();
}

} // namespace vt
