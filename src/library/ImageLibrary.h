#pragma once

#include "filestate/AccessRefusal.h"
#include "filestate/FileNote.h"
#include "filestate/FileStamp.h"
#include "filestate/NetworkCheckRule.h"
#include "filestate/Refusal.h"
#include "filestate/RefusalText.h"
#include "filestate/SameFileVerdict.h"
#include "library/AccessRoot.h"
#include "library/AddPhaseRecord.h"
#include "library/AddRequest.h"
#include "library/CarriedEdits.h"
#include "library/CatchUpPasses.h"
#include "library/DetailsRead.h"
#include "library/EditSnapshot.h"
#include "library/EditTrail.h"
#include "library/EditedValues.h"
#include "library/EmbedOutcome.h"
#include "library/FileIdentityCoding.h"
#include "library/FileWorkRun.h"
#include "library/FilesNotAddedRows.h"
#include "library/FindSearchIn.h"
#include "library/FoundCounter.h"
#include "library/GPSTrustChoice.h"
#include "library/GridPlayback.h"
#include "library/ImageAsset.h"
#include "library/ItemTrail.h"
#include "library/LabelColor.h"
#include "library/LibraryAnnotations.h"
#include "library/LibraryClock.h"
#include "library/LibraryFileState.h"
#include "library/LibraryOrder.h"
#include "library/LibraryRemoval.h"
#include "library/LibrarySelection.h"
#include "library/LibraryServices.h"
#include "library/LibrarySorting.h"
#include "library/ListColumnSpec.h"
#include "library/LongJobs.h"
#include "library/MetaFieldSet.h"
#include "library/MoveTrail.h"
#include "library/MoveWork.h"
#include "library/OrderSnapshot.h"
#include "library/OwnFileOperations.h"
#include "library/PositionIndex.h"
#include "library/ProgressRecords.h"
#include "library/Relocating.h"
#include "library/SelectionFacts.h"
#include "library/ShownPlace.h"
#include "library/SortField.h"
#include "library/ThumbnailFailure.h"
#include "library/ThumbnailProgress.h"
#include "library/ThumbnailStore.h"
#include "library/TileDetailValues.h"
#include "library/TileDetails.h"
#include "library/TileTextSize.h"
#include "library/UndoableAction.h"
#include "library/UnfinishedAdd.h"
#include "library/ViewMode.h"
#include "metadata/AddPlan.h"
#include "metadata/DetailsIO.h"
#include "metadata/DetailsReader.h"
#include "metadata/RawSidecar.h"
#include "platform/Published.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace vt {

class AddRunner;
class ChangesReading;
class DetailsReading;
class Embedding;
class DragOuts;
class FileChecking;
class PictureRole;

// The in-memory model of one open catalog: its items, what of them is shown, the
// selection, the sort and view settings and the edit state. It lives on the main
// thread; views observe its published values and redraw when they change.
class ImageLibrary : public QObject {
    Q_OBJECT
public:
    using IDSet = QSet<QUuid>;
    template <class T> using IDMap = QHash<QUuid, T>;
    using Items = QList<ImageAsset>;

    enum class FindScope { shown, wholeCatalog };

    // Posted with "root" when the items on a drive that stopped answering are let go.
    static constexpr const char* driveStoppedAnswering = "VTDriveStoppedAnswering";
    static const QSet<QString>& imageExtensions();
    static const QSet<QString>& videoExtensions();
    // Every extension the catalog takes, and "" for files without one.
    static const QSet<QString>& supportedExtensions();
    // The folders to watch for the items and access roots before they are
    // reduced: up to 300 item folders under no root, then the roots. Text only.
    static QStringList watchFolders(const Items& items, const QStringList& roots);

    explicit ImageLibrary(LibraryServices services = {}, QObject* parent = nullptr);
    ~ImageLibrary() override;
    // What other parts of the program answer for the library; none unless handed in.
    LibraryServices services;

    // Sent before any published value changes, and on its own when every view
    // should redraw.
    ObjectWillChange objectWillChange;

    // --- Identity, items and revisions
    const QUuid documentID;
    // Every assignment runs the items pipeline, also with an equal list.
    Published<Items> assets { &objectWillChange };
    // The item with this id (the first of an id held twice); none when there is none.
    const ImageAsset* item(const QUuid& id) const;
    bool hasEverHadItems() const { return m_hasEverHadItems; }
    std::uint64_t assetsRevision() const { return m_assetsRevision; }
    std::uint64_t metadataRevision() const { return m_metadataRevision; }
    // Which positions each assignment of `assets` changed, by `assets.revision()`.
    const ItemTrail& itemTrail() const { return m_itemTrail; }
    // The positions in `assets` of the items with these ids (the first one of
    // an id held twice), in list order. Few ids are found through an index of
    // positions, so an edit of one item does not walk the whole list. Main thread.
    QList<qsizetype> positionsOf(const IDSet& ids) const;
    std::optional<qsizetype> positionOf(const QUuid& id) const;
    // How many items positionOf looked for.
    qsizetype positionLookups() const { return m_positionLookups; }
    // For lookups on several threads while the main thread waits for them.
    const PositionIndex& positionIndex() const { return m_positionIndex; }
    // Takes an index made ahead (off the main thread) of `items`, when they
    // are the items now; else the index is made again when first needed.
    void adoptPositionIndex(PositionIndex index, const Items& items);
    // The items' last assignment when it only put the list before it in
    // another order, each item's value unchanged: a check of what changed has
    // then no value to compare. Kept until the items are assigned another list.
    struct Reordering {
        Items from;
        Items to;
    };
    const std::optional<Reordering>& lastReordering() const { return m_lastReordering; }
    // Assigns `to`, which holds the values of `from`, the items now, in another order.
    void assignReordering(const Items& from, const Items& to);
    bool labelOnlyWrite = false;
    std::uint64_t tileTextRevision = 0;
    Published<int> rootsRevision { &objectWillChange, 0 };
    // Assignments within one main-thread turn lead to one restart of watching.
    const QList<AccessRoot>& accessRoots() const { return m_accessRoots; }
    void setAccessRoots(QList<AccessRoot> roots);
    bool isClosed = false;
    Published<bool> userInteractedSinceLoad { &objectWillChange, false };
    Published<int> revealRequest { &objectWillChange, 0 };
    // Every change also counts in statusGeneration.
    Published<std::optional<QString>> transientStatus { &objectWillChange };
    std::uint64_t statusGeneration() const { return m_statusGeneration; }
    std::optional<IDSet> transientIDs;
    Published<std::optional<UndoableAction>> undoAction { &objectWillChange };
    Published<std::optional<UndoableAction>> redoAction { &objectWillChange };
    std::optional<UndoableAction> redoInverseAction;
    std::uint64_t undoGeneration = 0;

