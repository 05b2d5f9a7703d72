// The library's members for files found or moved elsewhere.
#include "library/ImageLibrary.h"

#include "library/FileChecking.h"
#include "library/LibraryServices.h"
#include "library/PictureRole.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "metadata/SystemFiles.h"
#include "platform/Bookmark.h"
#include "platform/FilePackage.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/VolumeID.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <filesystem>
#include <sys/stat.h>

namespace vt {

namespace {

bool driveDown(const QString& path)
{
    const LibraryServices& services = LibraryServices::shared();
    return services.driveKnownUnreachable && services.driveKnownUnreachable(path);
}

std::optional<QString> volumesRootOf(const QString& path)
{
    const LibraryServices& services = LibraryServices::shared();
    return services.volumesRoot ? services.volumesRoot(path) : std::nullopt;
}

QString volumeOf(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return VolumeID::shared().forDevice(info.st_dev);
}

} // namespace

// Builds a new record at newPath from the old one. keepKind treats the file as the same content
// and carries over kind, noPicture and contentVersion; kindOfNewPath leaves out the last two and
// takes the kind from the path. Metadata, label, identity and stamp are copied under both rules,
// and callers then overwrite identity and stamp where they know better.
ImageAsset ImageLibrary::relocatedRecord(const ImageAsset& old, const QString& newPath, TypeRule rule)
{
    const bool noExtension = MediaFormats::pathExtension(newPath).isEmpty();
    QString extension = ImageAsset::extensionOf(newPath);
    std::optional<QString> contentType;
    // A name without extension says nothing about the type, so the recorded content type stands
    // in, or else what ContentType knows of the new path. The type is remembered for that path and
    // also used as the extension.
    if (noExtension) {
        const std::optional<QString> type
            = old.contentType() ? old.contentType() : ContentType::known(newPath);
        if (type && !type->isEmpty()) {
            ContentType::remember(newPath, *type);
            contentType = type;
            extension = *type;
        }
    }
    MediaKind kind = old.mediaKind();
    // Going from a.jpg to a.png the kind is worked out again. An extensionless path with a
    // recorded content type keeps the old kind, as its name could not tell it.
    if (rule == TypeRule::kindOfNewPath && !(noExtension && old.contentType()))
        kind = MediaKind::of(newPath);
    ImageAsset moved(old.id(), newPath, extension, contentType, volumesRootOf(newPath), kind);
    moved.setMetadata(old.metadata());
    moved.setLabel(old.label());
    moved.setIdentity(old.identity());
    moved.setRelocationDeclined(false);
    moved.setFileStamp(old.fileStamp());
    if (rule == TypeRule::keepKind) {
        moved.setNoPicture(old.noPicture());
        while (moved.contentVersion() < old.contentVersion())
            moved.raiseContentVersion();
    }
    return moved;
}

void ImageLibrary::applyRelocations(
    const IDMap<QString>& moved, const QString& route, bool reidentify, const IDMap<KnownFacts>& known)
{
    Q_UNUSED(route)
    relocate(moved, reidentify, known, true);
}

// Points the moved items to their new paths, first in a copy of the list and then published as a
// whole. An empty map only clears pendingRelocations. With reidentify the identity and stamp are
// read from the new files, unless known already has facts for the item. tellOthers is true for a
// move coming through applyRelocations and false when adoptMovedFile follows another library's
// move.
void ImageLibrary::relocate(
    const IDMap<QString>& moved, bool reidentify, const IDMap<KnownFacts>& known, bool tellOthers)
{
    if (moved.isEmpty()) {
        pendingRelocations.set({});
        return;
    }
    // Collected in the loop because the old path is gone from the records by the time other
    // libraries are told.
    struct Noted {
        std::optional<FileIdentity> identity;
        QString oldPath;
        QString newPath;
    };
    QList<Noted> noted;
    Items items = assets.get();
    for (ImageAsset& asset : items) {
        const auto to = moved.constFind(asset.id());
        if (to == moved.constEnd())
            continue;
        const QString oldCanonical = PathText::canonical(asset.path());
        const QString newCanonical = PathText::canonical(*to);
        noted.append({ asset.identity(), oldCanonical, *to });
        carryThumbnails(asset.path(), *to);
        std::optional<FileIdentity> identity = asset.identity();
        std::optional<FileStamp> stamp = asset.fileStamp();
        const auto facts = known.constFind(asset.id());
        const bool down = driveDown(*to);
        // Facts handed in win over reading the file, even if only one of the two is filled: the
        // other then stays as the old record had it. Files on a drive known to be down are not
        // read, since that could hold up this thread.
        if (facts != known.constEnd()) {
            if (facts->identity)
                identity = facts->identity;
            if (facts->stamp)
                stamp = facts->stamp;
        } else if (reidentify && !down) {
            if (const std::optional<FileIdentity> read = FileIdentity::of(*to))
                identity = read;
            if (const std::optional<FileStamp> read = FileStamp::of(*to))
                stamp = read;
        }
        ImageAsset record = relocatedRecord(asset, *to, TypeRule::keepKind);
        record.setIdentity(identity);
        record.setFileStamp(stamp);
        // The asset still has its old path here; it is overwritten at the end of the loop body. A
        // trail is laid only if the canonical path really changed: at once from a known stamp,
        // otherwise through noteTrail.
        if (reidentify && oldCanonical != newCanonical) {
            if (facts != known.constEnd() && facts->stamp)
                crossDiskTrails.insert(
                    asset.id(), { asset.path(), facts->stamp->size, facts->stamp->modified });
            else if (!down)
                noteTrail(asset.id(), asset.path(), *to, std::nullopt);
        }
        followedSinceSave.insert(asset.id());
        asset = record;
    }
    assets.set(std::move(items));
    IDSet missing = missingIDs.get();
    for (auto it = moved.constBegin(); it != moved.constEnd(); ++it)
        missing.remove(it.key());
    missingIDs.set(missing);
    pendingRelocations.set({});
    // Stopping here when tellOthers is false keeps two libraries from telling each other about the
    // same move without end.
    if (!tellOthers || !LibraryServices::shared().openLibraries)
        return;
    for (const Noted& one : std::as_const(noted)) {
        for (ImageLibrary* other : LibraryServices::shared().openLibraries()) {
            if (other && other != this)
                other->adoptMovedFile(one.identity, one.oldPath, one.newPath, *this);
        }
    }
}

// Follows a move reported by another open library. Where both identities are known they alone
// decide; otherwise the paths are compared. oldPath has to be canonical already, as only the
// asset's side is converted here. Only the first match is moved.
bool ImageLibrary::adoptMovedFile(const std::optional<FileIdentity>& identity, const QString& oldPath,
    const QString& newPath, const ImageLibrary& from)
{
    const ImageAsset* found = nullptr;
    for (const ImageAsset& asset : assets.get()) {
        const bool match = identity && asset.identity() ? *asset.identity() == *identity
                                                        : PathText::canonical(asset.path()) == oldPath;
        if (match) {
            found = &asset;
            break;
        }
    }
    if (!found)
        return false;
    // The id is copied first because relocate replaces the list that was searched.
    const QUuid id = found->id();
    relocate({ { id, newPath } }, false, {}, false);
    adoptAuthorizedRoot(newPath, from);
    return true;
}

// Takes the outcome of a move on disk into the records. A refused outcome changes nothing. Items
// in relink get a new path; items in done are then checked for missing files, whether relinked or
// not.
ImageLibrary::MoveForwardResult ImageLibrary::applyMoveForward(const MoveForward& outcome)
{
    if (outcome.refused != 0)
        return { outcome.refused, {}, 0, {} };
    QHash<QUuid, std::optional<FileIdentity>> identities;
    for (const MovedFile& record : outcome.done) {
        if (!identities.contains(record.id))
            identities.insert(record.id, record.identity);
    }
    IDSet relinked;
    const qsizetype count = assets->size();
    for (qsizetype i = 0; i < count && i < assets->size(); ++i) {
        const ImageAsset old = assets->at(i);
        const auto to = outcome.relink.constFind(old.id());
        if (to == outcome.relink.constEnd())
            continue;
        if (PathText::canonical(old.path()) != PathText::canonical(*to) && !driveDown(*to))
            noteTrail(old.id(), old.path(), *to, std::nullopt);
        ImageAsset record = relocatedRecord(old, *to, TypeRule::kindOfNewPath);
        const auto identity = identities.constFind(old.id());
        record.setIdentity(identity != identities.constEnd() && *identity ? *identity : old.identity());
        record.setFileStamp(std::nullopt);
        Items items = assets.get();
        items[i] = record;
        assets.set(std::move(items));
        // The old stamp stands until the stamps are adopted below.
        items = assets.get();
        items[i].setFileStamp(old.fileStamp());
        assets.set(std::move(items));
        followedSinceSave.insert(old.id());
        relinked.insert(old.id());
        if (!isCovered(*to)) {
            registerLooseFile(*to);
            rootsRevision.set(rootsRevision.get() + 1);
        }
        evictThumbnails(old.path(), false);
    }
    if (!outcome.done.isEmpty()) {
        IDSet done;
        for (const MovedFile& record : outcome.done)
            done.insert(record.id);
        checkMissingFiles(done, NetworkCheckRule::Mode::always);
    }
    adoptStamps(relinked);
    return { 0, outcome.done, outcome.failed, outcome.untouched };
}

// Counterpart of applyMoveForward for files put back: relinkBack gives the paths to return to,
// restored the files that are checked afterwards. The result is passed through unchanged.
ImageLibrary::UndoMoveResult ImageLibrary::applyMoveBack(
    const UndoMoveResult& result, const IDMap<QString>& relinkBack)
{
    QHash<QUuid, std::optional<FileIdentity>> identities;
    for (const MovedFile& record : result.restored)
        if (!identities.contains(record.id))
            identities.insert(record.id, record.identity);
    IDSet touched;
    const qsizetype count = assets->size();
    for (qsizetype i = 0; i < count && i < assets->size(); ++i) {
        const ImageAsset old = assets->at(i);
        const auto to = relinkBack.constFind(old.id());
        if (to == relinkBack.constEnd())
            continue;
        if (PathText::canonical(old.path()) != PathText::canonical(*to))
            noteTrail(old.id(), old.path(), *to, std::nullopt);
        ImageAsset record = relocatedRecord(old, *to, TypeRule::kindOfNewPath);
        const auto identity = identities.constFind(old.id());
        record.setIdentity(identity != identities.constEnd() ? *identity : old.identity());
        Items items = assets.get();
        items[i] = record;
        assets.set(std::move(items));
        // The change stamp stays the one the catalog knew until it is adopted.
        items = assets.get();
        items[i].setFileStamp(old.fileStamp());
        assets.set(std::move(items));
        followedSinceSave.insert(old.id());
        evictThumbnails(old.path(), false);
        touched.insert(old.id());
        const qsizetype slash = to->lastIndexOf(QLatin1Char('/'));
        // The folder is registered here, not the file: /Photos/a.jpg gives /Photos. A slash at
        // position 0, as in /a.jpg, or none at all gives the root folder.
        registerLooseFile(slash > 0 ? to->left(slash) : QStringLiteral("/"));
    }
    adoptStamps(touched);
    IDSet restored;
    for (const MovedFile& record : result.restored)
        restored.insert(record.id);
    if (!restored.isEmpty())
        checkMissingFiles(restored, NetworkCheckRule::Mode::focus);
    return result;
}

void ImageLibrary::carryThumbnails(const QString& from, const QString& to)
{
    if (m_pictures && from != to)
        m_pictures->carryThumbnails(from, to);
}

// Notes where a file came from, with size and modification time of the file at its new place.
// Given a stamp it does so at once; otherwise the stamp is read on a pool thread and the trail
// appears later, or not at all if the read fails.
void ImageLibrary::noteTrail(
    const QUuid& id, const QString& from, const QString& to, std::optional<FileStamp> stamp)
{
    if (stamp) {
        crossDiskTrails.insert(id, { from, stamp->size, stamp->modified });
        return;
    }
    // A drive that does not answer would hold the read up; no trail then.
    if (driveDown(to))
        return;
    // The library may be gone before the read ends. The pool thread only passes self on; it is
    // tested and used in the delivered call.
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, id, from, to] {
        const std::optional<FileStamp> read = FileStamp::of(to);
        MainDelivery::post([self, id, from, read] {
            if (self && read)
                self->crossDiskTrails.insert(id, { from, read->size, read->modified });
        });
    });
}

