#include "catalog/Catalog.h"

#include "adding/CatchUp.h"
#include "adding/LocationZoneFill.h"
#include "catalog/CatalogChangedElsewhere.h"
#include "catalog/CatalogError.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogInUse.h"
#include "catalog/CatalogOpenWords.h"
#include "catalog/CatalogPackage.h"
#include "catalog/CatalogQuietWrite.h"
#include "catalog/CatalogSaveFailure.h"
#include "catalog/CatalogSaveWords.h"
#include "catalog/CatalogWork.h"
#include "catalog/CatalogWriter.h"
#include "catalog/HandedOverFile.h"
#include "catalog/Identity.h"
#include "catalog/PackageWrites.h"
#include "catalog/PreviousCopies.h"
#include "catalog/SaveProgressIndicator.h"
#include "find/FindRun.h"
#include "library/ImageLibrary.h"
#include "library/LibraryServices.h"
#include "library/TileDetailPrefs.h"
#include "platform/Bookmark.h"
#include "platform/DocumentError.h"
#include "platform/Log.h"
#include "platform/MainDelivery.h"
#include "platform/MountTable.h"
#include "platform/PathText.h"
#include "platform/ReleaseElsewhere.h"
#include "platform/SerialQueue.h"
#include "platform/WorkPool.h"
#include "timezones/TimeZoneData.h"
#include "timezones/TimeZoneMap.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include <cerrno>
#include <future>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

// Once the work after an opening has ended: the zone lookups' grid, made for
// every item's position, goes, then what the heaps hold free.
void giveBackAfterOpening()
{
    ReleaseElsewhere::run([] {
        if (const std::shared_ptr<const TimeZoneMap> map = TimeZoneData::shared().inUse().map)
            map->letGoOfLookups();
        HeapGrowth::giveBack();
    });
}

QList<Catalog*>& registry()
{
    static QList<Catalog*> catalogs;
    return catalogs;
}

// The system refuses to let us read the item (not merely: it is not there).
bool readRefused(const QString& path, int mode)
{
    if (::access(path.toUtf8().constData(), mode) == 0)
        return false;
    return errno == EACCES || errno == EPERM;
}

DocumentError refusal(const QString& package)
{
    const QString name = QFileInfo(package).completeBaseName();
    DocumentError error(QString::fromLatin1(Catalog::openDomain), Catalog::readingRefused,
        CatalogOpenWords::notAllowed(name), CatalogOpenWords::notAllowedSuggestion(package));
    error.filePath = package;
    return error;
}

DocumentError damagedOffer(const QString& backup)
{
    DocumentError error(QString::fromLatin1(Catalog::openDomain), Catalog::damagedWithBackup,
        CatalogSaveWords::damagedWithBackup(), CatalogSaveWords::damagedWithBackupSuggestion());
    error.recoveryOptions = { CatalogSaveWords::openBackup(), CatalogSaveWords::cancel() };
    error.filePath = backup;
    return error;
}

