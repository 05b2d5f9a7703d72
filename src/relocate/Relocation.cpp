#include "relocate/Relocation.h"

#include "filestate/DriveStatus.h"
#include "filestate/FileStamp.h"
#include "filestate/FileStateCheck.h"
#include "library/FileIdentityCoding.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRelocation.h"
#include "library/LibraryRoots.h"
#include "library/MovedFileFacts.h"
#include "platform/Bookmark.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/WorkPool.h"
#include "relocate/LocateWords.h"

#include <QPointer>

namespace vt {

namespace {

Relocation::Seams systemSeams()
{
    Relocation::Seams seams;
    seams.background
        = [](std::function<void()> work) { WorkPool::start(std::move(work)); };
    seams.now = [] { return QDateTime::currentDateTimeUtc(); };
    seams.identityMap = &LibraryRelocation::buildIdentityMap;
    return seams;
}

QSet<QString> volumesOf(const Relocating::Pairs& pairs)
{
    QSet<QString> volumes;
    for (const auto& pair : pairs)
        volumes.insert(pair.second.volumeID);
    return volumes;
}

// The recorded stamps of the items looked for: they confirm a file found by
// an identity that has no origin.
QHash<QUuid, std::optional<FileStamp>> stampsOf(const ImageLibrary& library, const Relocating::Pairs& pairs)
{
    QHash<QUuid, std::optional<FileStamp>> stamps;
    for (const auto& pair : pairs)
        if (const ImageAsset* asset = library.item(pair.first))
            stamps.insert(pair.first, asset->fileStamp());
    return stamps;
}

} // namespace

Relocation::Relocation(ImageLibrary& library)
    : Relocation(library, systemSeams())
{
}

Relocation::Relocation(ImageLibrary& library, Seams seams)
    : m_library(library)
    , m_seams(std::move(seams))
{
    const Seams fallback = systemSeams();
    if (!m_seams.background)
        m_seams.background = fallback.background;
    if (!m_seams.now)
        m_seams.now = fallback.now;
    if (!m_seams.identityMap)
        m_seams.identityMap = fallback.identityMap;
    m_library.setRelocating(this);
}

Relocation::~Relocation()
{
    m_library.setRelocating(nullptr);
}

void Relocation::relocateMissing(const QSet<QUuid>& missing)
{
    ImageLibrary& library = m_library;
    const QDateTime deadline = library.pendingDragOutMoveDeadline;
    QSet<QUuid> watched;
    if (deadline.isValid() && m_seams.now() <= deadline)
        watched = missing & library.pendingDragOutMoveIDs;
    library.pendingDragOutMoveIDs -= missing;
    if (watched.isEmpty())
        return;
    Pairs targets;
    for (const ImageAsset& asset : library.assets.get())
        if (watched.contains(asset.id()) && asset.identity() && !asset.relocationDeclined())
            targets.append({ asset.id(), *asset.identity() });
    if (targets.isEmpty())
        return;

    const quint64 search = ++m_search;
    QPointer<Relocation> self(this);
    m_seams.background([self, search, targets, stamps = stampsOf(library, targets),
                           roots = LibraryRoots::paths(library), map = m_seams.identityMap,
                           current = library.assets.get()] {
        const IdentityMap identities = map(roots, volumesOf(targets), ImageLibrary::supportedExtensions());
        // The facts an undo needs are read here too: a network drive would
        // hold the window up.
        QHash<QUuid, QString> found;
        QList<MovedFile> moves;
        for (const auto& [id, identity] : targets) {
            const std::optional<QString> at = identities.find(identity, stamps.value(id));
            if (!at)
                continue;
            found.insert(id, *at);
            for (const ImageAsset& asset : current)
                if (asset.id() == id) {
                    moves.append(MovedFileFacts::record(id, asset.path(), *at));
                    break;
                }
        }
        MainDelivery::post([self, search, found, moves] {
            if (!self || self->m_search != search || found.isEmpty())
                return;
            ImageLibrary& library = self->m_library;
            QHash<QUuid, QString> still;
            QList<MovedFile> kept;
            for (const MovedFile& move : moves) {
                const ImageAsset* asset = library.item(move.id);
                if (!asset)
                    continue;
                MovedFile now = move;
                now.originalURL = asset->path();
                kept.append(now);
                still.insert(move.id, move.destinationURL);
            }
            LibraryRelocation::applyRelocations(library, still, QStringLiteral("relocateMissing"), false);
            if (!kept.isEmpty())
                library.setUndo(UndoableAction { UndoableAction::DragOutMove { kept } });
            library.flashStatus(LocateWords::filesMoved(found.size()), std::nullopt);
        });
    });
}

void Relocation::findRelocations(const Pairs& pairs, const QStringList& rootPaths, Found found)
{
    if (pairs.isEmpty() || rootPaths.isEmpty()) {
        MainDelivery::post(this, [found] { found({}); });
        return;
    }
    QPointer<Relocation> self(this);
    m_seams.background([self, pairs, stamps = stampsOf(m_library, pairs), rootPaths,
                           map = m_seams.identityMap, found] {
        const IdentityMap identities = map(rootPaths, volumesOf(pairs), ImageLibrary::supportedExtensions());
        QHash<QUuid, QString> result;
        for (const auto& [id, identity] : pairs)
            if (const std::optional<QString> at = identities.find(identity, stamps.value(id)))
                result.insert(id, *at);
        MainDelivery::post([self, found, result] {
            if (self)
                found(result);
        });
    });
}

int Relocation::reconnect(const QHash<QUuid, QString>& wanted, bool announce)
{
    if (wanted.isEmpty())
        return 0;
    ImageLibrary& library = m_library;

    // Two items are never pointed at one file, nor an item at another item's
    // file: the first in catalog order keeps it.
    QSet<QString> taken;
    for (const ImageAsset& asset : library.assets.get())
        if (!wanted.contains(asset.id()))
            taken.insert(PathText::canonical(asset.path()));
    QHash<QUuid, QString> located;
    QList<LocateRecord> records;
    const auto& notes = library.fileNotes.get();
    for (const ImageAsset& asset : library.assets.get()) {
        const auto to = wanted.constFind(asset.id());
        if (to == wanted.constEnd())
            continue;
        const QString path = PathText::canonical(*to);
        if (taken.contains(path))
            continue;
        taken.insert(path);
        located.insert(asset.id(), *to);
        const auto note = notes.constFind(asset.id());
        records.append(LocateRecord { asset.id(), asset.path(), asset.identity(), asset.relocationDeclined(),
            library.missingIDs->contains(asset.id()),
            note == notes.constEnd() ? std::nullopt : std::optional<FileNote>(*note), *to });
    }

    // Until the items have the identities of their new files, a check would
    // take them for files replaced outside.
    const QSet<QUuid> ids(located.keyBegin(), located.keyEnd());
    std::shared_ptr<OwnFileOperations::Mark> mark = library.ownFileOperations.begin(ids);
    LibraryRelocation::applyRelocations(library, located, QStringLiteral("locateMissing"), false);

    ImageLibrary::Items items = library.assets.get();
    for (ImageAsset& asset : items)
        if (located.contains(asset.id()))
            asset.setRelocationDeclined(false);
    library.assets.set(std::move(items));
    // A file found under another name puts its item elsewhere in the sort.
    library.applySort(false);

    library.stampingIDs.unite(ids);
    followUp(located, std::move(mark));

    auto newNotes = library.fileNotes.get();
    bool notesChanged = false;
    for (const QUuid& id : ids) {
        const auto note = newNotes.constFind(id);
        if (note != newNotes.constEnd() && note->kind == FileNote::Kind::offline) {
            newNotes.erase(note);
            notesChanged = true;
        }
    }
    if (notesChanged)
        library.fileNotes.set(std::move(newNotes));

    library.followedSinceSave.unite(ids);
    library.setUndo(UndoableAction { UndoableAction::LocateMissing { records } });
    if (announce)
        library.flashStatus(LocateWords::reconnected(records.size()), std::nullopt);
    return int(records.size());
}

void Relocation::followUp(const QHash<QUuid, QString>& paths, std::shared_ptr<OwnFileOperations::Mark> mark)
{
    QPointer<Relocation> self(this);
    m_seams.background([self, paths, mark] {
        QHash<QUuid, std::optional<FileIdentity>> identities;
        for (auto it = paths.cbegin(); it != paths.cend(); ++it)
            identities.insert(it.key(), FileIdentity::of(*it));
        MainDelivery::post([self, paths, identities, mark] {
            mark->end();
            if (!self)
                return;
            ImageLibrary& library = self->m_library;
            ImageLibrary::Items items = library.assets.get();
            for (ImageAsset& asset : items) {
                const auto path = paths.constFind(asset.id());
                // An item moved again meanwhile keeps what it has.
                if (path != paths.constEnd() && asset.path() == *path)
                    asset.setIdentity(identities.value(asset.id()));
            }
            library.assets.set(std::move(items));
            const QSet<QUuid> ids(paths.keyBegin(), paths.keyEnd());
            library.stampingIDs -= ids;
            LibraryRelocation::adoptStamps(library, ids);
            library.checkMissingFiles(ids, NetworkCheckRule::Mode::focus);
        });
    });
}

void Relocation::followMovedRoots(const QList<AccessRoot>& roots)
{
    if (roots.isEmpty())
        return;
    QPointer<Relocation> self(this);
    m_seams.background([self, roots] {
        QList<QPair<QString, AccessRoot>> moved;
        DriveStatus& drives = DriveStatus::shared();
        for (const AccessRoot& root : roots) {
            const std::optional<QString> drive = FileStateCheck::volumesRoot(root.path);
            if (!drive || drives.isKnownUnreachable(root.path) || !drives.answerNow(*drive, false))
                continue;
            const std::optional<Bookmark::Resolved> resolved = Bookmark::resolve(root.bookmark);
            if (!resolved || !resolved->stale)
                continue;
            QByteArray mark = Bookmark::make(resolved->path);
            if (mark.isEmpty())
                mark = root.bookmark;
            moved.append({ root.path, AccessRoot { mark, PathText::canonical(resolved->path) } });
        }
        if (moved.isEmpty())
            return;
        MainDelivery::post([self, moved] {
            if (!self)
                return;
            ImageLibrary& library = self->m_library;
            QList<AccessRoot> current = library.accessRoots();
            QHash<QUuid, QString> relinked;
            for (const auto& [old, root] : moved) {
                for (AccessRoot& r : current)
                    if (r.path == old) {
                        r = root;
                        break;
                    }
                if (root.path == old)
                    continue;
                const QString prefix = old + QLatin1Char('/');
                for (const ImageAsset& asset : library.assets.get()) {
                    const QString& path = asset.path();
                    if (path == old || path.startsWith(prefix))
                        relinked.insert(asset.id(), root.path + path.sliced(old.size()));
                }
            }
            library.setAccessRoots(current);
            library.rootsRevision.set(library.rootsRevision.get() + 1);
            if (!relinked.isEmpty())
                LibraryRelocation::applyRelocations(
                    library, relinked, QStringLiteral("followMovedRoots"), false);
        });
    });
}

} // namespace vt
