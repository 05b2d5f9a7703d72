#pragma once

#include "previews/ThumbnailService.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace vt {

class CatalogPictures;
class ImageLibrary;

// The sharpening of one catalog's previews: pictures made from a small preview
// stored in the file (the store's provisional pictures) are made again from
// the whole photo, one run at a time, in the background. A run waits while
// annotations are being written into files and while the machine runs at its
// minimal tier; it publishes its count, the replaced pictures and the ready
// alert of an add through the library. Main thread.
class PreviewSharpening : public QObject {
    Q_OBJECT
public:
    PreviewSharpening(ImageLibrary& library, CatalogPictures& pictures);

    // Starts a run, or asks for one more after the current one.
    void sharpenPreviews();
    // Gone with its library: the run's pictures under way are cancelled, and the
    // sharpening waits (at most kEndWait) until every one of them has answered.
    ~PreviewSharpening() override;
    static constexpr std::chrono::seconds kEndWait { 5 };

    // Ends the run, cancelling its pictures under way, and clears what it shows;
    // `why` goes into the diagnostic line.
    void stopSharpening(const QString& why);
    // A run is scheduled or running (and not stopped).
    bool scheduled() const { return bool(m_run); }
    // A run's body is under way, also while a stopped run winds down.
    bool running() const { return m_running; }
    // The library's status generation when the last run started.
    std::uint64_t statusGeneration() const { return m_statusGeneration; }

private:
    struct SharpenRun;
    struct JobsUnderWay;
    void sharpenStep(const std::shared_ptr<SharpenRun>& run);
    void sharpenResult(const std::shared_ptr<SharpenRun>& run, const QUuid& id, const QString& path,
        std::optional<ThumbnailService::Result> result);
    void sharpenFinish(const std::shared_ptr<SharpenRun>& run);
    void sharpenAnnounce(SharpenRun& run);

    ImageLibrary& m_library;
    CatalogPictures& m_pictures;
    std::shared_ptr<SharpenRun> m_run;
    // A start was asked for while a run was on: one more run follows it.
    bool m_again = false;
    bool m_running = false;
    std::uint64_t m_statusGeneration = 0;
    // Pictures asked of the picture maker that have not answered yet.
    std::shared_ptr<JobsUnderWay> m_jobs;
};

} // namespace vt
