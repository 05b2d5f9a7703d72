// Pointing items at their files' new places.
#include "library/LibraryRelocation.h"

#include "library/FileChecking.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRoots.h"
#include "library/PictureRole.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "metadata/SystemFiles.h"
#include "platform/FilePackage.h"
#include "platform/FolderWalk.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/VolumeID.h"
#include "platform/WorkPool.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace vt::LibraryRelocation {

namespace {

using IDSet = ImageLibrary::IDSet;
template <class T> using IDMap = ImageLibrary::IDMap<T>;
using Items = ImageLibrary::Items;

// The service hook may be unset, and then no drive counts as down: callers go on to read the file.
// Only a drive already known to be unreachable gives true, so nothing here waits on the disk to
// find out.
bool driveDown(const LibraryServices& services, const QString& path)
{
    return services.driveKnownUnreachable && services.driveKnownUnreachable(path);
}

std::optional<QString> volumesRootOf(const LibraryServices& services, const QString& path)
{
    return services.volumesRoot ? services.volumesRoot(path) : std::nullopt;
}

// Follows links, and gives an empty string when the path cannot be read. buildIdentityMap takes
// empty for a root as "not known" and still walks it, but for a file as a reason to leave it out.
QString volumeOf(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return VolumeID::shared().forDevice(info.st_dev);
}

// The tile pictures cached for the old path, at every side, also under the new one.
void carryThumbnails(ImageLibrary& library, const QString& from, const QString& to)
{
    if (PictureRole* pictures = library.pictures(); pictures && from != to)
        pictures->carryThumbnails(from, to);
}

// Records a move trail; the stamp of `to` is read off the main thread when none is given.
void noteTrail(ImageLibrary& library, const QUuid& id, const QString& from, const QString& to,
    std::optional<FileStamp> stamp)
{
    if (stamp) {
        library.crossDiskTrails.insert(id, { from, stamp->size, stamp->modified });
        return;
    }
    // A drive that does not answer would hold the read up; no trail then.
    if (driveDown(library.services, to))
        return;
    // The library may be gone before the read is done, so the worker only carries the guarded
    // pointer along and it is tested in the posted part, back on the main thread. The trail
    // therefore appears some time after the caller has returned.
    QPointer<ImageLibrary> self(&library);
    WorkPool::start([self, id, from, to] {
        const std::optional<FileStamp> read = FileStamp::of(to);
        MainDelivery::post([self, id, from, read] {
            // A file whose stamp could not be read adds no trail, and a trail the item already had
            // stays as it was.
            if (self && read)
                self->crossDiskTrails.insert(id, { from, read->size, read->modified });
        });
    });
}

// Declared ahead because relocate and adoptMovedFile call each other. The recursion is one level
// deep: adoptMovedFile passes false for tellOthers, without which two open catalogs would keep
// telling each other of the same move.
void relocate(ImageLibrary& library, const IDMap<QString>& moved, bool reidentify,
    const IDMap<KnownFacts>& known, bool tellOthers);

// The item here with this identity (when both have one), else at this old
// path, follows the file that another catalog saw move. Both catalogs'
// records of the identity must name the same file, not one that took the
// other's freed number: by their origins, else by equal stamps. Whether one
// was found.
bool adoptMovedFile(ImageLibrary& library, const std::optional<FileIdentity>& identity,
    const std::optional<FileStamp>& stamp, const QString& oldPath, const QString& newPath,
    const ImageLibrary& from)
{
    const ImageAsset* found = nullptr;
    for (const ImageAsset& asset : library.assets.get()) {
        // The path counts only when one side has no identity; an item at the old path with a
        // different identity is passed over. The stamp is tested for presence first because two
        // empty optionals compare equal, which would make two unknown stamps look like proof of
        // the same file.
        const bool match = identity && asset.identity()
            ? asset.identity()->isSameFile(*identity, stamp && asset.fileStamp() == stamp)
            : PathText::canonical(asset.path()) == oldPath;
        if (match) {
            found = &asset;
            break;
        }
    }
    if (!found)
        return false;
    // Copied out first, since `found` points into the item list that relocate is about to replace.
    const QUuid id = found->id();
    // Nothing is read from disk and no trail is recorded here: the item keeps the identity and
    // stamp this catalog had for it and gets only the new path.
    relocate(library, { { id, newPath } }, false, {}, false);
    LibraryRoots::adoptAuthorizedRoot(library, newPath, from);
    return true;
}

void relocate(ImageLibrary& library, const IDMap<QString>& moved, bool reidentify,
    const IDMap<KnownFacts>& known, bool tellOthers)
{
    // An empty map still clears the pending relocations, but the items are not published and no
    // other catalog is told.
    if (moved.isEmpty()) {
        library.pendingRelocations.set({});
        return;
    }
    // What the other catalogs need to find their own item. Identity, stamp and old path are those
    // from before the move, because that is what their records still hold. The old path is
    // canonical, as adoptMovedFile compares it that way; the new one is passed on as given.
    struct Noted {
        std::optional<FileIdentity> identity;
        std::optional<FileStamp> stamp;
        QString oldPath;
        QString newPath;
    };
    QList<Noted> noted;
    // All changes go into this copy, published once after the loop, so observers do not see a
    // half-moved catalog.
    Items items = library.assets.get();
    for (ImageAsset& asset : items) {
        const auto to = moved.constFind(asset.id());
        if (to == moved.constEnd())
            continue;
        const QString oldCanonical = PathText::canonical(asset.path());
        const QString newCanonical = PathText::canonical(*to);
        noted.append({ asset.identity(), asset.fileStamp(), oldCanonical, *to });
        carryThumbnails(library, asset.path(), *to);
        // Both start from the old record and are replaced only by a value that is really there, so
        // a failed read does not wipe what the catalog knew.
        std::optional<FileIdentity> identity = asset.identity();
        std::optional<FileStamp> stamp = asset.fileStamp();
        const auto facts = known.constFind(asset.id());
        const bool down = driveDown(library.services, *to);
        // Facts from the caller win over reading, even without `reidentify`. An entry that brings
        // only one of the two leaves the other at its old value: with a new identity and no stamp,
        // the item gets the new identity and keeps its old stamp, and the disk is not asked.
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
        ImageAsset record = relocatedRecord(asset, *to, TypeRule::keepKind, library.services);
        record.setIdentity(identity);
        record.setFileStamp(stamp);
        // Canonical forms are compared so that another spelling of the same place leaves no trail.
        // A stamp the caller brought is recorded at once; otherwise noteTrail reads it in the
        // background, unless the drive is down.
        if (reidentify && oldCanonical != newCanonical) {
            if (facts != known.constEnd() && facts->stamp)
                library.crossDiskTrails.insert(
                    asset.id(), { asset.path(), facts->stamp->size, facts->stamp->modified });
            else if (!down)
                noteTrail(library, asset.id(), asset.path(), *to, std::nullopt);
        }
        library.followedSinceSave.insert(asset.id());
        asset = record;
    }
    library.assets.set(std::move(items));
    // The items were published just before, so whoever reacts to the missing set finds the new
    // paths already in place.
    IDSet missing = library.missingIDs.get();
    for (auto it = moved.constBegin(); it != moved.constEnd(); ++it)
        missing.remove(it.key());
    library.missingIDs.set(missing);
    library.pendingRelocations.set({});
    if (!tellOthers || !library.services.openLibraries)
        return;
    for (const Noted& one : std::as_const(noted)) {
        // Each hit publishes the other catalog's items on its own: three moved files and two other
        // catalogs holding them make six publications, while this catalog had one.
        for (ImageLibrary* other : library.services.openLibraries()) {
            if (other && other != &library)
                adoptMovedFile(*other, one.identity, one.stamp, one.oldPath, one.newPath, library);
        }
    }
}

// Each moved item's identity as its first record gives it.
QHash<QUuid, std::optional<FileIdentity>> firstIdentities(const QList<MovedFile>& moved)
{
    // The first record of an id wins; insert alone would let a later one replace it. The value may
    // be an empty optional, so "no record" and "a record without identity" stay apart for the
    // callers.
    QHash<QUuid, std::optional<FileIdentity>> identities;
    for (const MovedFile& record : moved)
        if (!identities.contains(record.id))
            identities.insert(record.id, record.identity);
    return identities;
}

} // namespace