QString newCatalogID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The same date the document records when it reads a package itself.
std::optional<QDateTime> modificationDate(const QString& path)
{
    struct stat info;
    if (::stat(path.toUtf8().constData(), &info) != 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(
        qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

bool samePlace(const std::optional<QString>& a, const QString& b)
{
    return a && PathText::canonical(*a) == PathText::canonical(b);
}

DocumentError changedElsewhereError(const CatalogChangedElsewhere& changed)
{
    return DocumentError(QString::fromLatin1(CatalogSaveFailure::saveDomain),
        CatalogSaveFailure::changedElsewhere, changed.description(),
        CatalogSaveWords::changedElsewhereSuggestion());
}

} // namespace

Catalog::Catalog(LibraryServices services)
    : m_library(std::make_unique<ImageLibrary>(std::move(services)))
    , m_work(std::make_unique<CatalogWork>(*m_library))
    , m_packageQueue(std::make_unique<SerialQueue>(QString::fromLatin1(PackageWrites::queueLabel)))
    , m_inUse(*this)
    , m_idleGiveBack({ {}, &giveBackAfterOpening })
{
    setFileType(QString::fromLatin1(typeName));
    // A save in flight counts among the package writes that quitting waits for.
    setWritesGroup(&PackageWrites::pending());
    // Pictures are read from wherever the catalog lives when they are asked for.
    // The place is taken when the reader is made: a later save elsewhere
    // leaves a reader in flight reading where the picture was.
    m_library->thumbnailStore.packageReader = [this](const QString& name) -> ThumbnailStore::Fetch {
        if (!fileURL())
            return {};
        return [url = *fileURL(), name] { return CatalogPackage::readPicture(url, name); };
    };
    // A catch-up after opening replaces many items: what they held goes back
    // once it has ended, as what reading the catalog held does.
    m_work->catchUp().handedOver = [this] { m_idleGiveBack.arm(); };
    // The mirror of the unfinished add is kept under the catalog's identifier;
    // a catalog in the backups folder keeps none.
    QPointer<Catalog> self(this);
    m_library->addRecordID = [self]() -> std::optional<QString> {
        if (!self || PreviousCopies::isInBackups(self->fileURL()))
            return std::nullopt;
        return self->m_catalogID;
    };
    registry().append(this);
}

Catalog::~Catalog()
{
    registry().removeOne(this);
    m_cancellables.clear();
    finishWrites();
    m_packageQueue.reset();
    // The saved baseline holds a record of every item, as long to free as the
    // items: it goes where they go, off this thread, or nowhere when the process ends.
    CatalogSaveModel::Baseline saved = m_changes.baseline();
    m_changes.reset(CatalogSaveModel::Baseline::empty());
    ReleaseElsewhere::hash(std::move(saved.savedMeta));
    ReleaseElsewhere::hash(std::move(saved.annotated));
}

ImageLibrary* Catalog::liveLibrary(const QUuid& documentID)
{
    for (Catalog* catalog : registry())
        if (catalog->m_library->documentID == documentID)
            return catalog->m_library.get();
    return nullptr;
}

const QList<Catalog*>& Catalog::openCatalogs()
{
    return registry();
}

Catalog::BookmarkResolver Catalog::systemBookmarkResolver()
{
    return [](const QByteArray& bytes) -> std::optional<ResolvedBookmark> {
        const std::optional<Bookmark::Resolved> resolved = Bookmark::resolve(bytes);
        if (!resolved)
            return std::nullopt;
        return ResolvedBookmark { resolved->path, resolved->stale,
            resolved->stale ? Bookmark::make(resolved->path) : QByteArray() };
    };
}

void Catalog::setOpenReadOnly(bool readOnly, std::optional<QString> by)
{
    m_openReadOnly = readOnly;
    m_openElsewhereBy = std::move(by);
}

CatalogData Catalog::currentCatalogData() const
{
    CatalogData data = currentCatalogRoot();
    data.tiles = CatalogRecord::tiles(*m_library).list();
    return data;
}

CatalogData Catalog::currentCatalogRoot() const
{
    CatalogData data = CatalogRecord::buildRoot(*m_library, m_catalogID, m_lastKnownWindow);
    // Until the user moves the window, the frame saved stays as it was saved.
    if (!m_windowMovedByUser && m_lastSavedData && m_lastSavedData->windowFrame) {
        data.windowFrame = m_lastSavedData->windowFrame;
        data.windowDisplayUUID = m_lastSavedData->windowDisplayUUID;
        data.windowDisplayFrame = m_lastSavedData->windowDisplayFrame;
    }
    return data;
}

void Catalog::writeQuietlyIfNeeded()
{
    CatalogQuietWrite::writeIfNeeded(*this);
}

void Catalog::read(const QString& url, const QString& type)
{
    readContents(url, type);
    settleCatalogID(url);
}

void Catalog::finishOpen(const QString& url, const QString& type)
{
    settleCatalogID(url);
    adoptOpened(url, type);
}

// A plain folder (no catalog name, nothing a catalog holds) is not a damaged catalog.
static void refuseNonCatalogFolder(const QString& url)
{
    const QFileInfo info(url);
    if (!info.isDir() || info.suffix() == QLatin1String("vantorelle")
        || QFileInfo::exists(url + QStringLiteral("/catalog.plist")))
        return;
    throw DocumentError(QString::fromLatin1(Catalog::openDomain), Catalog::notACatalog,
        QString::fromUtf8("\u201C%1\u201D is not a Vantorelle catalog.").arg(info.fileName()),
        QString::fromUtf8("To add the files in this folder to a catalog, choose File \u25B8 Choose "
                          "Folder\u2026"));
}

void Catalog::readContents(const QString& url, const QString& type)
{
    refuseNonCatalogFolder(url);
    m_diskStamp = CatalogStamp::of(url);
    if (readRefused(url + QStringLiteral("/catalog.plist"), R_OK) || readRefused(url, R_OK | X_OK))
        throw refusal(url);
    try {
        read(HandedOverFile::inFolder(CatalogPackage::read(url), QStringLiteral("catalog.plist")), type);
    } catch (const CatalogError& error) {
        if (error.kind() == CatalogError::damaged)
            if (const std::optional<QString> backup = PreviousCopies::find(url))
                throw damagedOffer(*backup);
        throw;
    }
}

void Catalog::settleCatalogID(const QString& url)
{
    if (PreviousCopies::isInBackups(url)) {
        // Saved later under an identifier of its own, never in place of its catalog.
        m_catalogID.reset();
    } else if (m_catalogID && isCopyOfAnotherCatalog(url, *m_catalogID)) {
        // A copied package would otherwise share its original's backup slot.
        Log::line(QStringLiteral("VT-OPEN"),
            QStringLiteral("“%1” is a copy of another catalog; it gets an identifier of its own").arg(url));
        m_catalogID = newCatalogID();
    }
}

std::unique_ptr<Catalog> Catalog::openPreread(
    const Preread& preread, const std::optional<QString>& type, const LibraryServices& services)
{
    const QString typeName = type.value_or(QString::fromLatin1(Catalog::typeName));
    if (preread.refused)
        throw refusal(preread.url);
    refuseNonCatalogFolder(preread.url);
    if (!preread.wrapper)
        throw CatalogError(CatalogError::damaged);
    auto catalog = std::make_unique<Catalog>(services);
    catalog->m_diskStamp = preread.stamp;
    catalog->read(*preread.wrapper, typeName);
    catalog->settleCatalogID(preread.url);
    catalog->setFileURL(preread.url);
    catalog->setFileType(typeName);
    catalog->setFileModificationDate(preread.modified);
    catalog->m_prereadMarker = preread.marker;
    catalog->makeWindowControllers();
    return catalog;
}

bool Catalog::isCopyOfAnotherCatalog(const QString& url, const QString& id) const
{
    const QString here = PathText::canonical(url);
    for (const Catalog* other : openCatalogs())
        if (other != this && other->m_catalogID == id && other->fileURL()
            && PathText::canonical(*other->fileURL()) != here)
            return true;
    const std::optional<QString> backup = PreviousCopies::findByCatalogID(id);
    if (!backup)
        return false;
    const std::optional<QString> original = Identity::get(*backup, Identity::originalPathKey);
    if (!original || PathText::canonical(*original) == here)
        return false;
    return QFileInfo::exists(*original) && Identity::get(*original, Identity::catalogIDKey) == id;
}

std::optional<QString> Catalog::offeredBackup(const DocumentError& error)
{
    if (error.domain != QLatin1String(openDomain) || error.code != damagedWithBackup
        || error.filePath.isEmpty())
        return std::nullopt;
    return error.filePath;
}

void Catalog::read(const FileWrapper& wrapper, const QString&)
{
    if (!m_openingSteps)
        m_openingSteps.emplace();
    m_pendingThumbnails.reset();
    m_pendingThumbnailsOnDisk.clear();
    if (const FileWrapper* thumbnails = wrapper.child(QStringLiteral("Thumbnails"));
        thumbnails && thumbnails->isFolder()) {
        QHash<QString, QByteArray> files;
        for (auto it = thumbnails->children.cbegin(); it != thumbnails->children.cend(); ++it) {
            if (it->isFolder())
                continue;
            if (it->isLoaded())
                files.insert(it.key(), it->contents);
            else
                m_pendingThumbnailsOnDisk.insert(it.key());
        }
        m_pendingThumbnails = std::move(files);
    }
    const FileWrapper* plist = wrapper.isFolder() ? wrapper.child(QStringLiteral("catalog.plist")) : nullptr;
    QByteArray bytes = plist ? HandedOverFile::take(*plist) : QByteArray();
    if (bytes.isEmpty())
        throw CatalogError(CatalogError::damaged);
    CatalogFormat::Loaded loaded;
    try {
        loaded = CatalogFormat::load(std::move(bytes));
    } catch (const CatalogError&) {
        throw;
    } catch (...) {
        throw CatalogError(CatalogError::damaged);
    }
    CatalogData& data = loaded.data;
    // Before the baseline and the items share the records: each record still
    // grows where it was read.
    const bool zonesFilled = data.tiles
        && LocationZoneFill::fillRead(data.tiles->size(),
               [tiles = data.tiles->data()](
                   qsizetype i) -> std::optional<AssetMetadata>& { return tiles[i].metadata; })
            > 0;

    // Nothing below fails.
    if (loaded.opening.kind == CatalogFormat::Opening::Kind::newer)
        m_openedNewerVersion = loaded.opening.version;
    m_keptFields = std::move(loaded.kept);
    m_catalogID = data.catalogID;
    // The baseline of the change check is made beside the items; both only read the record.
    std::future<CatalogSaveModel::Baseline> baseline;
    try {
        baseline = std::async(std::launch::async, [&data] { return CatalogSaveModel::baseline(data); });
    } catch (const std::system_error&) {
    }

    QList<AccessRoot> later;
    const CatalogRecord::ResolvedRoots roots
        = resolveRoots(data.accessRoots.value_or(QList<CatalogAccessRoot> {}), later);
    CatalogRecord::Read read = CatalogRecord::pendingOpen(
        data, roots, TileDetailPrefs::newCatalogDetails(), m_library->services.volumesRoot);
    m_changes.reset(baseline.valid() ? baseline.get() : CatalogSaveModel::baseline(data));
    for (const QString& line : std::as_const(read.mended))
        Log::line(QStringLiteral("VT-OPEN"), line);
    m_pendingSavedAdd = std::move(read.savedAdd);
    m_pendingLaterRoots = std::move(later);
    m_sharpenOnOpen = std::move(read.sharpenOnOpen);
    m_stoppedOnOpen = std::move(read.stoppedOnOpen);
    m_pendingOpen = std::move(read.pending);
    // The zones reach the package with the next write, quietly.
    if (zonesFilled && m_pendingOpen)
        m_pendingOpen->needsResave = true;
    // Many tiles take a while to free: another thread does it.
    if (data.tiles)
        ReleaseElsewhere::list(std::move(*data.tiles));
    data.tiles.reset();
    m_lastSavedData = std::move(data);
}

CatalogRecord::ResolvedRoots Catalog::resolveRoots(
    const QList<CatalogAccessRoot>& stored, QList<AccessRoot>& later) const
{
    CatalogRecord::ResolvedRoots result;
    const auto& volumesRoot = m_library->services.volumesRoot;
    const BookmarkResolver& resolve = bookmarkResolver;
    for (const CatalogAccessRoot& root : stored) {
        const AccessRoot plain { root.bookmark, root.path };
        // Roots on other drives are followed after opening; their drive may be slow or gone.
        if (volumesRoot && volumesRoot(root.path)) {
            result.roots.append(plain);
            later.append(plain);
            continue;
        }
        const std::optional<ResolvedBookmark> resolved
            = root.bookmark.isEmpty() || !resolve ? std::nullopt : resolve(root.bookmark);
        if (!resolved) {
            result.roots.append(plain);
            continue;
        }
        const QString path = PathText::canonical(resolved->path);
        const QByteArray bookmark
            = resolved->stale && !resolved->renewed.isEmpty() ? resolved->renewed : root.bookmark;
        result.roots.append(AccessRoot { bookmark, path });
        if (resolved->stale) {
            result.needsResave = true;
            if (path != root.path)
                result.moved.append({ root.path, path });
        }
    }
    return result;
}

void Catalog::makeWindowControllers()
{
    const bool needsResave = m_pendingOpen && m_pendingOpen->needsResave;
    applyPendingData();
    // The library's index of its items, made while reading, serves the one
    // comparison of every item, so that each edit compares only itself. A
    // catalog applied without one makes it now, not at the first edit. Both
    // come before the window: at a million items they would hold its first turn.
    m_library->positionOf(QUuid());
    m_changes.update(*m_library);
    wireDirtyTracking();
    MainDelivery::post(this, [this, needsResave] { finishOpening(needsResave); });
}

void Catalog::applyPendingData()
{
    if (!m_pendingOpen)
        return;
    PendingOpen pending = std::move(*m_pendingOpen);
    m_pendingOpen.reset();
    CatalogRecord::Applying extras;
    extras.thumbnails = std::exchange(m_pendingThumbnails, std::nullopt);
    extras.thumbnailsOnDisk = std::exchange(m_pendingThumbnailsOnDisk, {});
    extras.sharpenOnOpen = std::exchange(m_sharpenOnOpen, {});
    extras.stoppedOnOpen = std::exchange(m_stoppedOnOpen, {});
    extras.laterRoots = std::exchange(m_pendingLaterRoots, {});
    extras.savedAdd = std::exchange(m_pendingSavedAdd, std::nullopt);
    if (m_catalogID && !PreviousCopies::isInBackups(fileURL()))
        extras.localAdd = AddRecordStore::read(*m_catalogID);
    CatalogRecord::apply(*m_library, std::move(pending), std::move(extras));
}

void Catalog::finishOpening(bool needsResave)
{
    Document::updateChangeCount(ChangeKind::cleared);
    refreshEditedTitle();
    // Only what changed since the comparison before the window.
    m_changes.update(*m_library);
    // The find's records are made now too, in the background, not by the first find.
    m_work->findRun().prepare();
    m_isReadyForEdits = true;
    // What the items keep for a newer version only a save reads: it is made
    // now, beside the work that follows an opening, rather than in its way.
    if (m_keptFields)
        WorkPool::start([kept = m_keptFields] { kept->prepare(); });
    // Renewed bookmarks reach the package with the next write, quietly.
    if (needsResave)
        m_quietDirty = true;
    if (openingFinished)
        openingFinished(*this);
    // What reading and applying let go of goes back to the system.
    m_openingSteps.reset();
    m_idleGiveBack.arm();
}

void Catalog::noteWindowPlace(CatalogRecord::WindowPlace place, bool movedByUser)
{
    // The desktop frames and nudges a window it puts where it was saved (a
    // pixel here, the title bar there): that is no place of the user's.
    if (!movedByUser) {
        if (!m_windowMovedByUser)
            m_lastKnownWindow = place;
        m_placedWindow = std::move(place);
        // A package without any frame yet keeps the first one the window had.
        if (m_isReadyForEdits && m_lastSavedData && !m_lastSavedData->windowFrame)
            m_quietDirty = true;
        return;
    }
    if (!m_windowMovedByUser && m_placedWindow && m_placedWindow->frame == place.frame)
        return;
    m_windowMovedByUser = true;
    m_lastKnownWindow = std::move(place);
    // Only a place the package does not hold yet needs writing.
    if (m_isReadyForEdits
        && !(m_lastSavedData && CatalogRecord::holdsWindow(*m_lastSavedData, *m_lastKnownWindow)))
        m_quietDirty = true;
}

Catalog::Preread Catalog::preread(const QString& url)
{
    Preread result;
    result.url = url;
    result.refused = readRefused(url + QStringLiteral("/catalog.plist"), R_OK) || readRefused(url, R_OK);
    result.stamp = CatalogStamp::of(url);
    if (!result.refused) {
        try {
            result.wrapper = CatalogPackage::read(url);
        } catch (const std::exception&) {
            result.wrapper.reset();
        }
    }
    result.modified = modificationDate(url);
    result.marker = CatalogInUse::read(url);
    return result;
}

bool Catalog::savesAsOnly() const
{
    return PreviousCopies::isInBackups(fileURL()) || m_openReadOnly;
}

bool Catalog::saveCommandEnabled(bool genericAnswer, bool windowHasSheet) const
{
    if (genericAnswer)
        return true;
    struct stat st { };
    return !windowHasSheet && isDocumentEdited() && fileURL()
        && ::stat(fileURL()->toUtf8().constData(), &st) == 0;
}

void Catalog::saveDocument(DidSave didSave)
{
    if (savesAsOnly()) {
        saveDocumentAs(std::move(didSave));
        return;
    }
    Document::saveDocument(std::move(didSave));
}

void Catalog::save(const QString& url, const QString& type, SaveOperation operation, Completion completion)
{
    // A package on a share is looked at off the main thread: a share that
    // stopped answering would hold the window until it answered again.
    const std::optional<MountTable::Entry> mount = MountTable::current().mountFor(url);
    if (!isSaving() && mount && MountTable::isNetworkFileSystem(mount->fsType)) {
        QPointer<Catalog> self(this);
        WorkPool::start([self, url, type, operation, completion] {
            const bool inPlace = CatalogWriter::canWriteInPlace(url);
            MainDelivery::post([self, url, type, operation, completion, inPlace] {
                if (self)
                    self->saveKnowingPlace(url, type, operation, completion, inPlace);
                else if (completion)
                    completion(std::make_exception_ptr(DocumentError::cancelled()));
            });
        });
        return;
    }
    saveKnowingPlace(
        url, type, operation, std::move(completion), !isSaving() && CatalogWriter::canWriteInPlace(url));
}

void Catalog::saveKnowingPlace(
    const QString& url, const QString& type, SaveOperation operation, Completion completion, bool inPlace)
{
    // One save at a time: the next one takes its snapshot after this one completed.
    if (isSaving()) {
        QPointer<Catalog> self(this);
        afterSaveEnds([self, url, type, operation, completion] {
            if (self)
                self->save(url, type, operation, completion);
            else if (completion)
                completion(std::make_exception_ptr(DocumentError::cancelled()));
        });
        return;
    }
    ImageLibrary& lib = *m_library;
    const bool inBackups = PreviousCopies::isInBackups(fileURL());
    const bool atOwnPlace = samePlace(fileURL(), url);

    // Nothing the user cares about changed: nothing is written.
    if (operation == SaveOperation::save && m_lastSavedData && !inBackups && atOwnPlace && inPlace
        && !hasRealChangesNow()) {
        if (isDocumentEdited()) {
            Document::updateChangeCount(ChangeKind::cleared);
            refreshEditedTitle();
        }
        QSet<QString> done;
        if (const std::optional<UnfinishedAdd>& record = lib.unfinishedAdd.get())
            for (const UnfinishedAdd::Source& source : record->sources)
                if (source.done.value_or(false))
                    done.insert(source.path);
        lib.addRecordSaved(done);
        if (completion)
            completion(nullptr);
        return;
    }

    const std::optional<QString> previousURL = fileURL();
    // The items are made as they are written, from a snapshot taken now.
    CatalogData snapshot = currentCatalogRoot();
    const CatalogTileSource tiles = CatalogRecord::tiles(lib);
    m_savedMoment = m_changes.moment(lib);
    if (!m_catalogID) {
        m_catalogID = newCatalogID();
        snapshot.catalogID = m_catalogID;
    } else if (previousURL && !atOwnPlace) {
        // A package at a new place is another catalog from now on: with the
        // same identifier the two would share one backup slot.
        snapshot.catalogID = newCatalogID();
    }

    QSet<QString> finishedSources;
    if (snapshot.unfinishedAdd) {
        for (const UnfinishedAdd::Source& source : snapshot.unfinishedAdd->sources)
            if (source.done.value_or(false))
                finishedSources.insert(source.path);
        snapshot.unfinishedAdd = snapshot.unfinishedAdd->afterSave();
    }
    m_savingData = snapshot;
    m_savingTiles = tiles;
    const CatalogThumbnails::SaveSnapshot store = CatalogThumbnails::snapshot(lib.thumbnailStore);

    if (operation == SaveOperation::save && atOwnPlace && inPlace && !inBackups) {
        WriteJob job;
        job.data = snapshot;
        job.tiles = tiles;
        job.kept = m_keptFields;
        CatalogThumbnails::addTo(job.files, store);
        job.files.thumbDeletes = QStringList(store.deletes.cbegin(), store.deletes.cend());
        job.files.makePreviousCopy = true;
        job.files.catalogID = *snapshot.catalogID;
        const QString name = displayName();
        job.files.catalogName = name.isEmpty() ? CatalogSaveWords::catalogFallbackName() : name;
        job.files.expected = m_diskStamp;
        job.files.changedBy = m_openElsewhereBy;
        m_writeJob = std::make_pair(std::move(job), url);
    }

    // The status bar tells of a save that lasts over a second.
    auto indicator = std::make_shared<SaveProgressIndicator>(lib.thumbnailProgress);
    QPointer<Catalog> self(this);
    Document::save(url, type, operation,
        [self, operation, snapshot, tiles, previousURL, url, store, finishedSources, completion, indicator](
            std::exception_ptr error) {
            indicator->finish();
            if (!self) {
                if (completion)
                    completion(error);
                return;
            }
            self->saveFinished(error, operation, snapshot, tiles, previousURL, url, store, finishedSources);
            if (completion)
                completion(error);
        });
}

void Catalog::saveFinished(std::exception_ptr error, SaveOperation operation, const CatalogData& snapshot,
    const CatalogTileSource& tiles, const std::optional<QString>& previousURL, const QString& target,
    const CatalogThumbnails::SaveSnapshot& store, const QSet<QString>& finishedSources)
{
    m_savingData.reset();
    m_savingTiles.reset();
    m_writeJob.reset();
    if (error) {
        // Everything stays as it was before the save; the user can save again.
        m_writtenBaseline.reset();
        m_savedMoment.reset();
        return;
    }
    ImageLibrary& lib = *m_library;
    CatalogSaveModel::Baseline written
        = m_writtenBaseline ? std::move(*m_writtenBaseline) : CatalogSaveModel::baseline(tiles);
    // What changed while the write ran is found by the next check alone.
    if (m_savedMoment)
        m_changes.resetToSaved(std::move(written), *m_savedMoment);
    else
        m_changes.reset(std::move(written));
    m_savedMoment.reset();
    m_lastSavedData = snapshot;
    m_lastSavedData->tiles.reset();
    lib.followedSinceSave.clear();
    lib.embeddedSinceSave.clear();
    m_writtenBaseline.reset();
    CatalogThumbnails::markSaved(lib.thumbnailStore, store);
    if (operation != SaveOperation::saveTo)
        m_catalogID = snapshot.catalogID;
    if (m_catalogID && !PreviousCopies::isInBackups(target))
        Identity::set(*m_catalogID, target, Identity::catalogIDKey);
    m_diskStamp = CatalogStamp::of(target);
    if (previousURL && !samePlace(previousURL, target)) {
        removeMarkerInBackground(*previousURL);
        if (m_openReadOnly) {
            m_openReadOnly = false;
            m_openElsewhereBy.reset();
        }
    }
    if (!m_openReadOnly)
        claimInUse();
    m_quietDirty = false;
    lib.addRecordSaved(finishedSources);
    recheckRealChanges();
}

bool Catalog::canAsynchronouslyWrite(const QString& url, const QString&, SaveOperation operation) const
{
    return operation == SaveOperation::save && m_writeJob && m_writeJob->second == url;
}

void Catalog::writeSafely(const QString& url, const QString& type, SaveOperation operation)
{
    if (operation == SaveOperation::save && m_writeJob && m_writeJob->second == url) {
        // The caller holds the write lock; the write never reads the library.
        unblockUserInteraction();
        const WriteJob& job = m_writeJob->first;
        // The baseline is made while the file is written and flushed.
        std::future<CatalogSaveModel::Baseline> baseline;
        try {
            baseline
                = std::async(std::launch::async, [&job] { return CatalogSaveModel::baseline(job.tiles); });
        } catch (const std::system_error&) {
        }
        const std::optional<CatalogStamp> stamp = CatalogWriter::writeInPlace(
            job.files, url, CatalogFormat::encodeStreamed(job.data, job.tiles, job.kept.get()), m_writerCalls);
        if (stamp)
            m_diskStamp = stamp;
        m_writtenBaseline = baseline.valid() ? baseline.get() : CatalogSaveModel::baseline(job.tiles);
        return;
    }
    Document::writeSafely(url, type, operation);
}

void Catalog::write(const QString& url, const QString& type, SaveOperation operation,
    const std::optional<QString>& originalContentsURL)
{
    // Every file and folder of the new package is flushed as it is written.
    Document::write(url, type, operation, originalContentsURL);
}

FileWrapper Catalog::fileWrapper(const QString&)
{
    // Made as it is written, so that a large catalog is never held whole; the
    // kept fields it reads are held as long as the bytes.
    const CatalogBytes bytes = m_quietOverride
        ? m_quietOverride->bytes(m_keptFields.get())
        : m_savingData ? CatalogFormat::encodeStreamed(*m_savingData, *m_savingTiles, m_keptFields.get())
                       : CatalogFormat::encodeStreamed(
                           currentCatalogRoot(), CatalogRecord::tiles(*m_library), m_keptFields.get());
    FileWrapper package = FileWrapper::folder();
    package.children.insert(QStringLiteral("catalog.plist"),
        FileWrapper::piecedFile(
            [bytes, kept = m_keptFields](const FileWrapper::Put& put) { return bytes.handOut(put); }));
    package.children.insert(QStringLiteral("Thumbnails"),
        CatalogThumbnails::folderForSave(m_library->thumbnailStore, m_quietItems ? &*m_quietItems : nullptr));
    return package;
}

DocumentError Catalog::willPresentError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CatalogChangedElsewhere& changed) {
        return changedElsewhereError(changed);
    } catch (const DocumentError& failure) {
        if (failure.underlying) {
            try {
                std::rethrow_exception(failure.underlying);
            } catch (const CatalogChangedElsewhere& changed) {
                return changedElsewhereError(changed);
            } catch (...) {
            }
        }
        if (failure.domain == QLatin1String(CatalogSaveFailure::saveDomain)
            || failure.code == DocumentError::userCancelled)
            return failure;
        const bool fileError = failure.domain == QLatin1String(DocumentError::fileDomain)
            && ((failure.code >= 512 && failure.code <= 642) || failure.code == DocumentError::noSuchFile);
        if (fileError || failure.isPosix())
            return CatalogSaveFailure::error(failure, displayName());
        return failure;
    } catch (...) {
    }
    return Document::willPresentError(error);
}

