#include "library/ImageLibrary.h"

#include "adding/AddWords.h"
#include "adding/ScanStream.h"
#include "platform/Log.h"
#include "platform/MainDelivery.h"

#include <QLocale>
#include <QPointer>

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
// for at most two minutes; ends quietly when the library goes.
void followUp(QPointer<ImageLibrary> self, std::shared_ptr<DetailsReader<ImageLibrary::DetailsRead>> reader,
    double stoppedAt)
{
    if (!self)
        return;
    const double now = self->clock.uptime();
    const bool busy = self->detailsRunning || self->scanRunning() > 0 || (reader && reader->readsInFlight() > 0);
    if (busy && now - stoppedAt <= kFollowUpLimitSeconds) {
        QTimer::singleShot(kFollowUpPollMilliseconds, self, [self, reader, stoppedAt] { followUp(self, reader, stoppedAt); });
        return;
    }
    Log::diagnostic(
        QStringLiteral("VT-ADDWORK the stopped work ended %1 ms after Stop (only files already being read finished)")
            .arg(QString::number((now - stoppedAt) * 1000, 'f', 0)));
}

} // namespace

QString ImageLibrary::addPhaseWords() const
{
    if (isScanning.get())
        return QStringLiteral("finding files");
    if (thumbnailsLoading)
        return QStringLiteral("making previews");
    if (detailsProgress.get() || addStage.get() == AddStage::details)
        return QStringLiteral("reading details");
    if (sharpenProgress.get())
        return QStringLiteral("sharpening");
    return QStringLiteral("between phases");
}

QList<QUuid> ImageLibrary::unreadStoppedIDs() const
{
    QList<QUuid> ids;
    if (stoppedIDs.isEmpty())
        return ids;
    for (const ImageAsset& item : assets.get())
        if (stoppedIDs.contains(item.id()) && item.metadata() && item.metadata()->detailsPending)
            ids.append(item.id());
    return ids;
}

void ImageLibrary::stopAddingByUser(const QString& from)
{
    if (!addWorkRunning())
        return;
    const bool wasFinding = isScanning.get();
    const QString phase = addPhaseWords();
    const std::optional<UnfinishedAdd>& record = unfinishedAdd.get();
    const qint64 added = record ? addedSoFar(*record) : assets->size();
    const double stoppedAt = clock.uptime();
    if (wasFinding)
        stopAdding();
    if (phaseRecord)
        phaseRecord->stoppedByUser = true;
    const std::shared_ptr<DetailsReader<DetailsRead>> reader = detailsReader;
    if (detailsPassActive() || detailsProgress.get() || detailsReader)
        stopDetails();
    stopPicturePasses();
    stopSharpening(QStringLiteral("Stop / Ctrl+.: not sharpened until Rebuild"));
    addedAwaitingSharpenAlert.clear();
    emitPhases(true);
    setAddStage(AddStage::none);

    qint64 previews = 0;
    qint64 details = 0;
    qint64 sharpen = 0;
    IDSet stopped;
    for (const ImageAsset& item : assets.get()) {
        const QUuid& id = item.id();
        const bool noPreview = !thumbnailStore.hasCached(id) && !item.noPicture() && !cantShowIDs->contains(id)
            && !missingIDs->contains(id) && thumbnailFailures.value(id).tries < 3;
        const bool unread = item.metadata() && item.metadata()->detailsPending;
        const bool unsharpened = !noPreview && thumbnailStore.provisionalIDs.contains(id);
        previews += noPreview ? 1 : 0;
        details += unread ? 1 : 0;
        sharpen += unsharpened ? 1 : 0;
        if (noPreview || unread || unsharpened)
            stopped.insert(id);
    }
    if (!stoppedIDs.contains(stopped))
        stoppedIDs.unite(stopped);
    const QString words = AddWords::stopped(added, previews, details, sharpen, stopped.size());
    QString note;
    if (!wasFinding)
        note = QStringLiteral("finding had ended");
    else if (addRecordID && addRecordID())
        note = QStringLiteral("the files not found yet remembered for Finish Adding");
    else
        note = QStringLiteral("the catalog is not saved; the files not found yet are remembered only if it is saved");
    Log::diagnostic(QStringLiteral("VT-ADDWORK stopped by the user (%1) while %2: %3 added; %4 preview(s) not made, "
                                   "%5 item(s) with details unread, %6 preview(s) not sharpened — %7 item(s) marked "
                                   "stopped (made / read only by Rebuild); %8 — status bar: “%9”")
                        .arg(from, phase, n(added), n(previews), n(details), n(sharpen), n(stopped.size()), note,
                            words));
    flashStatus(words, std::nullopt);

    followUp(this, reader, stoppedAt);
}

} // namespace vt