void adoptStamps(ImageLibrary& library, const QSet<QUuid>& ids)
{
    if (FileChecking* checks = library.fileChecks(); checks && !ids.isEmpty())
        checks->adoptStamps(ids);
}

ImageAsset relocatedRecord(
    const ImageAsset& old, const QString& newPath, TypeRule rule, const LibraryServices& services)
{
    // A path without extension cannot tell its type, so the type the old record had, else one
    // known for the new path, stands in for the extension and is remembered under the new path.
    // With an extension, the content type stays empty even if the old record had one.
    const bool noExtension = MediaFormats::pathExtension(newPath).isEmpty();
    QString extension = ImageAsset::extensionOf(newPath);
    std::optional<QString> contentType;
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
    // The kind is judged anew only if the rule asks for it and the name can tell. A file without
    // extension whose type was already known keeps its old kind under either rule.
    if (rule == TypeRule::kindOfNewPath && !(noExtension && old.contentType()))
        kind = MediaKind::of(newPath);
    // A fresh record, so whatever is not given here or copied below is lost on every move. A new
    // field of ImageAsset that should survive a move has to be copied here too.
    ImageAsset moved(old.id(), newPath, extension, contentType, volumesRootOf(services, newPath), kind);
    moved.setMetadata(old.metadata());
    moved.setLabel(old.label());
    moved.setIdentity(old.identity());
    moved.setRelocationDeclined(false);
    moved.setFileStamp(old.fileStamp());
    // With kindOfNewPath, the no-picture mark and the content version are not carried over. With
    // keepKind, the version is raised until it is no lower than the old one, so it does not go
    // backwards for the same item.
    if (rule == TypeRule::keepKind) {
        moved.setNoPicture(old.noPicture());
        while (moved.contentVersion() < old.contentVersion())
            moved.raiseContentVersion();
    }
    return moved;
}

