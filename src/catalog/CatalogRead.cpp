/*
 * Opens a catalog package and turns what it holds into a Catalog ready for edits. readPackage()
 * lists the package without loading its pictures, read() parses catalog.plist and parks the result
 * in pending members, and settleCatalogID() decides which identifier the catalog goes on under.
 * makeWindowControllers() then moves the parked parts into the library, and finishOpening() clears
 * the change count and lets edits count. Identifier and file URL must be settled before that move,
 * as applyPendingData() uses both to look up the local record of an unfinished add.
 */
#include "catalog/Catalog.h"

#include "catalog/CatalogError.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogOpenWords.h"
#include "catalog/CatalogSaveWords.h"
#include "catalog/HandedOverFile.h"
#include "catalog/Identity.h"
#include "catalog/PreviousCopies.h"
#include "library/ImageLibrary.h"
#include "library/LibraryServices.h"
#include "library/TileDetailPrefs.h"
#include "platform/FilePackage.h"
#include "platform/Log.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QUuid>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

// The system refuses to let us read the item (not merely: it is not there).
bool readRefused(const QString& path, int mode)
{
    if (::access(path.toUtf8().constData(), mode) == 0)
        return false;
    return errno == EACCES || errno == EPERM;
}

DocumentError refusal(const QString& package)
{
    // Drops the last suffix alone: “Trips.2024.vantorelle” is named “Trips.2024” in the message,
    // while the suggestion and filePath get the whole path.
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
    // The path of the backup, not of the damaged package: offeredBackup() hands it back from here.
    error.filePath = backup;
    return error;
}

