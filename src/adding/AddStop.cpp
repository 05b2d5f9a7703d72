/*
 * Ends an add at the user's request, marks the items it left incomplete and tells the user and the
 * diagnostic log what was done. It first notes the state of the work, then stops the search, the
 * detail reading and the picture passes, and only then counts what is missing, item by item. The
 * order matters because stopping changes the very values that the messages describe. Afterwards a
 * timer watches until the reads already under way have ended.
 */
#include "adding/AddStop.h"

#include "adding/AddRun.h"
#include "adding/AddWords.h"
#include "library/ImageLibrary.h"
#include "platform/Log.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

namespace vt {

namespace {

constexpr int kFollowUpPollMilliseconds = 10;
constexpr double kFollowUpLimitSeconds = 120;

// Counts of the diagnostic line: grouped the same way whatever the user's locale.
QString n(qint64 count)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
}

// Measures how long the stopped work takes to end: looks again every 10 ms,
// for at most two minutes; ends quietly when the catalog's add run goes (just
// before its library does).
void followUp(QPointer<AddRun> run, ImageLibrary* library,
    std::shared_ptr<DetailsReader<ImageLibrary::DetailsRead>> reader, double stoppedAt)
{
    if (!run)
        return;
    const double now = library->clock.uptime();
    // Three things can outlast the stop: the details pass, runs that have not reached their end,
    // and single reads in flight. The reader is asked directly because the library may no longer
    // point to it.
    const bool busy
        = library->detailsRunning || run->scanRunning() > 0 || (reader && reader->readsInFlight() > 0);
    if (busy && now - stoppedAt <= kFollowUpLimitSeconds) {
        // The run is the timer's context object, so the timer does not fire once the run is gone,
        // and the raw library pointer is not used after that.
        QTimer::singleShot(kFollowUpPollMilliseconds, run,
            [run, library, reader, stoppedAt] { followUp(run, library, reader, stoppedAt); });
        return;
    }
    // Uptime is in seconds: a difference of 0.0423 is logged as 42 ms.
    Log::diagnostic(QStringLiteral(
        "VT-ADDWORK the stopped work ended %1 ms after Stop (only files already being read finished)")
                        .arg(QString::number((now - stoppedAt) * 1000, 'f', 0)));
}

} // namespace

AddStop::AddStop(ImageLibrary& library, AddRun& run)
    : m_library(library)
    , m_run(run)
{
}

QString AddStop::phaseWords() const
{
    // Several parts can be active at once and the first match wins, so the order decides: previews
    // being made during a search still give "finding files".
    if (m_library.isScanning.get())
        return QStringLiteral("finding files");
    if (m_library.thumbnailsLoading)
        return QStringLiteral("making previews");
    if (m_library.detailsProgress.get() || m_library.addStage.get() == AddStage::details)
        return QStringLiteral("reading details");
    if (m_library.sharpenProgress.get())
        return QStringLiteral("sharpening");
    return QStringLiteral("between phases");
}

void AddStop::stopAddingByUser(const QString& from)
{
    ImageLibrary& library = m_library;
    if (!library.addWorkRunning())
        return;
    // Read before anything stops, since stopAdding lowers isScanning and the phase would then come
    // out differently.
    const bool wasFinding = library.isScanning.get();
    const QString phase = phaseWords();
    const std::optional<UnfinishedAdd>& record = library.unfinishedAdd.get();
    // Without a record of the add, the size of the whole catalog stands in for the number added.
    const qint64 added = record ? library.addedSoFar(*record) : library.assets->size();
    const double stoppedAt = library.clock.uptime();
    if (wasFinding)
        m_run.stopAdding();
    // Marked before emitPhases below, so that the phases are sent out with the stop already noted.
    if (library.phaseRecord)
        library.phaseRecord->stoppedByUser = true;
    // Kept in hand before stopDetails, so that followUp can go on counting its reads whatever the
    // library does with its own pointer.
    const std::shared_ptr<DetailsReader<ImageLibrary::DetailsRead>> reader = library.detailsReader;
    if (library.detailsPassActive() || library.detailsProgress.get() || library.detailsReader)
        library.stopDetails();
    library.stopPicturePasses();
    library.stopSharpening(QStringLiteral("Stop / Ctrl+.: not sharpened until Rebuild"));
    library.addedAwaitingSharpenAlert.clear();
    library.emitPhases(true);
    library.setAddStage(AddStage::none);

    qint64 previews = 0;
    qint64 details = 0;
    qint64 sharpen = 0;
    ImageLibrary::IDSet stopped;
    for (const ImageAsset& item : library.assets.get()) {
        const QUuid& id = item.id();
        // Items that can have no preview do not count as undone: those without a picture, not
        // showable or missing, and those that have failed three times. After one or two failed
        // tries an item still counts.
        const bool noPreview = !library.thumbnailStore.hasCached(id) && !item.noPicture()
            && !library.cantShowIDs->contains(id) && !library.missingIDs->contains(id)
            && library.thumbnailFailures.value(id).tries < 3;
        const bool unread = item.metadata() && item.metadata()->detailsPending;
        // Excludes items already counted for a missing preview, so one item never adds to both of
        // these counts.
        const bool unsharpened = !noPreview && library.thumbnailStore.provisionalIDs.contains(id);
        previews += noPreview ? 1 : 0;
        details += unread ? 1 : 0;
        sharpen += unsharpened ? 1 : 0;
        // One item can add to two counts but is marked once: with no preview and unread details it
        // gives previews 1, details 1 and a single stopped item.
        if (noPreview || unread || unsharpened)
            stopped.insert(id);
    }
    if (!library.stoppedIDs.contains(stopped))
        library.stoppedIDs.unite(stopped);
    const QString words = AddWords::stopped(added, previews, details, sharpen, stopped.size());
    QString note;
    if (!wasFinding)
        note = QStringLiteral("finding had ended");
    else if (library.addRecordID && library.addRecordID())
        note = QStringLiteral("the files not found yet remembered for Finish Adding");
    else
        note = QStringLiteral(
            "the catalog is not saved; the files not found yet are remembered only if it is saved");
    Log::diagnostic(
        QStringLiteral("VT-ADDWORK stopped by the user (%1) while %2: %3 added; %4 preview(s) not made, "
                       "%5 item(s) with details unread, %6 preview(s) not sharpened — %7 item(s) marked "
                       "stopped (made / read only by Rebuild); %8 — status bar: “%9”")
            .arg(from, phase, n(added), n(previews), n(details), n(sharpen), n(stopped.size()), note, words));
    library.flashStatus(words, std::nullopt);

    // The first look happens at once, so if nothing is left running the closing line is logged
    // right away.
    followUp(&m_run, &library, reader, stoppedAt);
}

} // namespace vt