void Catalog::wireDirtyTracking()
{
    ImageLibrary& lib = *m_library;
    constexpr auto skip = Published<int>::Start::skipCurrentValue;
    auto content = [this](const auto&) { noteContentChange(); };
    auto quiet = [this](const auto&) {
        if (m_isReadyForEdits)
            m_quietDirty = true;
    };
    auto watch = [&](auto& value, const auto& reaction) {
        using Value = std::decay_t<decltype(value.get())>;
        m_cancellables.push_back(value.subscribe(std::function<void(const Value&)>(reaction),
            static_cast<typename Published<Value>::Start>(skip)));
    };

    // What the user changes: each may be a real change.
    watch(lib.assets, content);
    watch(lib.pendingEmbedFields, content);
    watch(lib.editedRatings, content);
    watch(lib.editedOrientations, content);
    watch(lib.editedCaptions, content);
    watch(lib.editedTextFields, content);
    watch(lib.editedListFields, content);
    watch(lib.editedLocationShown, content);
    // Files re-read or followed: what the catalog records of them may differ.
    watch(lib.realChangeRecheck, content);

    // What the package should keep but the user is never asked about.
    watch(lib.viewMode, quiet);
    watch(lib.unfinishedAdd, quiet);
    watch(lib.sortField, quiet);
    watch(lib.sortAscending, quiet);
    watch(lib.lastSortField, quiet);
    watch(lib.lastSortAscending, quiet);
    watch(lib.thumbnailSize, quiet);
    watch(lib.listSize, quiet);
    watch(lib.tileDetails, quiet);
    watch(lib.tileTextSize, quiet);
    watch(lib.skippedFiles, quiet);
    watch(lib.skippedAlertOff, quiet);
    watch(lib.leftOutFiles, quiet);
    watch(lib.listColumns, quiet);
    watch(lib.infoPaneWidth, quiet);
    watch(lib.infoPaneTabOffset, quiet);
    watch(lib.infoPaneExpandedSections, quiet);
    watch(lib.hiddenLabelClasses, quiet);
    watch(lib.individuallyHiddenIDs, quiet);
    watch(lib.rootsRevision, quiet);
    m_cancellables.push_back(lib.thumbnailsChanged.add([this] {
        if (m_isReadyForEdits)
            m_quietDirty = true;
    }));
}

