/*
 * Holds one catalog's items and keeps what is derived from them in step. The constructor hooks
 * reactions onto the published values, so callers only assign a value; assigning `assets` notes
 * the change, raises revisions, recomputes the shown list, checks the sort and may ask for a new
 * find run. Adding, reading details, making pictures, embedding and similar work is handed to role
 * objects through pointers that may be null, and without its role a call does nothing or answers
 * with an empty result. Changes of access roots and newly made pictures are gathered into one
 * queued notice, while the phases of an add are timed in a record that ends as a diagnostic line.
 */
#include "library/ImageLibrary.h"

#include "capture/GPSTrust.h"
#include "filestate/FileNumberIndex.h"
#include "filestate/FolderWatcher.h"
#include "filestate/UnreachableFiles.h"
#include "library/AddRunner.h"
#include "library/ChangesReading.h"
#include "library/DetailsReading.h"
#include "library/DragOuts.h"
#include "library/Embedding.h"
#include "library/FileChecking.h"
#include "library/ItemOrder.h"
#include "library/LibraryFileState.h"
#include "library/MetaColumnTable.h"
#include "library/PaneSections.h"
#include "library/PictureRole.h"
#include "library/ShownList.h"
#include "library/SortKeysAhead.h"
#include "library/TileDetailPrefs.h"
#include "library/UnreadDetailsOff.h"
#include "metadata/DetailsReader.h"
#include "metadata/MediaFormats.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/PathText.h"
#include "platform/ReleaseElsewhere.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QMetaMethod>
#include <QTimeZone>

#include <algorithm>