    OrderSnapshot orderSnapshot() const { return LibraryOrder::snapshot(*this); }
    // Makes the action the single undo step and empties the redo slot.
    void setUndo(UndoableAction action);
    void undoOrder(const OrderSnapshot& snapshot) { LibraryOrder::restore(*this, snapshot); }

    // --- Shown list and label filter
    // A change of either set recomputes the shown list and raises filterRevision.
    Published<QSet<int>> hiddenLabelClasses { &objectWillChange };
    Published<IDSet> individuallyHiddenIDs { &objectWillChange };
    Published<int> filterRevision { &objectWillChange, 0 };
    const Items& cachedDisplayedAssets() const { return m_cachedDisplayedAssets; }
    const Items& labelFilteredAssets() const { return m_labelFilteredAssets; }
    const QSet<int>& cachedMixedClasses() const { return m_cachedMixedClasses; }
    static int labelClass(const ImageAsset& asset);
    static const QSet<int>& allSwatchClasses();
    void recomputeDisplayed();
    // Raised with every new shown list.
    std::uint64_t shownRevision() const { return m_shownRevision; }
    void pruneSelectionToVisible() { selection.pruneToVisible(); }
    // The commands that change them are LibraryFilter.

    // --- GPS-flag census (counted by GPSCensus)
    // Devices whose every recorded position is flagged as no fix.
    const QSet<QString>& gpsFlagIgnoredModels() const { return m_gpsFlagIgnoredModels; }
    void setGPSFlagIgnoredModels(QSet<QString> models) { m_gpsFlagIgnoredModels = std::move(models); }

    // --- Selection, manual order and grid playback
    Published<IDSet> selectedIDs { &objectWillChange };
    Published<std::optional<QUuid>> anchorID { &objectWillChange };
    Published<std::optional<QUuid>> gridPlayingID { &objectWillChange };
    bool gridPlaybackEnded = false;
    // Both are written to the user defaults on every change.
    Published<float> gridVolume { &objectWillChange, 1.0f };
    Published<bool> gridMuted { &objectWillChange, true };
    // The commands are `selection`'s (LibrarySelection), the moves LibraryOrder's
    // and the playback GridPlayback's.
    void selectAll() { selection.selectAll(); }
    void deselectAll() { selection.deselectAll(); }
    void selectSingle(const QUuid& id) { selection.selectSingle(id); }
    void syncSelectionFromGrid(IDSet ids, std::optional<QUuid> anchor)
    {
        selection.syncFromGrid(std::move(ids), anchor);
    }
    void landSelection(const QUuid& id) { selection.land(id); }
    void keepSelectionInView() { selection.keepInView(); }
    QStringList selectedURLs() const { return selection.selectedURLs(); }
    void openFind() { selection.openFind(); }
    int absoluteIndex(int displayedRow) const { return LibraryOrder::absoluteIndex(*this, displayedRow); }
    void moveRows(const QList<int>& indexes, int target) { LibraryOrder::moveRows(*this, indexes, target); }
    void moveDisplayedRows(const QList<QUuid>& ids, int displayedTarget)
    {
        LibraryOrder::moveDisplayedRows(*this, ids, displayedTarget);
    }
    void moveSelectedToEdge(bool top) { LibraryOrder::moveSelectedToEdge(*this, top); }
    bool selectionIsAtEdge(bool top) const { return LibraryOrder::selectionIsAtEdge(*this, top); }
    bool videoCanPlay(const QUuid& id) const { return GridPlayback::videoCanPlay(*this, id); }
    void toggleGridPlaying(const QUuid& id) { GridPlayback::toggle(*this, id); }
    void stopGridPlaybackIfRemoving(const IDSet& ids) { GridPlayback::stopIfRemoving(*this, ids); }

    // --- Sort
    Published<std::optional<SortField>> sortField { &objectWillChange };
    Published<bool> sortAscending { &objectWillChange, true };
    Published<std::optional<SortField>> lastSortField { &objectWillChange };
    Published<bool> lastSortAscending { &objectWillChange, true };
    // The commands and runs are `sorting`'s (LibrarySorting); the order itself ItemOrder.
    void setSortField(SortField field) { sorting.setField(field); }
    void setSortAscending(bool ascending) { sorting.setAscending(ascending); }
    void setSort(SortField field, bool ascending) { sorting.set(field, ascending); }
    void restoreRememberedSort(std::optional<SortField> field, std::optional<bool> ascending)
    {
        sorting.restoreRemembered(field, ascending);
    }
    void applySort(bool keepInView) { sorting.apply(keepInView); }
    void sortOrderMayHaveChanged() { sorting.orderMayHaveChanged(); }
    EditSnapshot editSnapshot() const;
    int sortsBeingApplied() const { return sorting.beingApplied(); }
    std::uint64_t sortCheckGeneration() const { return sorting.checkGeneration(); }
    std::uint64_t sortCheckedGeneration() const { return sorting.checkedGeneration(); }

