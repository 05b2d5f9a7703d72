#pragma once

#include "catalog/CatalogChangeTracker.h"
#include "catalog/CatalogData.h"
#include "catalog/CatalogInUse.h"
#include "catalog/CatalogInUseClaim.h"
#include "catalog/CatalogRecord.h"
#include "catalog/CatalogSaveModel.h"
#include "catalog/CatalogStamp.h"
#include "catalog/CatalogThumbnails.h"
#include "catalog/CatalogWriteFiles.h"
#include "catalog/CatalogWriter.h"
#include "catalog/KeptFields.h"
#include "catalog/PendingOpen.h"
#include "library/AccessRoot.h"
#include "library/LibraryServices.h"
#include "library/UnfinishedAdd.h"
#include "platform/Document.h"
#include "platform/HeapGrowth.h"
#include "platform/IdleGiveBack.h"
#include "platform/Published.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vt {

class CatalogWork;
class ImageLibrary;
class SerialQueue;

// The document of one open catalog package. It owns the catalog's library for
// its whole life, reads the package (format and version check, kept fields,
// saved baseline, stamp), applies what it read to the library, keeps the
// edited mark true exactly while the library differs from the last save in a
// way the user cares about, saves in place with one backup per catalog, and
// writes quiet changes when the catalog closes. Main thread only, except the
// in-place write, which runs on the document's write thread.
class Catalog : public Document {
    Q_OBJECT
public:
    static constexpr const char* typeName = "com.vantorelle.catalog";
    static constexpr const char* openDomain = "Vantorelle.open";
    enum OpenCode { damagedWithBackup = 1, readingRefused = 2, notACatalog = 3 };

    // An in-place write prepared for a save: the record, the kept content of a
    // newer version, and the files beside it.
    struct WriteJob {
        // The root record; its items are made from `tiles` as they are written.
        CatalogData data;
        CatalogTileSource tiles;
        std::shared_ptr<const KeptFields> kept;
        CatalogWriteFiles files;
    };

    // Resolves a root's bookmark without user interface and without mounting:
    // the path it leads to now, whether it is stale, and a new bookmark of that
    // path (empty when none could be made). None when it does not resolve.
    struct ResolvedBookmark {
        QString path;
        bool stale = false;
        QByteArray renewed;
    };
    using BookmarkResolver = std::function<std::optional<ResolvedBookmark>(const QByteArray& bookmark)>;
    // Through the platform's bookmarks.
    static BookmarkResolver systemBookmarkResolver();
    // What reading this catalog resolves its roots' bookmarks with.
    BookmarkResolver bookmarkResolver = systemBookmarkResolver();

    // The library is handed the services of the rest of the program; none by default.
    explicit Catalog(LibraryServices services = {});
    ~Catalog() override;

    ImageLibrary& library() { return *m_library; }
    const ImageLibrary& library() const { return *m_library; }
    // The background work that drives the library.
    CatalogWork& work() { return *m_work; }

    // The library of the open catalog whose library has this id.
    static ImageLibrary* liveLibrary(const QUuid& documentID);
    // Open catalogs, oldest first.
    static const QList<Catalog*>& openCatalogs();

    // --- Reading a package (its files are read by CatalogPackage)
    void read(const QString& url, const QString& type) override;
    // Opening in two steps, so that a large catalog is read off the main
    // thread: readContents() touches nothing shared and may run on any
    // thread; finishOpen() runs on the main thread afterwards.
    void readContents(const QString& url, const QString& type);
    void finishOpen(const QString& url, const QString& type);
    void read(const FileWrapper& wrapper, const QString& type) override;
    // The backup a damaged-catalog error offers to open instead; none for
    // every other error.
    static std::optional<QString> offeredBackup(const DocumentError& error);

    // What the document controller read of a package ahead of opening, in the
    // background (catalogs on network shares).
    struct Preread {
        QString url;
        std::optional<FileWrapper> wrapper; // none when it could not be read
        std::optional<CatalogStamp> stamp;
        bool refused = false; // the system refused reading it
        std::optional<QDateTime> modified;
        std::optional<CatalogInUse::Marker> marker;
    };
    // Opens a package read ahead: no backup is offered for a damaged one.
    // Throws as reading does.
    static std::unique_ptr<Catalog> openPreread(
        const Preread& preread, const std::optional<QString>& type, const LibraryServices& services = {});
    // Reads what opening a package needs (stamp, dates, marker, contents); any
    // thread, touches no shared state.
    static Preread preread(const QString& url);
    // The in-use marker read ahead with the package: none when nothing was
    // read ahead; a value (itself possibly none) to use instead of the file.
    const std::optional<std::optional<CatalogInUse::Marker>>& prereadMarker() const
    {
        return m_prereadMarker;
    }