void Catalog::noteContentChange()
{
    if (!m_isReadyForEdits)
        return;
    // A content change needs writing, quietly when it turns out not to be real.
    m_quietDirty = true;
    if (m_realCheckScheduled)
        return;
    m_realCheckScheduled = true;
    MainDelivery::post(this, [this] {
        m_realCheckScheduled = false;
        recheckRealChanges();
    });
}

void Catalog::recheckRealChanges()
{
    const bool real = hasRealChangesNow();
    if (real && !isDocumentEdited()) {
        Document::updateChangeCount(ChangeKind::done);
        refreshEditedTitle();
    } else if (!real && isDocumentEdited()) {
        Document::updateChangeCount(ChangeKind::cleared);
        refreshEditedTitle();
    }
}

bool Catalog::hasRealChangesNow() const
{
    return m_changes.update(*m_library);
}

void Catalog::refreshEditedTitle()
{
    if (MainDelivery::isMainThread()) {
        Q_EMIT editedTitleChanged();
        return;
    }
    MainDelivery::post(this, [this] { Q_EMIT editedTitleChanged(); });
}

void Catalog::updateChangeCount(ChangeKind kind)
{
    Document::updateChangeCount(kind);
    refreshEditedTitle();
}

bool Catalog::isUntouchedUntitled() const
{
    return !fileURL() && !m_library->hasEverHadItems() && !isDocumentEdited();
}

} // namespace vt