    // --- Per-catalog view settings
    Published<ViewMode> viewMode { &objectWillChange, ViewMode::thumbnails };
    Published<double> thumbnailSize { &objectWillChange, 286.0 };
    Published<TileDetails> tileDetails { &objectWillChange };
    Published<TileTextSize> tileTextSize { &objectWillChange, TileTextSize::small };
    Published<ListSize> listSize { &objectWillChange, ListSize::small };
    Published<QList<ListColumnSpec>> listColumns { &objectWillChange };
    Published<bool> infoPaneCollapsed { &objectWillChange, false };
    Published<double> infoPaneWidth { &objectWillChange, 280.0 };
    Published<double> infoPaneTabOffset { &objectWillChange, 10.0 };
    Published<QSet<QString>> infoPaneExpandedSections { &objectWillChange };
    // Their commands and limits are LibraryViewSettings.
    void restoreSkipped(QStringList files, QStringList leftOut, bool alertOff);
    // Starts following roots on other drives that opening left unresolved.
    void followMovedRoots(const QList<AccessRoot>& roots);

    // --- Progress and long work read by the status bar
    Published<AddStage> addStage { &objectWillChange, AddStage::none };
    Published<std::optional<WorkCount>> detailsProgress { &objectWillChange };
    Published<std::optional<WorkCount>> sharpenProgress { &objectWillChange };
    Published<std::optional<EmbedProgress>> embedProgress { &objectWillChange };
    Published<std::optional<EmbedProgress>> rebuildProgress { &objectWillChange };
    Published<std::optional<FinishedCount>> finishedCount { &objectWillChange };
    Published<std::optional<DropProgress>> dropProgress { &objectWillChange };
    Published<bool> stopping { &objectWillChange, false };

    // ==== Long work, rebuild and tile pictures ====
    // LongWork (handed over); rebuilds are the catalog's Rebuild; the hand-overs of tile pictures in
    // ImageLibrary.cpp. Set while an embed run winds down: the embed no longer counts as long work.
    Published<std::optional<EmbedProgress>> embedEnding { &objectWillChange };
    // When an ending embed display handed over to a starting rebuild (uptime, s):
    // its final count stays 0.25 s, then goes without a finished count.
    std::optional<double> embedHandOverAt;
    CallbackList<> embedHandedOver;
    // A rebuild has just joined `rebuildRuns`: an embed display running on to
    // its end shows its final count at once and hands over.
    void handOverEmbedDisplay();
    // Runs shared with their workers; read and stopped only under each run's lock.
    QList<std::shared_ptr<FileWorkRun>> embedRuns;
    QList<std::shared_ptr<FileWorkRun>> rebuildRuns;
    using MoveWork = vt::MoveWork;
    Published<std::shared_ptr<MoveWork>> moveWork { &objectWillChange };
    // Items whose files are being written right now.
    IDSet writingIDs;
    // Failed tries at making each item's picture, counted by the catalog's
    // pictures; a user's Stop reads them and a rebuild forgets them.
    IDMap<ThumbnailFailure> thumbnailFailures;
    // The clocks of the library's timing rules; tests install their own.
    using Clock = LibraryClock;
    Clock clock;

    // Stoppable work is under way: embedding, rebuilding, drops, moves, adding.
    bool longJobRunning() const;
    // An add or one of the passes that follow it is running.
    bool addWorkRunning() const;
    // Stops every long job in a fixed order; `from` names where the stop came
    // from. Never waits: `stopping` stays true until the jobs have ended.
    void stopLongJob(const QString& from);
    // The catalog's work that answers and stops long jobs; none: nothing runs.
    void setLongWork(LongJobs* longWork) { m_longWork = longWork; }

    // Tile pictures: made by the catalog's pictures (previews/CatalogPictures),
    // set where the catalog's work is wired; without them these do nothing.
    void setPictures(PictureRole* pictures) { m_pictures = pictures; }
    PictureRole* pictures() const { return m_pictures; }
    // The picture passes: the items of one appended batch on local drives, at
    // once (one batch after another), and every item still without a stored
    // picture, with progress.
    void warmNewlyAdded(const IDSet& ids);
    void warmAllThumbnails();
    // A user's Stop, a close or a new load: every pass ends, the progress finishes
    // at what was done.
    void stopPicturePasses();
    // Drops the cached pictures of a file at every side and abandons their
    // decodes in flight; with `keepStandIn` each stays as a stand-in until its
    // new picture arrives. Gives the number of stand-ins kept. Main thread.
    int evictThumbnails(const QString& path, bool keepStandIn);
    // After an orientation write: turns the file's cached pictures and its
    // stored picture by the quarter turns (clockwise positive) between the old
    // orientation and the new. Main thread.
    void rotateCachedThumbnails(const QUuid& id, const QString& path, int quarterTurnsCW);