void applyRelocations(ImageLibrary& library, const IDMap<QString>& moved, const QString& route,
    bool reidentify, const IDMap<KnownFacts>& known)
{
    Q_UNUSED(route)
    relocate(library, moved, reidentify, known, true);
}

MoveForwardResult applyMoveForward(ImageLibrary& library, const MoveForward& outcome)
{
    // A single refusal drops the whole outcome: the library is left as it is, and the lists and
    // the failed count come back empty even if the outcome had them filled.
    if (outcome.refused != 0)
        return { outcome.refused, {}, 0, {} };
    const QHash<QUuid, std::optional<FileIdentity>> identities = firstIdentities(outcome.done);
    IDSet relinked;
    QStringList placed;
    // One new item list for the whole move: a list set per file would redo
    // the shown list once for every file moved.
    Items items = library.assets.get();
    for (ImageAsset& item : items) {
        const auto to = outcome.relink.constFind(item.id());
        if (to == outcome.relink.constEnd())
            continue;
        // A copy, because the old path is still needed for the thumbnails after the item has been
        // overwritten.
        const ImageAsset old = item;
        if (PathText::canonical(old.path()) != PathText::canonical(*to) && !driveDown(library.services, *to))
            noteTrail(library, old.id(), old.path(), *to, std::nullopt);
        ImageAsset record = relocatedRecord(old, *to, TypeRule::kindOfNewPath, library.services);
        const auto identity = identities.constFind(old.id());
        // The moved record's identity is taken only if it has one; with no record, or one without
        // identity, the old identity stays.
        record.setIdentity(identity != identities.constEnd() && *identity ? *identity : old.identity());
        // The old stamp stands until the stamps are adopted below.
        record.setFileStamp(old.fileStamp());
        item = record;
        library.followedSinceSave.insert(old.id());
        relinked.insert(old.id());
        placed.append(*to);
        library.evictThumbnails(old.path(), false);
    }
    if (!relinked.isEmpty())
        library.assets.set(std::move(items));
    // Done after the items are published. Coverage is asked anew for each path, with the earlier
    // ones already registered, and the revision goes up once for each path that was not covered.
    for (const QString& to : std::as_const(placed)) {
        if (!LibraryRoots::isCovered(library, to)) {
            LibraryRoots::registerLooseFile(library, to);
            library.rootsRevision.set(library.rootsRevision.get() + 1);
        }
    }
    // Goes by the files moved, not by the items relinked, so a moved file whose item got no new
    // path is checked as well.
    if (!outcome.done.isEmpty()) {
        IDSet done;
        for (const MovedFile& record : outcome.done)
            done.insert(record.id);
        library.checkMissingFiles(done, NetworkCheckRule::Mode::always);
    }
    // Has to follow the publication: the stamps are to be those of the files at their new paths,
    // which the items only have from then on.
    adoptStamps(library, relinked);
    return { 0, outcome.done, outcome.failed, outcome.untouched };
}