    // --- Opening: applying what was read
    // The document's part of making the window: applies what was read to the
    // library, wires the edited-state tracking and queues the opening finish.
    void makeWindowControllers();
    void applyPendingData();
    // Where the window stands: placed by the application and the desktop
    // (`movedByUser` false), or moved or resized by the user. Only a place
    // the user gave it is written; until then a save keeps the frame saved.
    void noteWindowPlace(CatalogRecord::WindowPlace place, bool movedByUser);
    // Runs when opening has finished, for the user interface's questions;
    // whoever opens the catalog in a window sets it.
    std::function<void(Catalog&)> openingFinished;

    // --- Edited state
    void wireDirtyTracking();
    void noteContentChange();
    void recheckRealChanges();
    bool hasRealChangesNow() const;
    void refreshEditedTitle();
    void updateChangeCount(ChangeKind kind) override;
    bool isUntouchedUntitled() const;

    // --- Saving
    CatalogData currentCatalogData() const;
    // The same without its items (`tiles` unset).
    CatalogData currentCatalogRoot() const;
    void save(
        const QString& url, const QString& type, SaveOperation operation, Completion completion) override;
    // The save once it is known whether the package can be written in place.
    void saveKnowingPlace(
        const QString& url, const QString& type, SaveOperation operation, Completion completion, bool inPlace);
    bool canAsynchronouslyWrite(
        const QString& url, const QString& type, SaveOperation operation) const override;
    void writeSafely(const QString& url, const QString& type, SaveOperation operation) override;
    void write(const QString& url, const QString& type, SaveOperation operation,
        const std::optional<QString>& originalContentsURL) override;
    FileWrapper fileWrapper(const QString& type) override;
    DocumentError willPresentError(std::exception_ptr error) override;
    // A catalog opened read-only or from the backups folder is never saved
    // over: its Save asks for a new place.
    void saveDocument(DidSave didSave = {}) override;
    bool savesAsOnly() const;
    // Whether the Save command stays enabled when the generic validation
    // refuses it: an edited catalog whose package is still there and whose
    // window shows no sheet.
    bool saveCommandEnabled(bool genericAnswer, bool windowHasSheet) const;
    // The system calls that writes into the package go through (the system's
    // unless handed in; tests hand in ones that count or fail). Set while no
    // write runs.
    void setWriterCalls(CatalogWriter::Calls calls) { m_writerCalls = std::move(calls); }

    // --- Quiet writes and closing
    void writeQuietlyIfNeeded();
    // Writes this document's in-use marker into its package and (re)starts its
    // refresh (not for backups or read-only catalogs). Every claim comes here:
    // opening, Open Anyway and each save.
    void claimInUse() { m_inUse.claim(); }
    // Stops refreshing the marker (closing does this before removing it).
    void stopInUseRefresh() { m_inUse.stopRefresh(); }
    bool isRefreshingInUse() const { return m_inUse.isRefreshing(); }
    // The refresh period from the next claim on; tests shorten it.
    void setInUseRefreshInterval(std::chrono::milliseconds interval) { m_inUse.setRefreshInterval(interval); }
    // Queues the removal of this session's marker from the package, keeping
    // the package's dates (closing, and a save under a new place).
    void removeMarkerInBackground(const QString& package) { m_inUse.removeMarkerInBackground(package); }
    // What tells whether a marker in the package holds it: this machine's
    // facts and the sessions this process's open catalogs have there.
    static CatalogInUse::Liveness inUseLiveness(const QString& package)
    {
        return CatalogInUseClaim::liveness(package);
    }