    std::optional<Refusal> refusal(const QUuid& id) const { return LibraryFileState::refusal(*this, id); }
    // Takes into the chosen items what another application saved into their
    // files, keeping the catalog's label and edits; one undo step.
    void readChanges(const QList<QUuid>& ids);
    // Update to New File: rebuilds the item from the different file now at its
    // path, as one undo step.
    void swapChangedTile(const QUuid& id);
    // The catalog's reading of changes, which the two above hand over to; none:
    // they do nothing. Set where the catalog is wired.
    void setReadChanges(ChangesReading* role) { m_readChanges = role; }

    // ==== Details passes ====
    // What the light records of an add leave out, read in the background by the
    // catalog's DetailsPass; the library hands these over to it.
    using DetailsRead = vt::DetailsRead;

    // Reads the details of every item added without them, a group at a time,
    // then starts the audio, video-make and sharpening passes. Returns at once;
    // does nothing while a pass runs or once the catalog is closed.
    void readPendingDetails();
    // Cancels the pass: nothing more of it is stored.
    void stopDetails();
    // A pending-details pass has been started and not stopped or ended.
    bool detailsPassActive() const;
    // The reader of the running pass, set by the pass; embedding pauses it.
    std::shared_ptr<DetailsReader<DetailsRead>> detailsReader;
    // Audio tags and video makes, each read once per item. A start while the
    // same pass runs makes it run once more at its end.
    void readPendingAudioInfo();
    void readVideoMakes();
    // Reads again the sidecars that could not be read; `done` gets, on the main
    // thread, the number of items whose sidecar values were stored (at once with
    // 0 when no item has one, or no pass is set). Sidecars on drives that do not
    // answer, or whose read outlasts the limit, stay unreadable.
    void rereadUnreadableSidecars(std::function<void(int stored)> done);
    // The catalog's details pass, which the members above hand over to; none:
    // they do nothing. Set where the catalog is wired.
    void setDetailsPass(DetailsReading* role) { m_detailsPass = role; }

    // --- Find (driven by find)
    // The runs are the catalog's find run (find/FindRun), which takes the
    // library's find signals where the catalog is wired; it alone writes the
    // matches, the kept items and the hint.
    Published<bool> findOpen { &objectWillChange, false };
    // The query exactly as typed.
    Published<QString> findText { &objectWillChange };
    Published<FindSearchIn> findSearchIn { &objectWillChange, FindSearchIn::all };
    Published<FindScope> findScope { &objectWillChange, FindScope::shown };
    Published<bool> findMatchCase { &objectWillChange, false };
    // What the last published run read as plain text, shown beside the bar.
    Published<std::optional<QString>> findHint { &objectWillChange };
    Published<int> findScopeCount { &objectWillChange, 0 };
    Published<int> findFocusRequest { &objectWillChange, 0 };
    Published<int> findClearRequest { &objectWillChange, 0 };
    // Absent: no find is active.
    std::optional<IDSet> findMatches;
    IDSet findKeep;
    // The find field's text changed: the find run takes it.
    void setFindText(const QString& text) { Q_EMIT findTextWanted(text); }
    // Its settings are changed through LibraryFilter.

    // --- File state (driven by file state)
    // A real change of any of the three raises fileStateRevision and publishes
    // the catalog's unreachable paths (not while a check applies its result).
    Published<IDSet> missingIDs { &objectWillChange };
    Published<IDSet> changedIDs { &objectWillChange };
    Published<IDSet> cantShowIDs { &objectWillChange };
    Published<IDMap<FileNote>> fileNotes { &objectWillChange };
    std::uint64_t fileStateRevision() const { return m_fileStateRevision; }
    bool applyingCheck = false;
    // Checks what became of the files of these items (none: of all), through
    // the catalog's check run; results arrive later. A scoped check always
    // looks at every drive. Without a check run set, nothing happens.
    void checkMissingFiles(const std::optional<IDSet>& only, NetworkCheckRule::Mode network);
    void setFileChecks(FileChecking* checks) { m_fileChecks = checks; }
    bool fileChecksInstalled() const { return m_fileChecks != nullptr; }
    FileChecking* fileChecks() const { return m_fileChecks; }
    // The unreachable paths, following moved files and letting go of a drive
    // are LibraryFileState.
    // Items whose stamps are being adopted: a check treats them as being written.
    IDSet stampingIDs;
    // The check run's same-photo answers; an adopted stamp drops its item's.
    IDMap<SameFileVerdict> sameFileVerdicts;

    // --- Edit maps (driven by edits and undo)
    Published<IDMap<MetaFieldSet>> pendingEmbedFields { &objectWillChange };
    Published<IDMap<int>> editedRatings { &objectWillChange };
    Published<IDMap<QString>> editedCaptions { &objectWillChange };
    Published<QHash<MetaField, IDMap<QString>>> editedTextFields { &objectWillChange };
    Published<QHash<MetaField, IDMap<QStringList>>> editedListFields { &objectWillChange };
    Published<IDMap<QList<ShownPlace>>> editedLocationShown { &objectWillChange };
    Published<IDSet> locationShownRefusedIDs { &objectWillChange };
    Published<IDMap<int>> editedOrientations { &objectWillChange };
    // Which items the annotation commands and their undo changed, by map revision.
    EditTrail editTrail;
    std::uint64_t orientationRevision = 0;
    int pendingChangeCount() const;
    bool hasPendingEmbeds() const;
    EditSnapshot editMaps() const;
    // The shown values over the library's own edit maps, as they are now.
    EditedValues edited() const;
    std::optional<qint64> effectiveRating(const ImageAsset& asset) const { return edited().rating(asset); }
    std::optional<QString> effectiveCaption(const ImageAsset& asset) const { return edited().caption(asset); }
    std::optional<QString> effectiveText(MetaField field, const ImageAsset& asset) const
    {
        return edited().text(field, asset);
    }
    QStringList effectiveList(MetaField field, const ImageAsset& asset) const
    {
        return edited().list(field, asset);
    }
    QList<ShownPlace> effectiveShown(const ImageAsset& asset) const { return edited().shown(asset); }
    int effectiveOrientation(const ImageAsset& asset) const { return edited().orientation(asset); }
    bool hasCatalogOnlyChanges(const ImageAsset& asset) const
    {
        return edited().hasCatalogOnlyChanges(asset);
    }
    static std::optional<int> shownOrientation(const ImageAsset& asset, std::optional<int> edit)
    {
        return EditedValues::shownOrientation(asset, edit);
    }
    // With this library's edit of the item's orientation, if any.
    std::optional<int> shownOrientation(const ImageAsset& asset) const
    {
        return edited().shownOrientation(asset);
    }