namespace vt {

namespace {

const char* const kTimeZoneDataChanged = "VT.timeZoneDataChanged";
constexpr double kWholeLibraryRefreshSeconds = 2.0;

// A real change of one of the three file-state values.
template <class T> void onRealChange(Published<T>& value, std::function<void()> reaction)
{
    // The callback keeps a reference to the value it is installed on, so that value must outlive
    // it. An assignment that leaves an equal value runs no reaction.
    value.onDidSet([&value, reaction = std::move(reaction)](const T& old) {
        if (old != value.get())
            reaction();
    });
}

} // namespace

// The set is built on the first call and kept until the process ends, so the returned reference
// stays valid. The language makes this first initialisation thread-safe.
const QSet<QString>& ImageLibrary::imageExtensions()
{
    static const QSet<QString> extensions = MediaFormats::imageExtensions();
    return extensions;
}

const QSet<QString>& ImageLibrary::videoExtensions()
{
    static const QSet<QString> extensions = MediaFormats::videoExtensions();
    return extensions;
}

const QSet<QString>& ImageLibrary::supportedExtensions()
{
    static const QSet<QString> extensions = [] {
        QSet<QString> all = MediaFormats::imageExtensions();
        all += MediaFormats::videoExtensions();
        all += MediaFormats::audioExtensions();
        all += MediaFormats::documentExtensions();
        all += MediaFormats::designExtensions();
        all += MediaFormats::modelExtensions();
        // A null QString equals an empty one and hashes alike, so looking up the empty suffix of a
        // file without an extension finds this entry.
        all.insert(QString());
        return all;
    }();
    return extensions;
}

QStringList ImageLibrary::watchFolders(const Items& items, const QStringList& roots)
{
    QStringList paths;
    paths.reserve(items.size());
    for (const ImageAsset& asset : items)
        paths << asset.path();
    return FolderWatcher::candidateFolders(paths, roots);
}

// Inside the body the name `services` means the parameter, which has already been moved from; the
// member needs `this->services`.
ImageLibrary::ImageLibrary(LibraryServices services, QObject* parent)
    : QObject(parent)
    , services(std::move(services))
    , documentID(QUuid::createUuid())
{
    UserDefaults& defaults = UserDefaults::shared();
    gridVolume.set(defaults.floatValue(QStringLiteral("VT.grid.volume")));
    gridMuted.set(defaults.boolValue(QStringLiteral("VT.grid.muted")));
    tileDetails.set(TileDetailPrefs::newCatalogDetails());
    tileTextSize.set(TileDetailPrefs::newCatalogTextSize());
    listColumns.set(MetaColumns::defaultColumns());
    infoPaneExpandedSections.set(PaneSections::allSectionTitles());

    // Installed after the initial values are set, so loading the defaults above does not write the
    // volume and mute setting straight back to the user defaults.
    installReactions();
}

ImageLibrary::~ImageLibrary()
{
    // A large catalog's items take seconds to free: another thread frees them
    // once the window is gone, and nobody when the process ends. Nothing
    // observes a library that ends, so its items are taken without a notice.
    ReleaseElsewhere::list(std::move(const_cast<Items&>(assets.get())));
    ReleaseElsewhere::list(std::move(m_cachedDisplayedAssets));
    ReleaseElsewhere::list(std::move(m_labelFilteredAssets));
    // QList shares its data, so the items are freed only when the last list holding them lets go.
    // The kept reordering may be such a holder and is handed over as well.
    if (m_lastReordering) {
        ReleaseElsewhere::list(std::move(m_lastReordering->from));
        ReleaseElsewhere::list(std::move(m_lastReordering->to));
    }
    // 0 means that no observer was registered. The callbacks hold `this`, so they are taken off
    // while the object still exists.
    if (m_timeZoneObserver)
        NotificationCenter::shared().removeObserver(m_timeZoneObserver);
    if (m_gpsTrustObserver)
        NotificationCenter::shared().removeObserver(m_gpsTrustObserver);
    // The source is known by this object's address, which a later library may be given again, so
    // it has to be forgotten here.
    GPSTrust::shared().forgetSource(reinterpret_cast<std::uintptr_t>(this));
    FileNumberIndex::shared().setRoots(documentID, {});
    // Other file checks no longer find reasons of a closed catalog.
    UnreachableFiles::shared().set({}, documentID);
}

void ImageLibrary::installReactions()
{
    // The trail takes the old and new lists before the pipeline runs, so whatever the pipeline
    // calls finds this assignment already noted.
    assets.onDidSet([this](const Items& old) {
        m_itemTrail.note(assets.revision(), old, assets.get());
        runItemsPipeline();
    });
    // Counts assignments, not differences: flashing the same words twice raises it twice.
    transientStatus.onDidSet([this](const std::optional<QString>&) { ++m_statusGeneration; });
    installFileStateReactions();

    // The shown list is recomputed before filterRevision rises, so an observer of the revision
    // already reads the new list.
    hiddenLabelClasses.onDidSet([this](const QSet<int>& old) {
        if (old == hiddenLabelClasses.get())
            return;
        recomputeDisplayed();
        filterRevision.set(filterRevision + 1);
    });
    individuallyHiddenIDs.onDidSet([this](const IDSet& old) {
        if (old == individuallyHiddenIDs.get())
            return;
        recomputeDisplayed();
        filterRevision.set(filterRevision + 1);
    });

    gridVolume.onDidSet([this](const float&) {
        UserDefaults::shared().set(QStringLiteral("VT.grid.volume"), double(gridVolume.get()));
    });
    gridMuted.onDidSet([this](const bool& old) {
        if (old != gridMuted.get())
            UserDefaults::shared().set(QStringLiteral("VT.grid.muted"), gridMuted.get());
    });

    // The first flag raises the tile text revision and the second the orientation revision. Shown
    // places and pending fields raise neither, but each of the seven maps has the sort and the
    // find checked again.
    editedRatings.onDidSet([this](const auto&) { afterEditMapAssigned(true, false); });
    editedCaptions.onDidSet([this](const auto&) { afterEditMapAssigned(true, false); });
    editedTextFields.onDidSet([this](const auto&) { afterEditMapAssigned(true, false); });
    editedListFields.onDidSet([this](const auto&) { afterEditMapAssigned(true, false); });
    editedOrientations.onDidSet([this](const auto&) { afterEditMapAssigned(false, true); });
    editedLocationShown.onDidSet([this](const auto&) { afterEditMapAssigned(false, false); });
    pendingEmbedFields.onDidSet([this](const auto&) { afterEditMapAssigned(false, false); });

    // Only the edges count. Going from false to true opens a new phase record; going back to false
    // checks the sort but leaves the record open, because pictures and details may still be
    // running.
    isScanning.onDidSet([this](const bool& was) {
        const bool now = isScanning.get();
        if (was == now)
            return;
        if (!now) {
            sortOrderMayHaveChanged();
            return;
        }
        if (finishedCount.get())
            finishedCount.set(std::nullopt);
        beginAddStage();
    });
}

void ImageLibrary::assignReordering(const Items& from, const Items& to)
{
    // The pair must be stored before the assignment, since set() runs the items pipeline at once
    // and that drops any pair whose `to` is not the list just assigned. Nothing here checks that
    // both lists hold the same values; the caller answers for that.
    m_lastReordering = Reordering { from, to };
    assets.set(to);
}

void ImageLibrary::runItemsPipeline()
{
    ++m_assetsRevision;
    // The test is for shared data, not equal content: an equal list built separately also ends the
    // kept reordering. The member is emptied before its lists are given away, so no half-moved
    // pair can be read.
    if (m_lastReordering && !assets->isSharedWith(m_lastReordering->to)) {
        Reordering gone = std::move(*m_lastReordering);
        m_lastReordering.reset();
        ReleaseElsewhere::list(std::move(gone.from));
        ReleaseElsewhere::list(std::move(gone.to));
    }
    // A caller that changes nothing but labels sets labelOnlyWrite around its assignment.
    // assetsRevision then rises while metadataRevision stays, and work that depends only on
    // metadata need not be repeated.
    if (!labelOnlyWrite)
        ++m_metadataRevision;
    recomputeDisplayed();
    sortOrderMayHaveChanged();
    SortKeysAhead::soon(*this);
    // findMatches is tested for being present, not for holding ids, so an active find without a
    // hit also runs again and can pick up new items. The 0.05 is the debounce in seconds.
    if (findMatches && !findText->isEmpty())
        Q_EMIT findRunWanted(true, 0.05);
    // Set once and not taken back here: emptying the catalog later leaves it true.
    if (!assets->isEmpty() && !m_hasEverHadItems)
        m_hasEverHadItems = true;
    if (!assets->isEmpty() && (!m_timeZoneObserver || !m_gpsTrustObserver))
        observeDataChanges();
}

// Each observer is tested by itself, so calling this again, from the pipeline or elsewhere, adds
// no second one.
void ImageLibrary::observeDataChanges()
{
    NotificationCenter& center = NotificationCenter::shared();
    if (!m_timeZoneObserver) {
        m_timeZoneObserver = center.observe(QString::fromLatin1(kTimeZoneDataChanged), this,
            [this](const Notification&) { reactToOutsideData(); });
    }
    if (!m_gpsTrustObserver) {
        m_gpsTrustObserver = center.observe(QString::fromLatin1(GPSTrust::kChanged), this,
            [this](const Notification&) { reactToOutsideData(); });
    }
}

// No item changes, but texts and sort keys worked out from the outside data may. Assigning the
// list to itself runs the whole items pipeline for that reason, and the signal goes out last, when
// the library is up to date.
void ImageLibrary::reactToOutsideData()
{
    ++tileTextRevision;
    assets.set(assets.get());
    sortOrderMayHaveChanged();
    Q_EMIT outsideDataChanged();
}

// The ids belong to the message: without `about`, those of the message before are dropped too.
void ImageLibrary::flashStatus(const QString& text, std::optional<IDSet> about)
{
    transientStatus.set(text);
    transientIDs = std::move(about);
}

void ImageLibrary::clearActionMessage()
{
    // The count of the last embed or rebuild is an action message too.
    if (finishedCount.get())
        finishedCount.set(std::nullopt);
    if (transientStatus.get())
        transientStatus.set(std::nullopt);
    transientIDs.reset();
}

bool ImageLibrary::openWithListened() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ImageLibrary::openWithWanted));
}