void ImageLibrary::registerLooseFile(const QString& path)
{
    if (isCovered(path))
        return;
    const QByteArray mark = Bookmark::make(path);
    if (mark.isEmpty())
        return;
    QList<AccessRoot> roots = accessRoots();
    roots.append({ mark, PathText::canonical(path) });
    setAccessRoots(std::move(roots));
}

void ImageLibrary::adoptStamps(const IDSet& ids)
{
    if (m_fileChecks && !ids.isEmpty())
        m_fileChecks->adoptStamps(ids);
}

// Walks the roots and maps each wanted file's volume and inode to its path, so that a moved or
// renamed file can be found by identity. Unreadable roots are skipped, not reported. If two paths
// share an inode, as hard links do, the one met last stays in the map.
QHash<FileIdentity, QString> ImageLibrary::buildIdentityMap(
    const QStringList& rootPaths, const QSet<QString>& wantedVolumes, const QSet<QString>& allowed)
{
    namespace fs = std::filesystem;
    QHash<FileIdentity, QString> found;
    for (const QString& root : rootPaths) {
        const QString rootVolume = volumeOf(root);
        // Saves walking a whole drive that is not wanted. An unknown volume does not exclude the
        // root.
        if (!rootVolume.isEmpty() && !wantedVolumes.contains(rootVolume))
            continue;
        std::error_code error;
        fs::recursive_directory_iterator walk(
            fs::path(QFile::encodeName(root).toStdString()), fs::directory_options::none, error);
        if (error)
            continue;
        for (const fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
            if (error)
                break;
            const QString path = QFile::decodeName(QByteArray::fromStdString(walk->path().native()));
            // Composed, lower-case form, so that an E stored with a separate accent and a single É
            // both come out as é.
            const QString name
                = QFileInfo(path).fileName().normalized(QString::NormalizationForm_C).toLower();
            // Hidden names, system files, packages and other applications'
            // libraries are not looked into.
            if (SystemFiles::isSystem(name)) {
                // Recursion is switched off before the next increment, for this entry only;
                // continue alone would still lead into the folder.
                if (walk->is_directory(error))
                    walk.disable_recursion_pending();
                continue;
            }
            std::error_code kind;
            if (walk->is_directory(kind)) {
                if (FilePackage::isPackage(path))
                    walk.disable_recursion_pending();
                continue;
            }
            if (!allowed.contains(ImageAsset::extensionOf(path)))
                continue;
            struct stat info { };
            if (::stat(QFile::encodeName(path).constData(), &info) != 0)
                continue;
            const QString volume = VolumeID::shared().forDevice(info.st_dev);
            // Checked per file as well, since another volume can be mounted below a root.
            if (volume.isEmpty() || !wantedVolumes.contains(volume))
                continue;
            found.insert({ volume, quint64(info.st_ino) }, path);
        }
    }
    return found;
}

} // namespace vt