    // --- Adding (driven by adding and loading)
    Published<bool> isScanning { &objectWillChange, false };
    Published<QStringList> skippedFiles { &objectWillChange };
    Published<QStringList> leftOutFiles { &objectWillChange };
    Published<bool> skippedAlertOff { &objectWillChange, false };
    // ==== Files not added ====
    // Noted and listed by the catalog's add run (adding/FilesNotAdded). The
    // latest files an add could not take, waiting for the window's notice;
    // empty when nothing waits.
    Published<QList<MediaFormats::Skipped>> skippedAlert { &objectWillChange };
    void clearSkippedAlert();
    using FilesNotAdded = FilesNotAddedRows;
    // The rows of both lists with their reasons, without files that were added
    // since or are gone (which also leave the lists). `done` runs on the main
    // thread; not when the library is gone first (at once with no rows when the
    // catalog has no add run).
    void listFilesNotAdded(std::function<void(FilesNotAdded)> done);

    // ==== New items ====
    // Unhides the label classes of new items, keeping the items of those classes
    // that were there before hidden one by one.
    void revealNewlyAddedUnderFilter(const IDSet& ids);
    // The folders an add or a load could not reach, for the window's alert.
    Published<std::optional<AccessRefusal::Alert>> accessAlert { &objectWillChange };

    // ---- Adding: the found count. The walks of the catalog's add run count
    // into it; the run publishes it (adding/FoundCount).
    // What the walks of the running adds have found; made with the library and
    // never replaced, shared with the walks' threads.
    const std::shared_ptr<FoundCounter> addFoundCounter = std::make_shared<FoundCounter>();
    // The found count as last published on the main thread.
    Published<qint64> addFound { &objectWillChange, 0 };

    // ==== Annotation commands, undo and redo, removal ====
    // Kept apart from the rest of the library: LibraryAnnotations, EditUndo,
    // LibraryRestore, LibraryRemoval.
    using GPSTrustChoice = vt::GPSTrustChoice;
    using ListItemChange = LibraryAnnotations::ListItemChange;
    static const QSet<QString>& orientationWritableExtensions()
    {
        return LibraryAnnotations::orientationWritableExtensions();
    }
    void setRating(std::optional<int> rating, const IDSet& ids)
    {
        LibraryAnnotations::setRating(*this, rating, ids);
    }
    void rotate(const IDSet& ids, bool clockwise) { LibraryAnnotations::rotate(*this, ids, clockwise); }
    void setGPSTrust(const IDSet& ids, GPSTrustChoice choice)
    {
        LibraryAnnotations::setGPSTrust(*this, ids, choice);
    }
    std::optional<GPSTrustChoice> gpsTrustMenuState(const IDSet& ids) const
    {
        return LibraryAnnotations::gpsTrustMenuState(*this, ids);
    }
    void setLabel(std::optional<LabelColor> label, const IDSet& ids)
    {
        LibraryAnnotations::setLabel(*this, label, ids);
    }
    void setCaption(std::optional<QString> caption, const IDSet& ids)
    {
        LibraryAnnotations::setCaption(*this, std::move(caption), ids);
    }
    void setText(MetaField field, std::optional<QString> text, const IDSet& ids)
    {
        LibraryAnnotations::setText(*this, field, std::move(text), ids);
    }
    bool applyListItem(MetaField field, const ListItemChange& change, const IDSet& ids)
    {
        return LibraryAnnotations::applyListItem(*this, field, change, ids);
    }
    void setLocationShown(std::optional<QList<ShownPlace>> places, const IDSet& ids)
    {
        LibraryAnnotations::setLocationShown(*this, std::move(places), ids);
    }
    IDSet editableIDs(const IDSet& ids) { return LibraryAnnotations::editableIDs(*this, ids); }
    void flashStatus(const QString& text, std::optional<IDSet> about);
    void clearActionMessage();

    // Undo and redo slots: never an undo and a redo at once. The undo of edits
    // and the inverse taken before an undo are EditUndo.
    void clearUndo();
    void setRedo(UndoableAction original, UndoableAction inverse);
    int selectRevealing(const IDSet& ids) { return selection.selectRevealing(ids); }

    // Putting items back is LibraryRestore.

    // Removing items from the catalog is LibraryRemoval; undo reads what it
    // needs to put them back here.
    QList<RestorableAsset> restorables(const IDSet& ids) const
    {
        return LibraryRemoval::restorables(*this, ids);
    }