UndoMoveResult applyMoveBack(
    ImageLibrary& library, const UndoMoveResult& result, const IDMap<QString>& relinkBack)
{
    const QHash<QUuid, std::optional<FileIdentity>> identities = firstIdentities(result.restored);
    IDSet touched;
    QStringList folders;
    Items items = library.assets.get();
    for (ImageAsset& item : items) {
        const auto to = relinkBack.constFind(item.id());
        if (to == relinkBack.constEnd())
            continue;
        const ImageAsset old = item;
        if (PathText::canonical(old.path()) != PathText::canonical(*to))
            noteTrail(library, old.id(), old.path(), *to, std::nullopt);
        ImageAsset record = relocatedRecord(old, *to, TypeRule::kindOfNewPath, library.services);
        const auto identity = identities.constFind(old.id());
        // Unlike in applyMoveForward, a restored record without identity clears the item's
        // identity; only an item with no record at all keeps the old one.
        record.setIdentity(identity != identities.constEnd() ? *identity : old.identity());
        // The change stamp stays the one the catalog knew until it is adopted.
        record.setFileStamp(old.fileStamp());
        item = record;
        library.followedSinceSave.insert(old.id());
        library.evictThumbnails(old.path(), false);
        touched.insert(old.id());
        // For "/a/b.jpg" the last slash is at 2, which gives "/a". For "/b.jpg" it is at 0, where
        // cutting would give an empty string, so the root folder is named outright.
        const qsizetype slash = to->lastIndexOf(QLatin1Char('/'));
        folders.append(slash > 0 ? to->left(slash) : QStringLiteral("/"));
    }
    if (!touched.isEmpty())
        library.assets.set(std::move(items));
    for (const QString& folder : std::as_const(folders))
        LibraryRoots::registerLooseFile(library, folder);
    adoptStamps(library, touched);
    IDSet restored;
    for (const MovedFile& record : result.restored)
        restored.insert(record.id);
    if (!restored.isEmpty())
        library.checkMissingFiles(restored, NetworkCheckRule::Mode::focus);
    return result;
}

IdentityMap buildIdentityMap(
    const QStringList& rootPaths, const QSet<QString>& wantedVolumes, const QSet<QString>& allowed)
{
    IdentityMap found;
    for (const QString& root : rootPaths) {
        // A root on a volume nobody wants is skipped without a walk. One whose volume cannot be
        // told is walked, since each file is tested again by its own volume below.
        const QString rootVolume = volumeOf(root);
        if (!rootVolume.isEmpty() && !wantedVolumes.contains(rootVolume))
            continue;
        // Depth first, each folder's entries before the next folder's, with one
        // folder open at a time however deep the tree goes; a folder that
        // cannot be listed, or stops listing, is passed over and the walk goes
        // on with the rest.
        FolderWalk walk(root);
        for (;;) {
            const FolderWalk::Step step = walk.next();
            if (step == FolderWalk::Step::end)
                break;
            if (step == FolderWalk::Step::lost)
                continue;
            const QByteArray& raw = walk.name();
            const QString path = walk.path();
            const QString name = QFile::decodeName(raw).normalized(QString::NormalizationForm_C).toLower();
            // Hidden names, system files, packages and other applications'
            // libraries are not looked into.
            if (SystemFiles::isSystem(name))
                continue;
            // Some file systems do not report an entry's type, and then it has to be asked for.
            // Links are not followed in that call either, so a link to a folder is treated alike
            // on both ways. If the call fails, the entry goes on as a file.
            bool folder = walk.type() == DT_DIR;
            if (walk.type() == DT_UNKNOWN) {
                struct stat kind { };
                folder = ::fstatat(walk.folderFd(), raw.constData(), &kind, AT_SYMLINK_NOFOLLOW) == 0
                    && S_ISDIR(kind.st_mode);
            }
            // Links to folders are not followed: a link is never DT_DIR.
            if (folder) {
                // A package is neither entered nor recorded: the step to the next entry is taken
                // for every folder.
                if (!FilePackage::isPackageName(name))
                    walk.enter();
                continue;
            }
            // Tested before the file is asked for its facts, which spares a system call for each
            // file of another type.
            if (!allowed.contains(ImageAsset::extensionOf(path)))
                continue;
            struct statx info { };
            // Here links are followed: a link to a file is recorded under the link's path with the
            // target's inode and stamp, and a link to a folder shows up as a folder and is
            // dropped. The name is taken relative to the open folder, in the raw bytes it was
            // listed with.
            if (::statx(walk.folderFd(), raw.constData(), AT_NO_AUTOMOUNT,
                    STATX_TYPE | STATX_INO | STATX_BTIME | STATX_SIZE | STATX_MTIME, &info)
                    != 0
                || S_ISDIR(info.stx_mode))
                continue;
            // The file's own device, not the root's: a link or a mount inside the tree can lead to
            // another volume. Inode numbers are unique only within one file system, so without a
            // volume there is no usable identity.
            const QString volume
                = VolumeID::shared().forDevice(makedev(info.stx_dev_major, info.stx_dev_minor));
            if (volume.isEmpty() || !wantedVolumes.contains(volume))
                continue;
            // The origin goes in beside volume and inode because a number is used again once
            // freed: a new file may get inode 812 after the old 812 was deleted, and the origin is
            // what tells them apart.
            found.insert({ path, FileIdentity { volume, quint64(info.stx_ino), FileOrigin::of(path, info) },
                FileStamp::of(info) });
        }
    }
    return found;
}

} // namespace vt::LibraryRelocation