QString newCatalogID()
{
    // Upper case without braces: identifiers are compared as plain text, so one form must be kept.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

void Catalog::read(const QString& url, const QString& type)
{
    // Contents first: settleCatalogID() judges the m_catalogID that reading has just taken from
    // the package.
    readContents(url, type);
    settleCatalogID(url);
}

void Catalog::finishOpen(const QString& url, const QString& type)
{
    // Reads nothing itself, so m_catalogID must already hold the stored identifier when this is
    // called.
    settleCatalogID(url);
    adoptOpened(url, type);
}

// A plain folder (no catalog name, nothing a catalog holds) is not a damaged catalog.
static void refuseNonCatalogFolder(const QString& url)
{
    const QFileInfo info(url);
    // One sign of a catalog is enough to pass. A “Trips.vantorelle” folder without catalog.plist
    // goes on to be read, while a folder “Trips” without one is turned away below.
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
    // Taken before the read, so that a stamp taken later can show a change made while the package
    // was being read.
    m_diskStamp = CatalogStamp::of(url);
    // A folder needs X_OK as well as R_OK: without search permission its names could be listed but
    // its files not opened. A missing catalog.plist is no refusal and goes on to the read.
    if (readRefused(url + QStringLiteral("/catalog.plist"), R_OK) || readRefused(url, R_OK | X_OK))
        throw refusal(url);
    try {
        read(HandedOverFile::inFolder(readPackage(url), QStringLiteral("catalog.plist")), type);
    } catch (const CatalogError& error) {
        // A damaged catalog with a previous copy becomes an offer to open that copy. Without one,
        // and for the other kinds of CatalogError, the error goes on unchanged; a DocumentError
        // from readPackage() is not caught here at all.
        if (error.kind() == CatalogError::damaged)
            if (const std::optional<QString> backup = PreviousCopies::find(url))
                throw damagedOffer(*backup);
        throw;
    }
}

void Catalog::settleCatalogID(const QString& url)
{
    // Three outcomes: a previous copy loses its identifier, a copied package gets a fresh one, and
    // any other catalog keeps what it has, which may be none. This must run before
    // applyPendingData(), which looks up the local add record by this identifier; a copy then asks
    // under its new one, not under its original's.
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

std::unique_ptr<Catalog> Catalog::openPreread(const Preread& preread, const std::optional<QString>& type)
{
    const QString typeName = type.value_or(QString::fromLatin1(Catalog::typeName));
    // The refusal comes before the wrapper check, because preread() leaves the wrapper empty for a
    // refused package too and it would be reported as damaged.
    if (preread.refused)
        throw refusal(preread.url);
    refuseNonCatalogFolder(preread.url);
    if (!preread.wrapper)
        throw CatalogError(CatalogError::damaged);
    auto catalog = std::make_unique<Catalog>();
    catalog->m_diskStamp = preread.stamp;
    catalog->read(*preread.wrapper, typeName);
    catalog->settleCatalogID(preread.url);
    // Must be set before makeWindowControllers(): applyPendingData() asks through fileURL()
    // whether this is a backup.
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
    // First the catalogs open now: the same identifier at another canonical path means that two
    // packages share it.
    for (const Catalog* other : openCatalogs())
        if (other != this && other->m_catalogID == id && other->fileURL()
            && PathText::canonical(*other->fileURL()) != here)
            return true;
    const std::optional<QString> backup = PreviousCopies::findByCatalogID(id);
    if (!backup)
        return false;
    // Then the package the backup was made from. When it lies at this very path, this catalog is
    // the original.
    const std::optional<QString> original = Identity::get(*backup, Identity::originalPathKey);
    if (!original || PathText::canonical(*original) == here)
        return false;
    // A moved catalog is not a copy. Moved from /a/T.vantorelle to /b/T.vantorelle, it finds
    // nothing at the recorded path and keeps its identifier; if the first package is still there
    // with the same identifier, the second counts as a copy.
    return QFileInfo::exists(*original) && Identity::get(*original, Identity::catalogIDKey) == id;
}

std::optional<QString> Catalog::offeredBackup(const DocumentError& error)
{
    // Other errors give none, so a caller can pass in whichever DocumentError it caught.
    if (error.domain != QLatin1String(openDomain) || error.code != damagedWithBackup
        || error.filePath.isEmpty())
        return std::nullopt;
    return error.filePath;
}

FileWrapper Catalog::readPackage(const QString& url)
{
    // The plist and the pictures folder are both opened relative to this descriptor, so they come
    // from one folder even if the path is renamed in between.
    const int package
        = ::open(QFile::encodeName(url).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (package < 0 && errno == ENOTDIR)
        return FileWrapper::file({}); // no package: damaged
    if (package < 0)
        throw DocumentError::posix(errno, url);
    FileWrapper result = FileWrapper::folder();
    // Anything else the package holds (leftovers of a killed save, files put
    // there by others) is never read.
    if (std::optional<QByteArray> plist
        = FilePackage::readFileAt(package, QStringLiteral("catalog.plist"), catalogLimit))
        result.children.insert(QStringLiteral("catalog.plist"), FileWrapper::file(std::move(*plist)));
    const int thumbnails = FilePackage::openFolderAt(package, QStringLiteral("Thumbnails"));
    ::close(package);
    // A package without a usable “Thumbnails” folder is still whole; the result just has no such
    // child.
    if (thumbnails < 0)
        return result;
    FileWrapper folder = FileWrapper::folder();
    // A successful fdopendir() takes over the descriptor and closedir() closes it, so it is closed
    // by hand only when fdopendir() fails.
    if (DIR* dir = ::fdopendir(thumbnails)) {
        while (const dirent* entry = ::readdir(dir)) {
            // Leaves out “.” and “..” along with hidden files; readPicture() turns down the same
            // names.
            if (entry->d_name[0] == '.')
                continue;
            // The listing's own type spares a look at each of many pictures.
            if (entry->d_type != DT_REG) {
                // Some file systems report no type, and just those entries are looked at with
                // fstatat(). Links are not followed, so a link to a picture is skipped like a
                // folder.
                struct stat info { };
                if (entry->d_type != DT_UNKNOWN
                    || ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0
                    || !S_ISREG(info.st_mode))
                    continue;
            }
            const QString name = QFile::decodeName(entry->d_name);
            // The closure keeps its own copies of url and name and opens the package anew when the
            // picture is asked for; a picture gone by then gives none.
            folder.children.insert(
                name, FileWrapper::deferredFile([url, name] { return readPicture(url, name); }));
        }
        ::closedir(dir);
    } else {
        ::close(thumbnails);
    }
    result.children.insert(QStringLiteral("Thumbnails"), std::move(folder));
    return result;
}

std::optional<QByteArray> Catalog::readPicture(const QString& package, const QString& name)
{
    // Keeps the name to one entry directly inside the folder: “../x.jpg” and “a/b.jpg” give none.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const int root = ::open(QFile::encodeName(package).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return std::nullopt;
    const int folder = FilePackage::openFolderAt(root, QStringLiteral("Thumbnails"));
    ::close(root);
    if (folder < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes = FilePackage::readFileAt(folder, name, pictureLimit);
    ::close(folder);
    return bytes;
}

void Catalog::read(const FileWrapper& wrapper, const QString&)
{
    // Emptied first, so that pictures parked by an earlier read do not mix with those of this
    // wrapper.
    m_pendingThumbnails.reset();
    m_pendingThumbnailsOnDisk.clear();
    if (const FileWrapper* thumbnails = wrapper.child(QStringLiteral("Thumbnails"));
        thumbnails && thumbnails->isFolder()) {
        QHash<QString, QByteArray> files;
        for (auto it = thumbnails->children.cbegin(); it != thumbnails->children.cend(); ++it) {
            if (it->isFolder())
                continue;
            // Bytes already in memory are taken over, while for the others the name alone is noted
            // and the file stays unread.
            if (it->isLoaded())
                files.insert(it.key(), it->contents);
            else
                m_pendingThumbnailsOnDisk.insert(it.key());
        }
        m_pendingThumbnails = std::move(files);
    }
    // A wrapper that is no folder, a folder without catalog.plist and an empty catalog.plist all
    // give empty bytes and end as damaged.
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
        // Other failures of parsing are turned into damaged too, so that readContents() can look
        // for a previous copy.
        throw CatalogError(CatalogError::damaged);
    }
    CatalogData& data = loaded.data;

    // Nothing below fails.
    if (loaded.opening.kind == CatalogFormat::Opening::Kind::newer)
        m_openedNewerVersion = loaded.opening.version;
    m_keptFields = std::move(loaded.kept);
    // The baseline must be taken while data still has its tiles; they are given up further down.
    m_changes.reset(CatalogSaveModel::baseline(data));
    m_catalogID = data.catalogID;

    QList<AccessRoot> later;
    const CatalogRecord::ResolvedRoots roots
        = resolveRoots(data.accessRoots.value_or(QList<CatalogAccessRoot> {}), later);
    CatalogRecord::Read read = CatalogRecord::pendingOpen(data, roots, TileDetailPrefs::newCatalogDetails());
    for (const QString& line : std::as_const(read.mended))
        Log::line(QStringLiteral("VT-OPEN"), line);
    m_pendingSavedAdd = std::move(read.savedAdd);
    m_pendingLaterRoots = std::move(later);
    m_sharpenOnOpen = std::move(read.sharpenOnOpen);
    m_stoppedOnOpen = std::move(read.stoppedOnOpen);
    m_pendingOpen = std::move(read.pending);
    // Many tiles take a while to free: another thread does it.
    if (data.tiles && data.tiles->size() > 4096)
        QThreadPool::globalInstance()->start([tiles = std::move(*data.tiles)] { Q_UNUSED(tiles); });
    data.tiles.reset();
    // The last saved data is kept without its tiles. The baseline in m_changes stands for the
    // saved items from here on.
    m_lastSavedData = std::move(data);
}

CatalogRecord::ResolvedRoots Catalog::resolveRoots(
    const QList<CatalogAccessRoot>& stored, QList<AccessRoot>& later) const
{
    // Each stored root gives exactly one root in the result, in the stored order, whichever branch
    // it takes.
    CatalogRecord::ResolvedRoots result;
    const auto& volumesRoot = LibraryServices::shared().volumesRoot;
    const BookmarkResolver& resolve = bookmarkResolver;
    for (const CatalogAccessRoot& root : stored) {
        const AccessRoot plain { root.bookmark, root.path };
        // Roots on other drives are followed after opening; their drive may be slow or gone.
        if (volumesRoot && volumesRoot(root.path)) {
            // Listed twice on purpose: the stored form serves while opening, and the entry in
            // later is handed to followMovedRoots().
            result.roots.append(plain);
            later.append(plain);
            continue;
        }
        const std::optional<ResolvedBookmark> resolved
            = root.bookmark.isEmpty() || !resolve ? std::nullopt : resolve(root.bookmark);
        // A bookmark that is empty or cannot be resolved leaves the root as stored, so a missing
        // folder does not drop out of the catalog.
        if (!resolved) {
            result.roots.append(plain);
            continue;
        }
        const QString path = PathText::canonical(resolved->path);
        // A stale bookmark without a renewed form keeps its old bytes rather than becoming empty.
        const QByteArray bookmark
            = resolved->stale && !resolved->renewed.isEmpty() ? resolved->renewed : root.bookmark;
        result.roots.append(AccessRoot { bookmark, path });
        if (resolved->stale) {
            result.needsResave = true;
            // A stale root stored as /a/Photos and found at /b/Photos gives the pair that
            // rebased() later applies to the paths of the items.
            if (path != root.path)
                result.moved.append({ root.path, path });
        }
    }
    return result;
}

void Catalog::makeWindowControllers()
{
    // Read before applyPendingData(), which empties m_pendingOpen.
    const bool needsResave = m_pendingOpen && m_pendingOpen->needsResave;
    applyPendingData();
    wireDirtyTracking();
    MainDelivery::post(this, [this, needsResave] { finishOpening(needsResave); });
}

void Catalog::applyPendingData()
{
    // Nothing is pending for a catalog that was not read, or on a second call; the library then
    // stays as it is.
    if (!m_pendingOpen)
        return;
    PendingOpen pending = std::move(*m_pendingOpen);
    m_pendingOpen.reset();
    CatalogRecord::Applying extras;
    // exchange() leaves the members empty, so the parked parts are used once and do not stay in
    // memory beside the library's own.
    extras.thumbnails = std::exchange(m_pendingThumbnails, std::nullopt);
    extras.thumbnailsOnDisk = std::exchange(m_pendingThumbnailsOnDisk, {});
    extras.sharpenOnOpen = std::exchange(m_sharpenOnOpen, {});
    extras.stoppedOnOpen = std::exchange(m_stoppedOnOpen, {});
    extras.laterRoots = std::exchange(m_pendingLaterRoots, {});
    extras.savedAdd = std::exchange(m_pendingSavedAdd, std::nullopt);
    // The add record kept on this machine goes along with the one from the package; apply() lets
    // AddRecordStore::pick() settle between them.
    if (m_catalogID && !PreviousCopies::isInBackups(fileURL()))
        extras.localAdd = AddRecordStore::read(*m_catalogID);
    CatalogRecord::apply(*m_library, std::move(pending), std::move(extras));
}

void Catalog::finishOpening(bool needsResave)
{
    // The qualified name calls the Document version directly, past any override in Catalog.
    Document::updateChangeCount(ChangeKind::cleared);
    refreshEditedTitle();
    // The one comparison of every item, so that each edit compares only itself.
    m_changes.update(*m_library);
    // The library's index of its items is made now, not by the first edit.
    m_library->positionOf(QUuid());
    // Set after the comparison and the index are made; until then noteWindowPlace() does not count
    // a moved window as a change.
    m_isReadyForEdits = true;
    // Renewed bookmarks reach the package with the next write, quietly.
    if (needsResave)
        m_quietDirty = true;
    // Called last, so the callback meets a catalog that already takes edits.
    if (openingFinished)
        openingFinished(*this);
}

void Catalog::noteWindowPlace(CatalogRecord::WindowPlace place, bool movedOrResized)
{
    // The place is remembered in every case, but it asks for a quiet write only when the window
    // really moved or was resized after opening.
    m_lastKnownWindow = std::move(place);
    if (movedOrResized && m_isReadyForEdits)
        m_quietDirty = true;
}

} // namespace vt