    ThumbnailStore thumbnailStore;
    // Progress of picture making and of saving, read by the status bar.
    const std::shared_ptr<ThumbnailProgress> thumbnailProgress = std::make_shared<ThumbnailProgress>();
    IDSet pendingDragOutMoveIDs;
    // Until then the relocation of missing files takes a lost drag-out item it
    // finds again as moved by the drag-out.
    QDateTime pendingDragOutMoveDeadline;
    // Drag-outs of the catalog's files, served by the catalog's drag-out work;
    // without it a drag opens no session and nothing is followed.
    void setDragOuts(DragOuts* dragOuts) { m_dragOuts = dragOuts; }
    // Opens a drag-out session of these items; its number, 0 when none opened.
    int beginDragOut(const QList<QUuid>& ids);
    // The drag of that session ended with these drop actions (Qt::DropAction bits).
    void endDragOut(int session, int operation);
    // Items whose fate in a drag-out is still open.
    IDSet dragOutShield() const;
    // The application's own file operations under way on the catalog's items.
    OwnFileOperations ownFileOperations;
    // Items whose files the application itself is handling now, in a drag-out
    // or one of its own file operations: the file checks leave them alone.
    IDSet checkShield() const;
    // Shown once by the catalog window, which sets them back to none.
    Published<std::optional<QString>> movedToDriveAlert { &objectWillChange };
    Published<std::optional<QString>> copyMoveStopAlert { &objectWillChange };
    // Items whose location or file may differ from the saved catalog.
    IDSet followedSinceSave;
    // Items drawn as placeholders for a while after being restored.
    IDSet placeholderIDs;
    // How long a restored item, or one updated to a new file, is drawn as a placeholder.
    int placeholderMilliseconds = 5000;
    std::uint64_t cacheRevision = 0;
    // Raised to make the catalog check again whether it really changed.
    Published<int> realChangeRecheck { &objectWillChange, 0 };
    // Carried edits by canonical file path until the files are added
    // (LibraryCarriedEdits).
    QHash<QString, CarriedEdits> pendingCarriedEdits;
    // Set by the details pass and the picture maker while they run.
    bool detailsRunning = false;
    bool thumbnailsLoading = false;
    // The details of an add ended while its pictures were still being made:
    // the end of the pictures starts the sharpening and sums the add up.
    bool sharpenWhenPicturesEnd = false;

    // ==== Catalog record: what catalog.plist keeps of the library beyond items and views ====
    // Read and written by CatalogRecord.
    // The add that has not finished, offered again when the catalog opens.
    Published<std::optional<UnfinishedAdd>> unfinishedAdd { &objectWillChange };
    // The total count of the add's pending sources has been stored in the record.
    Published<bool> totalCounted { &objectWillChange, false };
    // The number of items under the record's pending sources.
    qint64 addedSoFar(const UnfinishedAdd& record) const { return record.itemsUnderPending(assets.get()); }
    // The record is kept by the catalog's add run (adding/AddRecordKeeper).
    // Sets, or with none clears, the unfinished-add record: stamps it with the
    // time and mirrors it beside the catalog.
    void setRecord(std::optional<UnfinishedAdd> record);
    // The identifier the mirror file is kept under; none (no mirror) until the
    // catalog document installs its own.
    std::function<std::optional<QString>()> addRecordID;
    // A record with at least one root not done.
    bool hasUnfinishedAdd() const { return unfinishedAdd.get() && unfinishedAdd.get()->hasPending(); }
    // After a save: drops the roots that were done when it was saved.
    void addRecordSaved(const QSet<QString>& doneAtSave);
    void relocateUnfinishedSource(const QString& path, const QString& to);
    void dropUnfinishedSource(const QString& path);
    // Items whose add work was stopped before it finished.
    IDSet stoppedIDs;
    // From then on the alert about unread details is off for this catalog:
    // seconds since 1970-01-01 UTC, kept exactly as the catalog stores them.
    std::optional<double> unreadAlertOffAt;
    // Raised to ask the catalog's window for the alert about stopped items
    // whose details are unread; asking holds from the request until the
    // alert has been answered, so a find or a sort asks once meanwhile.
    Published<int> unreadAlertRequest { &objectWillChange, 0 };
    bool unreadAlertAsking = false;
    // A find or a sort ran: with unread stopped items, and unless the catalog
    // turned the alert off after the last Reset Warnings, asks for the alert.
    void noteFindOrSort(const QString& source);
    // The catalog has opened with items or has had a folder chosen.
    bool hasChosenFolder = false;
    // Takes the record an opened catalog chose (the newer of the one it stored
    // and the one mirrored locally) as the add to offer.
    void restoreUnfinishedAdd(std::optional<UnfinishedAdd> chosen);
    // --- Catch-up after opening: bring records stored by older versions up to
    // date, item by item from their own markers (so a second run finds nothing).
    // Re-reads the capture dates of items stored before the current rules, in
    // the background. A file that cannot be reached now keeps its record as it
    // is, to be read on a later opening.
    void upgradeCaptureDates();
    // Movie clocks recorded in UTC but stored as local time go back to UTC.
    void keepUTCVideoDatesInUTC();
    // Camera facts of movies from the raw metadata keys the record keeps.
    void fillVideoDetailsFromStore();
    // Drone pictures whose GPS-fix verdict was made by an older rule get it
    // read again from their files, in the background. A file that cannot be
    // read now is tried again on a later opening.
    void rereadOldDJIGPSStatus();
    // The time zone at each trusted GPS position that has none for the
    // boundary map in use, looked up in the background.
    void fillLocationZones();
    // The catalog's work that runs the catch-up; none: the passes do nothing.
    void setCatchUp(CatchUpPasses* catchUp) { m_catchUp = catchUp; }