void ImageLibrary::handOverEmbedDisplay()
{
    const std::optional<EmbedProgress> ending = embedEnding.get();
    // All three must hold: a rebuild is running, no embed run is left, and an embed display is
    // still winding down. Otherwise there is nothing to hand over.
    if (rebuildRuns.isEmpty() || !embedRuns.isEmpty() || !ending)
        return;
    embedProgress.set(ending);
    // The time is noted before the callbacks run, so a listener can measure from it.
    embedHandOverAt = clock.uptime();
    embedHandedOver.call();
}

void ImageLibrary::setAccessRoots(QList<AccessRoot> roots)
{
    m_accessRoots = std::move(roots);
    // A file that moves within them is found again by its number.
    QStringList paths;
    for (const AccessRoot& root : std::as_const(m_accessRoots))
        paths << root.path;
    FileNumberIndex::shared().setRoots(documentID, paths);
    // The roots and the file number index follow each call at once; only the restart of watching
    // is gathered. Three calls in one turn set the index three times and send watchFoldersChanged
    // once.
    if (m_watcherRestartQueued)
        return;
    m_watcherRestartQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a receiver that sets the roots again queues another
            // restart. As `this` is the context object, Qt drops the queued call if the library is
            // destroyed first.
            m_watcherRestartQueued = false;
            Q_EMIT watchFoldersChanged();
        },
        Qt::QueuedConnection);
}