    // --- State read by closing, the window and tests
    const std::optional<QString>& catalogID() const { return m_catalogID; }
    // The record last read or saved, without its items: those are read again
    // from the package when a quiet write needs them.
    const std::optional<CatalogData>& lastSavedData() const { return m_lastSavedData; }
    const std::optional<CatalogStamp>& diskStamp() const { return m_diskStamp; }
    const std::shared_ptr<const KeptFields>& keptFields() const { return m_keptFields; }
    const std::optional<PendingOpen>& pendingOpen() const { return m_pendingOpen; }
    std::optional<qint64> openedNewerVersion() const { return m_openedNewerVersion; }
    void newerVersionNoteShown() { m_openedNewerVersion.reset(); }
    bool isReadyForEdits() const { return m_isReadyForEdits; }
    bool quietDirty() const { return m_quietDirty; }
    bool isStillWorking() const { return m_savingData.has_value(); }
    const QString& inUseSession() const { return m_inUse.session(); }
    bool openReadOnly() const { return m_openReadOnly; }
    void setOpenReadOnly(bool readOnly, std::optional<QString> by = std::nullopt);
    const std::optional<QString>& openElsewhereBy() const { return m_openElsewhereBy; }
    SerialQueue& packageQueue() { return *m_packageQueue; }

Q_SIGNALS:
    // The window titles should follow the name and the edited mark.
    void editedTitleChanged();

private:
    // Works on the document's save state.
    friend class CatalogQuietWrite;
    // Notes who displaced the claim.
    friend class CatalogInUseClaim;

    CatalogRecord::ResolvedRoots resolveRoots(
        const QList<CatalogAccessRoot>& stored, QList<AccessRoot>& later) const;
    bool isCopyOfAnotherCatalog(const QString& url, const QString& id) const;
    // Backups and copies of another catalog get an identifier of their own.
    void settleCatalogID(const QString& url);
    void finishOpening(bool needsResave);
    void saveFinished(std::exception_ptr error, SaveOperation operation, const CatalogData& snapshot,
        const CatalogTileSource& tiles, const std::optional<QString>& previousURL, const QString& target,
        const CatalogThumbnails::SaveSnapshot& store, const QSet<QString>& finishedSources);

    std::unique_ptr<ImageLibrary> m_library;
    // After the library: its work ends first.
    std::unique_ptr<CatalogWork> m_work;
    std::optional<PendingOpen> m_pendingOpen;
    QList<AccessRoot> m_pendingLaterRoots;
    std::optional<QHash<QString, QByteArray>> m_pendingThumbnails;
    PictureNames m_pendingThumbnailsOnDisk;
    QSet<QUuid> m_sharpenOnOpen;
    QSet<QUuid> m_stoppedOnOpen;
    std::shared_ptr<const KeptFields> m_keptFields;
    std::optional<qint64> m_openedNewerVersion;
    std::optional<UnfinishedAdd> m_pendingSavedAdd;
    std::optional<CatalogStamp> m_diskStamp;
    std::optional<QString> m_openElsewhereBy;
    bool m_openReadOnly = false;
    std::vector<Subscription> m_cancellables;
    bool m_isReadyForEdits = false;
    std::optional<CatalogData> m_lastSavedData;
    bool m_quietDirty = false;
    std::optional<CatalogRecord::WindowPlace> m_lastKnownWindow;
    // Where the window was put, and whether the user has moved it since.
    std::optional<CatalogRecord::WindowPlace> m_placedWindow;
    bool m_windowMovedByUser = false;
    bool m_realCheckScheduled = false;
    // The record of the save under way, and its items.
    std::optional<CatalogData> m_savingData;
    std::optional<CatalogTileSource> m_savingTiles;
    // The record of a quiet write under way, and its items.
    std::optional<CatalogSaveModel::QuietRecord> m_quietOverride;
    std::optional<QSet<QString>> m_quietItems; // the items of m_quietOverride
    std::optional<QString> m_catalogID;
    mutable CatalogChangeTracker m_changes;
    std::optional<std::pair<WriteJob, QString>> m_writeJob;
    std::optional<CatalogSaveModel::Baseline> m_writtenBaseline;
    // What the tracker saw when the save in flight took its snapshot.
    std::optional<CatalogChangeTracker::Moment> m_savedMoment;
    std::unique_ptr<SerialQueue> m_packageQueue;
    CatalogWriter::Calls m_writerCalls;
    std::optional<std::optional<CatalogInUse::Marker>> m_prereadMarker;
    CatalogInUseClaim m_inUse;
    // From reading the record until the opening has finished.
    std::optional<HeapGrowth::LargeSteps> m_openingSteps;
    // And once the work that follows the opening has ended.
    IdleGiveBack m_idleGiveBack;
};

} // namespace vt