    // ==== Holding an add ====
    // While the catalog asks its close or quit question a running add waits at
    // its pause points; only the answer or a stop ends it (adding/AddHold).
    bool addPaused() const;
    // Sets or ends the hold; ending it resumes every waiting step.
    void holdAdd(bool held);

    // ==== Add and load runs, stopping them, add phases ====
    // The runs are the catalog's add run's (adding/AddRun), handed in where the
    // catalog is wired; without one these commands do nothing.
    void setAddRun(AddRunner* runner);
    // The catalog's title when its folder was chosen or dropped; none before.
    Published<std::optional<QString>> folderName { &objectWillChange };
    using AddRequest = vt::AddRequest;
    // Adds folders and files to the catalog: prepared in the background, walked
    // folder by folder, appended without duplicates in gathered batches, then
    // reported, undoable and read for details. Runs one after the other.
    void add(const AddRequest& request);
    using DropTitle = vt::DropTitle;
    // Paths handed over as one list: sorted into folders and files off the main
    // thread, then added with the rest of `request`: its lists are replaced, and
    // its title by `title`'s answer when given; nothing when both lists are empty.
    void addSorted(const QStringList& paths, const AddRequest& request, const DropTitle& title = {});
    // What a drop target hands over: sorted, then added unselected.
    void addDropped(const QStringList& paths, std::optional<qsizetype> at, DropTitle title = {});
    // Fills the catalog anew from chosen folders: empties it first, appends in
    // the order found, no duplicate test.
    void load(const QStringList& folders, const QStringList& looseFiles, const std::optional<QString>& title);
    // Goes on with an unfinished add from the roots that could be found; files
    // already in are not added twice, and the add keeps its first start.
    void finishAdding(const QStringList& folders, const QStringList& files);
    // Add and load runs in progress.
    int scanRunning() const;
    // Closing or quitting: the runs end, their roots stay pending.
    void stopAdding();
    // The user's Stop: every part of the add ends, and what it left undone is
    // marked for Rebuild.
    void stopAddingByUser(const QString& from);
    // Stopped items whose details are still unread, in catalog order.
    QList<QUuid> unreadStoppedIDs() const;

    // The phases of the add under way, which the add, the picture making, the
    // details pass and the sharpening each note as they begin and end.
    std::optional<AddPhaseRecord> phaseRecord;
    void beginAddStage();
    void setAddStage(AddStage stage);
    void previewsEnded(qint64 count);
    void detailsEnded(qint64 count);
    void emitPhases(bool stopped);

    // ==== Embedding pending annotations into files ====
    // The runs are the catalog's EmbedRun, handed in through setEmbedding; the
    // entries below hand over to it.
    using EmbedOutcome = vt::EmbedOutcome;
    using EmbedFailure = EmbedOutcome::Failure;
    using EmbedDone = vt::EmbedDone;
    // Writes the pending annotations of the given items (none: of every item)
    // into their files, in one run per call: refused items first, then the files
    // in per-drive lanes, taking in what was written every half second. `done`
    // runs on the main thread with the count embedded and the failures (refusals
    // found before the run, then during it, then other failures); at once when
    // nothing can be written, never when the library goes first. Without an
    // embed run set, `done` gets nothing embedded at once.
    void embedPendingLabels(const std::optional<IDSet>& limitedTo, EmbedDone done);
    // The Embed commands: the selected items, and every item with pending changes.
    void embedSelected(EmbedDone done);
    void embedAllPending(EmbedDone done);
    // The catalog's embed run, which the entries above hand over to; none unsets it.
    void setEmbedding(Embedding* embedding) { m_embedding = embedding; }
    // Files the last finished run did not reach because it was stopped.
    int lastEmbedLeftOver = 0;
    // Lifts the pause of every embed and rebuild run and of a held add.
    void resumeBusyWork();

    // ==== Catalog document: what its edited state reads ====
    // Items whose pending edits were written into their files since the last
    // save; the save empties it.
    IDSet embeddedSinceSave;

    // ==== Selection facts and status words (SelectionFacts) ====
    IDSet selectedPendingIDs() const { return SelectionFacts::selectedPendingIDs(*this); }
    IDSet catalogOnlyChangeIDs(const IDSet& ids) const
    {
        return SelectionFacts::catalogOnlyChangeIDs(*this, ids);
    }
    bool allVideos(const IDSet& ids) const { return SelectionFacts::allVideos(*this, ids); }
    QList<QUuid> changedByAppSelection() const { return SelectionFacts::changedByAppSelection(*this); }
    RefusalText::CatalogOnlyNoun catalogOnlyNoun(const IDSet& ids) const
    {
        return SelectionFacts::catalogOnlyNoun(*this, ids);
    }
    Items locateTargets() const { return SelectionFacts::locateTargets(*this); }
    std::optional<QString> fileUnavailableReason(const QUuid& id) const
    {
        return SelectionFacts::fileUnavailableReason(*this, id);
    }
    bool explainUnusableQuietly(const QUuid& id) { return SelectionFacts::explainUnusableQuietly(*this, id); }
    QString fileStateWords(const QUuid& id) const { return SelectionFacts::fileStateWords(*this, id); }
    int fileStatusRank(const QUuid& id) const { return SelectionFacts::fileStatusRank(*this, id); }
    QString fileStatusShort(const QUuid& id) const { return SelectionFacts::fileStatusShort(*this, id); }
    std::optional<QString> selectionStateWords() const { return SelectionFacts::selectionStateWords(*this); }
    TileDetailValues tileDetailValues(const ImageAsset& asset) const
    {
        return SelectionFacts::tileDetailValues(*this, asset);
    }
    static std::optional<QString> sourceDevice(const ExtendedMetadata* metadata)
    {
        return SelectionFacts::sourceDevice(metadata);
    }