// A new step makes the old redo meaningless, so both halves of the redo slot go. undoGeneration
// rises here only, not in clearUndo or setRedo, and so tells one undo step from the next.
void ImageLibrary::setUndo(UndoableAction action)
{
    undoAction.set(std::move(action));
    ++undoGeneration;
    redoAction.set(std::nullopt);
    redoInverseAction.reset();
}

void ImageLibrary::clearUndo()
{
    undoAction.set(std::nullopt);
    redoAction.set(std::nullopt);
    redoInverseAction.reset();
}

// Fills both halves of the redo slot together and leaves the undo slot alone; keeping undo and
// redo from being set at once is up to the caller.
void ImageLibrary::setRedo(UndoableAction original, UndoableAction inverse)
{
    redoAction.set(std::move(original));
    redoInverseAction = std::move(inverse);
}

// --- Hand-overs to the catalog's details pass and reading of changes

void ImageLibrary::readPendingDetails()
{
    // As in the hand-overs below, a call made while no role is set is dropped and not kept for
    // later, so the role has to be wired before the work is asked for.
    if (m_detailsPass)
        m_detailsPass->readPendingDetails();
}

void ImageLibrary::stopDetails()
{
    if (m_detailsPass)
        m_detailsPass->stopDetails();
}

bool ImageLibrary::detailsPassActive() const
{
    return m_detailsPass && m_detailsPass->detailsPassActive();
}

void ImageLibrary::readPendingAudioInfo()
{
    if (m_detailsPass)
        m_detailsPass->readPendingAudioInfo();
}

void ImageLibrary::readVideoMakes()
{
    if (m_detailsPass)
        m_detailsPass->readVideoMakes();
}

void ImageLibrary::rereadUnreadableSidecars(std::function<void(int stored)> done)
{
    // Without a details pass `done` runs before this function returns. It is called untested, so
    // it must hold a function.
    if (m_detailsPass)
        m_detailsPass->rereadUnreadableSidecars(std::move(done));
    else
        done(0);
}

void ImageLibrary::readChanges(const QList<QUuid>& ids)
{
    if (m_readChanges)
        m_readChanges->readChanges(ids);
}

void ImageLibrary::swapChangedTile(const QUuid& id)
{
    if (m_readChanges)
        m_readChanges->swapChangedTile(id);
}

// Pictures come in bursts. The first in a main-thread turn queues the refresh and the others
// return here, so 100 pictures in one turn give one thumbnailsChanged.
void ImageLibrary::notePictureMade()
{
    if (m_cacheRevisionBumpPending)
        return;
    m_cacheRevisionBumpPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_cacheRevisionBumpPending = false;
            thumbnailsChanged.call();
            const double now = double(clock.now().toMSecsSinceEpoch()) / 1000.0;
            // Views that show only pictures refresh each time, the whole library at most every 2
            // s. After an announcement at 10.0 s, a refresh at 11.5 s sends only thumbnailsChanged
            // and one at 12.0 s sends both.
            if (now - m_lastThumbnailViewRefresh >= kWholeLibraryRefreshSeconds) {
                m_lastThumbnailViewRefresh = now;
                objectWillChange.call();
            }
        },
        Qt::QueuedConnection);
}

// Goes past both the queue and the 2 s spacing, and does not restart that spacing.
void ImageLibrary::announcePicturesNow()
{
    thumbnailsChanged.call();
    objectWillChange.call();
}

void ImageLibrary::warmNewlyAdded(const IDSet& ids)
{
    if (m_pictures)
        m_pictures->warmNewlyAdded(ids);
}

void ImageLibrary::warmAllThumbnails()
{
    if (m_pictures)
        m_pictures->warmAllThumbnails();
}

void ImageLibrary::stopPicturePasses()
{
    if (m_pictures)
        m_pictures->stopPicturePasses();
}

int ImageLibrary::evictThumbnails(const QString& path, bool keepStandIn)
{
    return m_pictures ? m_pictures->evictThumbnails(path, keepStandIn) : 0;
}

void ImageLibrary::rotateCachedThumbnails(const QUuid& id, const QString& path, int quarterTurnsCW)
{
    if (m_pictures)
        m_pictures->rotateCachedThumbnails(id, path, quarterTurnsCW);
}

void ImageLibrary::sharpenPreviews()
{
    if (m_pictures)
        m_pictures->sharpenPreviews();
}

void ImageLibrary::stopSharpening(const QString& why)
{
    if (m_pictures)
        m_pictures->stopSharpening(why);
}