    // ==== Files found or moved elsewhere (LibraryRelocation) ====
    // Move trails of items whose files went to another drive.
    IDMap<MoveTrail> crossDiskTrails;
    // Relocations found and waiting for the user's answer.
    Published<IDMap<QString>> pendingRelocations { &objectWillChange };

    // ==== Locate Missing and relocation hand-overs ====
    // LibraryLocate; the searches and the reconnect are the catalog's
    // relocation (relocate/Relocation), handed in with setRelocating.
    void setRelocating(Relocating* relocating) { m_relocating = relocating; }
    Relocating* relocating() const { return m_relocating; }
    // Files the last add found already in the catalog at a new place.
    Published<int> readdNoticeCount { &objectWillChange, 0 };

    // ==== Sharpening previews ====
    // Pictures made from a small preview stored in the file are made again from
    // the whole photo in the background, by the catalog's pictures.
    // Starts a run, or asks for one more after the current one. Main thread.
    void sharpenPreviews();
    // Ends the run, cancelling its pictures under way, and clears what it shows;
    // `why` goes into the diagnostic line.
    void stopSharpening(const QString& why);
    // Items of finished adds whose ready alert has not been decided yet.
    IDSet addedAwaitingSharpenAlert;
    // Each rise asks the window to show the ready alert.
    Published<int> sharpenAlertDue { &objectWillChange, 0 };
    // Items whose picture was replaced, in batches at most every half second.
    CallbackList<IDSet> previewsSharpened;
    // Pictures replaced since the library was made.
    int sharpenedCount = 0;

    // --- Picture refresh
    CallbackList<> thumbnailsChanged;
    // A tile picture was made: one refresh per main-thread turn, and at most one
    // whole-library announcement every 2 s.
    void notePictureMade();
    // Rebuilds and undo: refresh and announce at once.
    void announcePicturesNow();

    // An alert sound: a command found nothing to act on. Whoever shows the
    // catalog connects beepWanted to the desktop's alert.
    void beep() { Q_EMIT beepWanted(); }
    // A part takes openWithWanted: only then is its list worked out.
    bool openWithListened() const;

    // Starts listening for changes of time-zone data and GPS trust, which
    // outsideDataChanged passes on; the items pipeline starts it once there are
    // items, the catch-up at opening. Main thread.
    void observeDataChanges();

Q_SIGNALS:
    // Time-zone data or GPS trust changed: views refresh their texts, the
    // catch-up looks up zones again.
    void outsideDataChanged();

    // What the library asks of the parts above it. Each part connects where the
    // catalog is wired; with nobody connected nothing happens.
    void beepWanted();
    // Find runs again over the items, e.g. after an edit that may change matches.
    void findRunWanted(bool stickyFromEdit, double debounceSeconds);
    // A find or a sort changed the shown list; `source` says which.
    void findOrSortNoted(const QString& source);
    // The find's matches are to be applied to the shown list again.
    void findDisplayWanted();
    // The find's text is to be set to this.
    void findTextWanted(const QString& text);
    // The Open With menus may work out the types of these selected files.
    void openWithWanted(const QStringList& paths);
    // The folders to watch for the items and roots changed.
    void watchFoldersChanged();
    // Roots on other drives that opening left unresolved, to be followed.
    void movedRootsToFollow(const QList<AccessRoot>& roots);
    // A list entry the user typed, offered to the shared vocabulary.
    void listValueTyped(MetaField field, const QString& value);

private:
    PictureRole* m_pictures = nullptr;
    PositionIndex m_positionIndex;
    ItemTrail m_itemTrail;
    mutable qsizetype m_positionLookups = 0;

    void installReactions();
    void installFileStateReactions();
    void runItemsPipeline();
    void reactToOutsideData();
    void afterEditMapAssigned(bool bumpTileText, bool bumpOrientation);
    void rerunFindAfterEdit();

    FileChecking* m_fileChecks = nullptr;
    DragOuts* m_dragOuts = nullptr;
    std::uint64_t m_fileStateRevision = 0;
    bool m_hasEverHadItems = false;
    std::uint64_t m_assetsRevision = 0;
    std::uint64_t m_metadataRevision = 0;
    std::uint64_t m_statusGeneration = 0;
    QList<AccessRoot> m_accessRoots;
    bool m_watcherRestartQueued = false;
    int m_timeZoneObserver = 0;
    int m_gpsTrustObserver = 0;

    std::optional<Reordering> m_lastReordering;
    Items m_cachedDisplayedAssets;
    std::uint64_t m_shownRevision = 0;
    Items m_labelFilteredAssets;
    QSet<int> m_cachedMixedClasses;

    QSet<QString> m_gpsFlagIgnoredModels;

    // Not owned; set while the catalog's work lives.
    AddRunner* m_addRun = nullptr;

    bool m_cacheRevisionBumpPending = false;
    double m_lastThumbnailViewRefresh = 0;

    // Not owned: set and cleared by the catalog's work.
    CatchUpPasses* m_catchUp = nullptr;
    LongJobs* m_longWork = nullptr;
    DetailsReading* m_detailsPass = nullptr;
    ChangesReading* m_readChanges = nullptr;
    Embedding* m_embedding = nullptr;
    Relocating* m_relocating = nullptr;

public:
    // Made last, after every value they follow.
    LibrarySorting sorting { *this };
    LibrarySelection selection { *this };
};

} // namespace vt