// The pointer leads into the current list, so it holds only until `assets` is assigned again. Copy
// the item, or look it up anew, before doing anything that may assign.
const ImageAsset* ImageLibrary::item(const QUuid& id) const
{
    const std::optional<qsizetype> at = positionOf(id);
    return at ? &assets->at(*at) : nullptr;
}

// The index gets the list together with its revision, which tells it whether its positions still
// fit.
std::optional<qsizetype> ImageLibrary::positionOf(const QUuid& id) const
{
    ++m_positionLookups;
    return m_positionIndex.positionOf(assets.get(), assets.revision(), id);
}

void ImageLibrary::adoptPositionIndex(PositionIndex index, const Items& items)
{
    // The index was made from a copy of the list taken earlier. If the items have been assigned
    // another list since, its positions may be wrong and it is thrown away; shared data proves
    // that the list is the same without comparing items.
    if (!assets->isSharedWith(items))
        return;
    index.madeFor(assets.revision());
    m_positionIndex = std::move(index);
}

QList<qsizetype> ImageLibrary::positionsOf(const IDSet& ids) const
{
    return m_positionIndex.positionsOf(assets.get(), assets.revision(), ids);
}

int ImageLibrary::pendingChangeCount() const
{
    const auto& pending = pendingEmbedFields.get();
    if (pending.isEmpty())
        return 0;
    // The sum goes over the items, not over the map, so entries of ids no longer in the catalog do
    // not count. With two fields pending for one item, one for another and three for a removed
    // item, the result is 3.
    int count = 0;
    for (const ImageAsset& asset : assets.get()) {
        const auto it = pending.constFind(asset.id());
        if (it != pending.constEnd())
            count += int(it->size());
    }
    return count;
}

bool ImageLibrary::hasPendingEmbeds() const
{
    const auto& pending = pendingEmbedFields.get();
    if (pending.isEmpty())
        return false;
    for (const ImageAsset& asset : assets.get()) {
        const auto it = pending.constFind(asset.id());
        // An entry may be left with an empty field set; it does not count as pending.
        if (it != pending.constEnd() && !it->isEmpty())
            return true;
    }
    return false;
}

void ImageLibrary::embedPendingLabels(const std::optional<IDSet>& limitedTo, EmbedDone done)
{
    if (m_embedding)
        m_embedding->embedPendingLabels(limitedTo, std::move(done));
    else if (done)
        done(EmbedOutcome {});
}

void ImageLibrary::embedSelected(EmbedDone done)
{
    if (m_embedding)
        m_embedding->embedSelected(std::move(done));
    else if (done)
        done(EmbedOutcome {});
}

void ImageLibrary::embedAllPending(EmbedDone done)
{
    if (m_embedding)
        m_embedding->embedAllPending(std::move(done));
    else if (done)
        done(EmbedOutcome {});
}

void ImageLibrary::resumeBusyWork()
{
    for (const QList<std::shared_ptr<FileWorkRun>>* runs : { &embedRuns, &rebuildRuns })
        for (const auto& run : *runs) {
            // The workers share these runs, so the flag changes only under the run's lock. Each
            // guard ends with its turn of the loop, and no two run locks are held at once.
            std::lock_guard guard(run->lock);
            run->paused = false;
        }
    if (addPaused())
        holdAdd(false);
}

// Long work and the catch-up are the catalog's work; these hand over to it.

bool ImageLibrary::longJobRunning() const
{
    return m_longWork && m_longWork->longJobRunning();
}

bool ImageLibrary::addWorkRunning() const
{
    return m_longWork && m_longWork->addWorkRunning();
}

void ImageLibrary::stopLongJob(const QString& from)
{
    if (m_longWork)
        m_longWork->stopLongJob(from);
}

void ImageLibrary::upgradeCaptureDates()
{
    if (m_catchUp)
        m_catchUp->upgradeCaptureDates();
}

void ImageLibrary::keepUTCVideoDatesInUTC()
{
    if (m_catchUp)
        m_catchUp->keepUTCVideoDatesInUTC();
}

void ImageLibrary::fillVideoDetailsFromStore()
{
    if (m_catchUp)
        m_catchUp->fillVideoDetailsFromStore();
}

void ImageLibrary::rereadOldDJIGPSStatus()
{
    if (m_catchUp)
        m_catchUp->rereadOldDJIGPSStatus();
}

void ImageLibrary::fillLocationZones()
{
    if (m_catchUp)
        m_catchUp->fillLocationZones();
}

void ImageLibrary::clearSkippedAlert()
{
    if (!skippedAlert->isEmpty())
        skippedAlert.set({});
}

void ImageLibrary::revealNewlyAddedUnderFilter(const IDSet& ids)
{
    // Without a hidden class, new items cannot be hidden by their label, so nothing has to change.
    if (ids.isEmpty() || hiddenLabelClasses->isEmpty())
        return;
    QSet<int> collected;
    for (const ImageAsset& asset : assets.get())
        if (ids.contains(asset.id()))
            collected.insert(labelClass(asset));
    // Only classes both hidden and present among the new items are opened. With classes 2 and 3
    // hidden and new items of classes 2 and 5, toShow is {2}, and class 3 stays hidden.
    const QSet<int> toShow = collected & hiddenLabelClasses.get();
    if (toShow.isEmpty())
        return;
    IDSet keepHidden;
    for (const ImageAsset& asset : assets.get())
        if (!ids.contains(asset.id()) && toShow.contains(labelClass(asset)))
            keepHidden.insert(asset.id());
    // The older items are hidden one by one before their class is shown. Each assignment
    // recomputes the shown list, so in the other order they would appear for a moment.
    if (!keepHidden.isEmpty())
        individuallyHiddenIDs.set(individuallyHiddenIDs.get() | keepHidden);
    hiddenLabelClasses.set(hiddenLabelClasses.get() - toShow);
}

QList<QUuid> ImageLibrary::unreadStoppedIDs() const
{
    QList<QUuid> ids;
    if (stoppedIDs.isEmpty())
        return ids;
    // Going through the items gives catalog order and leaves out stopped ids that were removed
    // since. An item without metadata is not counted as unread.
    for (const ImageAsset& item : assets.get())
        if (stoppedIDs.contains(item.id()) && item.metadata() && item.metadata()->detailsPending)
            ids.append(item.id());
    return ids;
}

void ImageLibrary::noteFindOrSort(const QString& source)
{
    // Sent for each find or sort, whether or not the alert is asked for below.
    Q_EMIT findOrSortNoted(source);
    if (unreadStoppedIDs().isEmpty())
        return;
    // The per-catalog box holds until a Reset Warnings after it was ticked.
    if (unreadAlertOffAt
        && UnreadDetailsOff::isSuppressed(
            QDateTime::fromMSecsSinceEpoch(qint64(*unreadAlertOffAt * 1000), QTimeZone::utc()),
            UnreadDetailsOff::resetAt(UserDefaults::shared())))
        return;
    if (unreadAlertAsking)
        return;
    // Set before the request rises, because observers run inside set() and a find or sort started
    // from there must not ask again.
    unreadAlertAsking = true;
    unreadAlertRequest.set(unreadAlertRequest.get() + 1);
}

// The add's phases: each part of the add notes its beginning and its end; the
// record is summed up in one diagnostic line when the add is over.

void ImageLibrary::beginAddStage()
{
    const double now = clock.uptime();
    // A record still open here belongs to an add that was not yet summed up. Its line is written
    // now, since emplace below replaces it.
    if (phaseRecord)
        Log::diagnostic(
            phaseRecord->line(assets->size(), false, now) + QStringLiteral(" (another add began)"));
    phaseRecord.emplace(now);
    phaseRecord->began.insert(AddPhaseRecord::Phase::finding, now);
    if (m_pictures)
        m_pictures->clearFirstPassTally();
    setAddStage(AddStage::finding);
}

void ImageLibrary::setAddStage(AddStage stage)
{
    using Phase = AddPhaseRecord::Phase;
    const double now = clock.uptime();
    // A phase keeps the first time noted for its beginning; entering the stage again does not move
    // it.
    if (stage == AddStage::details && phaseRecord && !phaseRecord->began.contains(Phase::details))
        phaseRecord->began.insert(Phase::details, now);
    // The first picture stage also closes the finding phase, with the number found so far. If
    // finding began at 0 s and previews start at 12 s, finding ends and previews begin at 12 s.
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
    using Phase = AddPhaseRecord::Phase;
    if (!phaseRecord)
        return;
    const double now = clock.uptime();
    if (!phaseRecord->ended.contains(Phase::finding))
        phaseRecord->end(Phase::finding, addFoundCounter->value(), now);
    phaseRecord->end(Phase::previews, count, now);
    if (m_pictures)
        for (const QString& line : m_pictures->takeFirstPassLines())
            Log::diagnostic(line);
}

void ImageLibrary::detailsEnded(qint64 count)
{
    using Phase = AddPhaseRecord::Phase;
    if (phaseRecord) {
        const double now = clock.uptime();
        // Finding is still open here when no picture phase closed it, for example when an add made
        // no previews.
        if (!phaseRecord->ended.contains(Phase::finding))
            phaseRecord->end(Phase::finding, addFoundCounter->value(), now);
        // Pictures still being made end their phase themselves.
        if (phaseRecord->began.contains(Phase::previews) && !phaseRecord->ended.contains(Phase::previews)
            && !thumbnailsLoading)
            phaseRecord->end(Phase::previews, thumbnailProgress->total.get(), now);
        phaseRecord->end(Phase::details, count, now);
    }
    // Done without a record too, so the stage shown does not stay on details.
    setAddStage(AddStage::none);
}

void ImageLibrary::emitPhases(bool stopped)
{
    if (!phaseRecord)
        return;
    Log::diagnostic(phaseRecord->line(assets->size(), stopped, clock.uptime()));
    // Emptied after logging, so a second call writes nothing and the next add does not report this
    // one again.
    phaseRecord.reset();
}

// The add commands, handed over to the catalog's add run.

void ImageLibrary::setAddRun(AddRunner* runner)
{
    m_addRun = runner;
}

void ImageLibrary::add(const AddRequest& request)
{
    if (m_addRun)
        m_addRun->add(request);
}

void ImageLibrary::addSorted(const QStringList& paths, const AddRequest& request, const DropTitle& title)
{
    if (m_addRun)
        m_addRun->addSorted(paths, request, title);
}

void ImageLibrary::addDropped(const QStringList& paths, std::optional<qsizetype> at, DropTitle title)
{
    if (m_addRun)
        m_addRun->addDropped(paths, at, std::move(title));
}

void ImageLibrary::load(
    const QStringList& folders, const QStringList& looseFiles, const std::optional<QString>& title)
{
    if (m_addRun)
        m_addRun->load(folders, looseFiles, title);
}

void ImageLibrary::finishAdding(const QStringList& folders, const QStringList& files)
{
    if (m_addRun)
        m_addRun->finishAdding(folders, files);
}

int ImageLibrary::scanRunning() const
{
    return m_addRun ? m_addRun->scanRunning() : 0;
}

void ImageLibrary::stopAdding()
{
    if (m_addRun)
        m_addRun->stopAdding();
}

void ImageLibrary::stopAddingByUser(const QString& from)
{
    if (m_addRun)
        m_addRun->stopAddingByUser(from);
}

bool ImageLibrary::addPaused() const
{
    return m_addRun && m_addRun->addPaused();
}

void ImageLibrary::holdAdd(bool held)
{
    if (m_addRun)
        m_addRun->holdAdd(held);
}

void ImageLibrary::setRecord(std::optional<UnfinishedAdd> record)
{
    if (m_addRun)
        m_addRun->setRecord(std::move(record));
}

void ImageLibrary::addRecordSaved(const QSet<QString>& doneAtSave)
{
    if (m_addRun)
        m_addRun->addRecordSaved(doneAtSave);
}

void ImageLibrary::restoreUnfinishedAdd(std::optional<UnfinishedAdd> chosen)
{
    if (m_addRun)
        m_addRun->restoreUnfinishedAdd(std::move(chosen));
}

void ImageLibrary::relocateUnfinishedSource(const QString& path, const QString& to)
{
    if (m_addRun)
        m_addRun->relocateUnfinishedSource(path, to);
}

void ImageLibrary::dropUnfinishedSource(const QString& path)
{
    if (m_addRun)
        m_addRun->dropUnfinishedSource(path);
}

void ImageLibrary::listFilesNotAdded(std::function<void(FilesNotAdded)> done)
{
    // Without an add run the empty answer comes before this function returns. `done` is called
    // untested and must hold a function.
    if (m_addRun)
        m_addRun->listFilesNotAdded(std::move(done));
    else
        done({});
}

void ImageLibrary::installFileStateReactions()
{
    // The revision rises before the paths are published. The three values react separately, so
    // changing all of them raises it three times; cantShowIDs has no reaction here.
    const auto changed = [this] {
        ++m_fileStateRevision;
        LibraryFileState::publishUnreachable(*this);
    };
    onRealChange(missingIDs, changed);
    onRealChange(changedIDs, changed);
    onRealChange(fileNotes, changed);
}

void ImageLibrary::checkMissingFiles(const std::optional<IDSet>& only, NetworkCheckRule::Mode network)
{
    if (m_fileChecks)
        m_fileChecks->checkMissingFiles(only, network);
}

int ImageLibrary::beginDragOut(const QList<QUuid>& ids)
{
    return m_dragOuts ? m_dragOuts->beginDragOut(ids) : 0;
}

void ImageLibrary::endDragOut(int session, int operation)
{
    // beginDragOut gives 0 when no session opened, so its result can be passed on unchecked.
    if (m_dragOuts && session > 0)
        m_dragOuts->endDragOut(session, operation);
}

ImageLibrary::IDSet ImageLibrary::dragOutShield() const
{
    return m_dragOuts ? m_dragOuts->shielded() : IDSet();
}

ImageLibrary::IDSet ImageLibrary::checkShield() const
{
    return dragOutShield() + ownFileOperations.underWay();
}

// 0 stands for an item without a label, which lets unlabelled items be hidden like any other
// class.
int ImageLibrary::labelClass(const ImageAsset& asset)
{
    const auto label = asset.label();
    return label ? LabelColors::rawValue(*label) : 0;
}

const QSet<int>& ImageLibrary::allSwatchClasses()
{
    static const QSet<int> classes { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    return classes;
}

void ImageLibrary::recomputeDisplayed()
{
    // findMatches and findKeep are plain members without a reaction, so whoever changes them must
    // call for this recomputation afterwards.
    ShownList::Shown shown = ShownList::compute(assets.get(), hiddenLabelClasses.get(),
        individuallyHiddenIDs.get(), findMatches, findKeep, findScope.get() == FindScope::wholeCatalog);
    ReleaseElsewhere::replace(m_labelFilteredAssets, shown.labelFiltered);
    m_cachedMixedClasses = std::move(shown.mixedClasses);
    // When no count was worked out, the one published last stays.
    if (shown.scopeCount)
        findScopeCount.set(*shown.scopeCount);
    ReleaseElsewhere::replace(m_cachedDisplayedAssets, shown.displayed);
    // Raised after both lists are in place, and also when the result equals the one before.
    ++m_shownRevision;
}

void ImageLibrary::followMovedRoots(const QList<AccessRoot>& roots)
{
    Q_EMIT movedRootsToFollow(roots);
}

// Leaves skippedAlert alone, so restoring the lists raises no notice about them.
void ImageLibrary::restoreSkipped(QStringList files, QStringList leftOut, bool alertOff)
{
    skippedFiles.set(std::move(files));
    leftOutFiles.set(std::move(leftOut));
    skippedAlertOff.set(alertOff);
}

void ImageLibrary::afterEditMapAssigned(bool bumpTileText, bool bumpOrientation)
{
    // An edit can change a sort key or a find match whichever map it went into, so both are looked
    // at on each assignment, even of an equal map.
    sortOrderMayHaveChanged();
    rerunFindAfterEdit();
    if (bumpTileText)
        ++tileTextRevision;
    if (bumpOrientation)
        ++orientationRevision;
}

void ImageLibrary::rerunFindAfterEdit()
{
    if (findMatches && !findText->isEmpty())
        Q_EMIT findRunWanted(true, 0.05);
}

// Qt containers share their data, so the copies are cheap. A later edit detaches the library's own
// map and leaves the snapshot as it was.
EditSnapshot ImageLibrary::editMaps() const
{
    EditSnapshot snapshot;
    snapshot.captions = editedCaptions.get();
    snapshot.texts = editedTextFields.get();
    snapshot.lists = editedListFields.get();
    snapshot.places = editedLocationShown.get();
    snapshot.orientations = editedOrientations.get();
    snapshot.ratings = editedRatings.get();
    return snapshot;
}

// Adds the three file-state values to the edit maps, for users who must also know which files are
// changed, missing or carry a note.
EditSnapshot ImageLibrary::editSnapshot() const
{
    EditSnapshot snapshot = editMaps();
    snapshot.changedFiles = changedIDs.get();
    snapshot.missingFiles = missingIDs.get();
    snapshot.fileNotes = fileNotes.get();
    return snapshot;
}

EditedValues ImageLibrary::edited() const
{
    // The values are matched by position. Orientations and ratings have the same type, so swapping
    // these two would still compile and mix them up. Each call builds a new object; keep one when
    // reading many items in a row.
    return EditedValues({ editedCaptions.get(), editedTextFields.get(), editedListFields.get(),
        editedLocationShown.get(), editedOrientations.get(), editedRatings.get() });
}

} // namespace vt
