#include "filecheck/FileCheckRun.h"

#include "filestate/GvfsShares.h"

#include "filecheck/FileCheckWords.h"
#include "filecheck/OutsideNotice.h"
#include "fileops/DragOutFollow.h"
#include "fileops/TrashReturns.h"
#include "filestate/DriveStatus.h"
#include "filestate/FileNumberIndex.h"
#include "filestate/FileStateCheck.h"
#include "filestate/FolderWatcher.h"
#include "filestate/OwnWrites.h"
#include "filestate/ShareDropRule.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFileState.h"
#include "library/LibraryLocate.h"
#include "library/SortField.h"
#include "metadata/MediaFormats.h"
#include "platform/MainDelivery.h"
#include "platform/NotificationCenter.h"
#include "platform/PathText.h"
#include "platform/ReleaseElsewhere.h"
#include "platform/VolumeID.h"
#include "platform/WorkPool.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace vt {

namespace {

using Mode = NetworkCheckRule::Mode;

PhotoFingerprint storedPrint(const ImageAsset& item)
{
    PhotoFingerprint print;
    if (const ExtendedMetadata* ext = item.extendedMetadata()) {
        print.captureClock = ext->captureClock();
        print.subseconds = ext->captureSubseconds();
        print.make = ext->make();
        print.model = ext->model();
    }
    if (item.metadata()) {
        print.width = item.metadata()->pixelWidth;
        print.height = item.metadata()->pixelHeight;
    }
    return print;
}

// Whether the picture at the path is still the item's photo: the verdict
// remembered for this file when there is one, else the fingerprints, the
// answer remembered in `found`. A file written over in place (its stamp
// given) is another picture only when one of its facts proves it.
bool stillItsPhoto(const ImageAsset& item, const QString& path, const FileIdentity& there,
    const std::optional<FileStamp>& stamp, const FileCheckRun::Snapshot& snapshot,
    const FileCheckRun::Disk& disk, FileCheckRun::Found& found)
{
    const auto cached = snapshot.verdicts.constFind(item.id());
    if (cached != snapshot.verdicts.constEnd() && cached->isFor(there, stamp))
        return cached->samePhoto;
    const std::optional<PhotoFingerprint> now = disk.fingerprint(path);
    const PhotoFingerprint stored = storedPrint(item);
    const bool same = stamp ? !(now && PhotoFingerprint::otherPicture(stored, *now))
                            : now && PhotoFingerprint::samePhoto(stored, *now);
    found.verdicts.insert(item.id(), SameFileVerdict::of(there, same, stamp));
    return same;
}

struct Leftovers {
    FileCheckRun::Snapshot snapshot;
    FileCheckRun::Found found;
    FileStateMerge::Result result;
};

// The union of two sets, the smaller walked into the larger.
QSet<QUuid> united(QSet<QUuid> a, const QSet<QUuid>& b)
{
    if (a.size() >= b.size())
        return a.unite(b);
    QSet<QUuid> larger = b;
    return larger.unite(a);
}

bool isDue(const QString& root, const QHash<QString, QDateTime>& last, const QDateTime& now)
{
    const auto at = last.constFind(root);
    if (at == last.constEnd())
        return true;
    return at->secsTo(now) >= NetworkCheckRule::kRecheckSeconds || now < *at;
}

} // namespace

FileCheckRun::Disk FileCheckRun::Disk::system()
{
    Disk disk;
    disk.classify
        = [](const QString& path, const std::optional<FileIdentity>& identity, const VolumeTable& volumes,
              bool following, const std::optional<FileStamp>& stamp, CheckedFolders& folders) {
              return FileStateCheck::classify(path, identity, volumes, following,
                  ImageLibrary::supportedExtensions(), stamp, FileStateCheck::Disk::system(), &folders);
          };
    disk.volumes = [](const QSet<QString>& itemRoots) { return VolumeTable::current(itemRoots); };
    disk.mounts = [] { return MountTable::current(); };
    disk.answersNow = [](const QString& root) { return DriveStatus::shared().answerNow(root, true); };
    disk.exists = [](const QString& path) {
        struct stat info { };
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    };
    disk.pause = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
    disk.stamp = [](const QString& path) { return FileStamp::of(path); };
    disk.ownWrite
        = [](const QString& path, const FileStamp& stamp) { return OwnWrites::shared().isOwn(path, stamp); };
    disk.fingerprint = [](const QString& path) { return PhotoFingerprint::read(path); };
    disk.sameFile = [](const QString& path, qint64 size, double modified) {
        return DragOutFollow::sameFile(path, size, modified);
    };
    disk.identity = [](const QString& path) { return FileIdentity::of(path); };
    disk.watchFolders = [](const QStringList& itemPaths, const QStringList& roots) {
        return FolderWatcher::watchFolders(itemPaths, roots);
    };
    disk.whenWalked
        = [](std::function<void()> done) { FileNumberIndex::shared().whenWalked(std::move(done)); };
    disk.holdWalks = [] { return FileNumberIndex::shared().holdWalks(); };
    return disk;
}

FileCheckRun::FileCheckRun(ImageLibrary& library)
    : FileCheckRun(library, Seams {})
{
}

FileCheckRun::FileCheckRun(ImageLibrary& library, Seams seams)
    : m_library(library)
    , m_seams(std::move(seams))
{
    if (!m_seams.now)
        m_seams.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_seams.background)
        m_seams.background = [](std::function<void()> job) { WorkPool::start(std::move(job)); };
    m_library.setFileChecks(this);
}

FileCheckRun::~FileCheckRun()
{
    // A run under way finds its generation gone and applies nothing, and its
    // look stops.
    ++m_generation;
    *m_ended = true;
    m_library.setFileChecks(nullptr);
}

std::optional<QString> FileCheckRun::shareRoot(const QString& path, const MountTable& mounts)
{
    const std::optional<MountTable::Entry> mount = mounts.mountFor(path);
    if (!mount || !MountTable::isNetworkFileSystem(mount->fsType))
        return std::nullopt;
    // Each share on the gvfs mount is one of its own.
    if (GvfsShares::isSharesType(mount->fsType))
        if (std::optional<QString> share
            = GvfsShares::shareFolder(PathText::canonical(path), PathText::canonical(mount->mountPoint)))
            return share;
    return mount->mountPoint;
}

QString FileCheckRun::shareName(const QString& root)
{
    const QString name = root.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    return name.isEmpty() ? FileStateCheck::thisMacDiskName() : GvfsShares::driveName(root);
}

void FileCheckRun::adoptStamps(const QSet<QUuid>& ids)
{
    if (stampAdoption)
        stampAdoption(ids);
}

void FileCheckRun::checkMissingFiles(const std::optional<QSet<QUuid>>& only, NetworkCheckRule::Mode network)
{
    // Scoped checks are asked for after the application's own file work:
    // they look at every drive.
    const Mode mode = only ? Mode::always : network;
    if (!m_running) {
        start(only, mode);
        return;
    }
    if (only) {
        m_pendingIDs.unite(*only);
        return;
    }
    if (m_openingRunning && mode != Mode::always)
        return;
    m_pendingFull = true;
    m_pendingMode = m_pendingMode ? NetworkCheckRule::stronger(*m_pendingMode, mode) : mode;
}

void FileCheckRun::checkAtOpening()
{
    // With a run already under way the look is its always follow-up, which
    // later full requests fold into anyway.
    const bool idle = !m_running;
    checkMissingFiles(std::nullopt, Mode::always);
    m_openingRunning = idle && m_running;
}

void FileCheckRun::checkRenamedFiles(
    const std::optional<QSet<QUuid>>& only, const QHash<QUuid, QString>& renamedTo)
{
    // The next run to start takes them, this request's own or a follow-up.
    m_pendingRenames.insert(renamedTo);
    checkMissingFiles(only, Mode::always);
}

void FileCheckRun::start(const std::optional<QSet<QUuid>>& only, NetworkCheckRule::Mode mode)
{
    m_running = true;
    ++m_runsStarted;
    const quint64 generation = ++m_generation;
    Snapshot snapshot;
    snapshot.items = m_library.assets.get();
    snapshot.only = only;
    snapshot.lastNetworkCheck = m_lastNetworkCheck;
    snapshot.now = m_seams.now();
    snapshot.mode = mode;
    snapshot.notFollowed = m_library.pendingDragOutMoveIDs;
    m_ownWork = m_library.ownFileOperations.watch();
    snapshot.shield = m_library.checkShield();
    snapshot.writing = m_library.stampingIDs + m_library.writingIDs;
    snapshot.verdicts = m_library.sameFileVerdicts;
    snapshot.trails = m_library.crossDiskTrails;
    for (const AccessRoot& root : m_library.accessRoots())
        snapshot.roots << root.path;
    snapshot.renamedTo = std::exchange(m_pendingRenames, {});
    for (const TrashedItem& item : TrashReturns::waiting(m_library))
        if (!only || only->contains(item.asset.id()))
            snapshot.trashed.append(item.asset);
    snapshot.ended = m_ended;
    QPointer<FileCheckRun> self(this);
    m_seams.background([self, snapshot = std::move(snapshot), disk = m_seams.disk, generation]() mutable {
        Found found = look(snapshot, disk);
        MainDelivery::post([self, snapshot, found = std::move(found), generation]() mutable {
            if (self && self->m_generation == generation)
                self->merge(snapshot, std::move(found), generation);
        });
    });
}

FileCheckRun::Found FileCheckRun::look(Snapshot& snapshot, const Disk& disk)
{
    Found found;
    std::shared_ptr<void> walksHeld = disk.holdWalks ? disk.holdWalks() : nullptr;
    const MountTable mounts = disk.mounts ? disk.mounts() : MountTable();
    std::optional<VolumeTable> volumes;
    CheckedFolders folders;
    QHash<QString, std::optional<QString>> shareOfFolder;
    QHash<QString, bool> due;
    // Each item is let go of once looked at. The look takes seconds at a
    // million files, and the list held through it kept alive beside its new
    // value every item the library replaced meanwhile: the catch-up after an
    // opening replaces half of them.
    std::vector<ImageAsset> items(snapshot.items.cbegin(), snapshot.items.cend());
    snapshot.items = {};
    QStringList itemPaths;
    if (!snapshot.only) {
        itemPaths.reserve(qsizetype(items.size()));
        found.checked.reserve(qsizetype(items.size()));
    }

    // The shares the items looked at lie on: only they are asked whether they
    // answer, as a hung mount the catalog has nothing on must not be touched.
    QSet<QString> itemRoots;
    for (const ImageAsset& item : items) {
        if ((snapshot.only && !snapshot.only->contains(item.id())) || snapshot.shield.contains(item.id()))
            continue;
        const QString folder = PathText::folderOf(item.path());
        auto share = shareOfFolder.constFind(folder);
        if (share == shareOfFolder.constEnd())
            share = shareOfFolder.insert(folder, shareRoot(item.path(), mounts));
        if (*share)
            itemRoots.insert(PathText::canonical(**share));
    }

    for (ImageAsset& held : items) {
        if (snapshot.ended && snapshot.ended->load(std::memory_order_relaxed))
            break;
        const ImageAsset item = std::move(held);
        const QString& path = item.path();
        if (!snapshot.only)
            itemPaths << path;
        const QUuid& id = item.id();
        if ((snapshot.only && !snapshot.only->contains(id)) || snapshot.shield.contains(id))
            continue;
        const QString folder = PathText::folderOf(path);
        auto share = shareOfFolder.constFind(folder);
        if (share == shareOfFolder.constEnd())
            share = shareOfFolder.insert(folder, shareRoot(path, mounts));
        if (!*share) {
            if (snapshot.mode == Mode::dueOnly)
                continue;
        } else {
            const QString& root = **share;
            auto isDueNow = due.constFind(root);
            if (isDueNow == due.constEnd())
                isDueNow = due.insert(root, isDue(root, snapshot.lastNetworkCheck, snapshot.now));
            if (snapshot.mode != Mode::always && !*isDueNow) {
                found.skippedNet.insert(root);
                continue;
            }
            found.checkedNet.insert(root);
        }
        found.checked.insert(id, path);
        if (!volumes)
            volumes = disk.volumes ? disk.volumes(itemRoots) : VolumeTable();
        const bool writing = snapshot.writing.contains(id);
        const bool following = !item.relocationDeclined() && !snapshot.notFollowed.contains(id);
        // A rename the watcher saw is followed once the file there is the
        // item's own, not a new file given its freed number; a search by
        // number could come too late.
        const auto seen = snapshot.renamedTo.constFind(id);
        bool renamed = false;
        if (seen != snapshot.renamedTo.constEnd() && following && item.identity() && disk.identity) {
            if (const std::optional<FileIdentity> there = disk.identity(*seen)) {
                const std::optional<FileStamp> stamp = item.fileStamp() ? disk.stamp(*seen) : std::nullopt;
                renamed = item.identity()->isSameFile(*there, stamp && *stamp == *item.fileStamp());
            }
        }
        FileState state = renamed ? FileState::moved(*seen)
                                  : disk.classify(path, item.identity(), *volumes, following,
                                      writing ? std::nullopt : item.fileStamp(), folders);
        if (state.kind == FileState::Kind::searching) {
            // No verdict yet: the item keeps the one it had.
            found.checked.remove(id);
            found.searching.insert(id);
            continue;
        }

        // A photo saved anew by another program keeps its capture facts. It
        // is the item's file from now on: a rename is followed by the new
        // file's number, not the one that was freed.
        if (state.kind == FileState::Kind::replaced && !writing && item.mediaKind() == MediaKind::image) {
            if (const std::optional<FileIdentity> there = disk.identity(path);
                there && stillItsPhoto(item, path, *there, std::nullopt, snapshot, disk, found)) {
                state = FileState::changed();
                found.identities.insert(id, *there);
            }
        }
        if (state.kind == FileState::Kind::changed && writing)
            state = FileState::present();
        if (state.kind == FileState::Kind::changed) {
            if (const std::optional<FileStamp> stamp = disk.stamp(path);
                stamp && disk.ownWrite(path, *stamp)) {
                found.stamps.insert(id, *stamp);
                found.own.insert(id);
                state = FileState::present();
            }
        }
        // Another picture copied over the file keeps its number: it is no
        // photo saved again.
        if (state.kind == FileState::Kind::changed && item.mediaKind() == MediaKind::image
            && !found.identities.contains(id) && disk.identity && disk.stamp && disk.fingerprint) {
            const std::optional<FileIdentity> there = disk.identity(path);
            const std::optional<FileStamp> stamp = disk.stamp(path);
            if (there && stamp && !stillItsPhoto(item, path, *there, stamp, snapshot, disk, found))
                state = FileState::replaced();
        }
        // An identity recorded where no UUID could be read takes the drive's
        // UUID once the file there is found to be its own.
        if ((state.kind == FileState::Kind::present || state.kind == FileState::Kind::changed)
            && item.identity() && VolumeID::isDeviceText(item.identity()->volumeID) && disk.identity
            && !found.identities.contains(id)) {
            if (const std::optional<FileIdentity> there = disk.identity(path);
                there && there->volumeID != item.identity()->volumeID) {
                FileIdentity recorded = *item.identity();
                recorded.volumeID = there->volumeID;
                const std::optional<FileStamp> stamp = item.fileStamp() ? disk.stamp(path) : std::nullopt;
                if (recorded.isSameFile(*there, stamp && *stamp == *item.fileStamp()))
                    found.identities.insert(id, *there);
            }
        }
        if (state.kind == FileState::Kind::present && !item.fileStamp() && !writing) {
            if (const std::optional<FileStamp> stamp = disk.stamp(path))
                found.stamps.insert(id, *stamp);
        }
        // Moved to another drive, gone from there, and back where it was.
        if (state.kind == FileState::Kind::missing) {
            const auto trail = snapshot.trails.constFind(id);
            if (trail != snapshot.trails.constEnd() && trail->from != path
                && disk.sameFile(trail->from, trail->size, trail->modified)) {
                found.back.insert(id, trail->from);
                found.backKnown.insert(id, { disk.identity(trail->from), disk.stamp(trail->from) });
                continue;
            }
        }
        if (state.kind != FileState::Kind::present)
            found.states.insert(id, state);
    }
    walksHeld.reset();

    // Many files gone at once from a share is often the share dropping out.
    QHash<QString, QHash<QUuid, QString>> missingOnShare;
    for (auto it = found.states.cbegin(); it != found.states.cend(); ++it) {
        if (it->kind != FileState::Kind::missing)
            continue;
        const QString& path = found.checked.value(it.key());
        const std::optional<QString>& share = shareOfFolder.value(PathText::folderOf(path));
        if (share && *share != QLatin1String("/"))
            missingOnShare[*share].insert(it.key(), path);
    }
    for (auto group = missingOnShare.cbegin(); group != missingOnShare.cend(); ++group) {
        const QString root = group.key();
        const ShareDropRule::Outcome outcome = ShareDropRule::confirm(
            *group, [&disk, &root] { return disk.answersNow(root); }, disk.exists, disk.pause);
        const QString name = shareName(root);
        for (const QUuid& id : outcome.offline)
            found.states.insert(id, FileState::offline(name));
        for (const QUuid& id : outcome.present)
            found.states.remove(id);
    }

    // Put back from the Trash by another program: its own file at its old path.
    for (const ImageAsset& item : snapshot.trashed) {
        if (snapshot.shield.contains(item.id()) || !item.identity() || !disk.identity)
            continue;
        if (snapshot.mode != Mode::always && shareRoot(item.path(), mounts))
            continue;
        const std::optional<FileIdentity> there = disk.identity(item.path());
        if (!there)
            continue;
        const std::optional<FileStamp> stamp = item.fileStamp() ? disk.stamp(item.path()) : std::nullopt;
        if (item.identity()->isSameFile(*there, stamp && *stamp == *item.fileStamp()))
            found.returned.insert(item.id());
    }

    if (!snapshot.only)
        found.folders = disk.watchFolders ? disk.watchFolders(itemPaths, snapshot.roots) : QStringList();
    return found;
}

void FileCheckRun::merge(const Snapshot& snapshot, Found found, quint64 generation)
{
    // A drag-out or an own file operation begun during the run owns its items'
    // files: what the run saw of them is dropped, not carried over, also for
    // items the operation has taken out of the catalog since.
    for (const QUuid& id : shieldNow()) {
        found.states.remove(id);
        found.checked.remove(id);
        found.stamps.remove(id);
        found.verdicts.remove(id);
        found.identities.remove(id);
    }
    const bool scoped = snapshot.only || snapshot.mode == Mode::dueOnly || !found.skippedNet.isEmpty()
        || !found.searching.isEmpty();
    QPointer<FileCheckRun> self(this);
    const Revisions revisions { m_library.missingIDs.revision(), m_library.changedIDs.revision(),
        m_library.fileNotes.revision() };
    m_seams.background(
        [self, snapshot, found = std::move(found), scoped, items = m_library.assets.get(), generation,
            missing = m_library.missingIDs.get(), changed = m_library.changedIDs.get(),
            notes = m_library.fileNotes.get(), checkedOnce = m_checkedOnce, revisions]() mutable {
            QList<FileStateMerge::NowItem> now;
            now.reserve(items.size());
            for (const ImageAsset& item : std::as_const(items))
                now.append({ item.id(), item.path(), item.relocationDeclined() });
            FileStateMerge::Result result = FileStateMerge::merge(
                found.states, found.checked, scoped, now, missing, changed, notes, checkedOnce);
            // What the main thread would otherwise walk, every item of a
            // large catalog, in the turn that applies the run.
            Outcome outcome;
            outcome.sameAs = revisions;
            outcome.sameMissing = missing == result.missing;
            outcome.sameChanged = changed == result.changed;
            outcome.sameNotes = notes == result.notes;
            outcome.checkedOnce = united(std::move(checkedOnce), result.checked);
            MainDelivery::post([self, snapshot, found = std::move(found), result = std::move(result),
                                   outcome = std::move(outcome), generation]() mutable {
                if (self && self->m_generation == generation)
                    self->apply(snapshot, found, result, outcome);
                // This call often holds the last copies of the run's lists
                // (the items as they were, every path checked): at a million
                // items freeing them took a turn.
                auto leftovers = std::make_shared<Leftovers>(
                    Leftovers { std::move(snapshot), std::move(found), std::move(result) });
                ReleaseElsewhere::run([leftovers] { *leftovers = {}; });
            });
        });
}

void FileCheckRun::apply(
    const Snapshot& snapshot, const Found& found, const FileStateMerge::Result& result, Outcome& outcome)
{
    ImageLibrary& library = m_library;

    // 1. Items whose path changed meanwhile are looked at again.
    if (!result.moved.isEmpty()) {
        if (snapshot.only)
            m_pendingIDs.unite(result.moved);
        else
            m_pendingFull = true;
    }

    // 2. The three values, each only when it changed; the unreachable paths once.
    const std::uint64_t revision = library.fileStateRevision();
    library.applyingCheck = true;
    // Compared off the main thread while the library's values stay those the
    // merge was given.
    const auto differs = [](const auto& value, const auto& merged, quint64 revisionThen, bool sameThen) {
        return value.revision() == revisionThen ? !sameThen : value.get() != merged;
    };
    if (differs(library.missingIDs, result.missing, outcome.sameAs.missing, outcome.sameMissing))
        library.missingIDs.set(result.missing);
    if (differs(library.changedIDs, result.changed, outcome.sameAs.changed, outcome.sameChanged))
        library.changedIDs.set(result.changed);
    if (differs(library.fileNotes, result.notes, outcome.sameAs.notes, outcome.sameNotes))
        library.fileNotes.set(result.notes);
    library.applyingCheck = false;
    LibraryFileState::setUnreachable(library, result.unreachable);

    // 3.
    if (library.sortField.get() == SortField::fileStatus && library.fileStateRevision() != revision)
        library.applySort(false);

    // 4. Files found again are offered relocations again later.
    if (!result.clearDeclined.isEmpty()) {
        ImageLibrary::Items items = library.assets.get();
        for (ImageAsset& item : items)
            if (result.clearDeclined.contains(item.id()))
                item.setRelocationDeclined(false);
        library.assets.set(std::move(items));
    }

    // 5. Past their deadline, dragged-out moves are no longer waited for.
    if (!library.pendingDragOutMoveIDs.isEmpty() && m_seams.now() > library.pendingDragOutMoveDeadline) {
        library.pendingDragOutMoveIDs.clear();
    } else if (!library.pendingDragOutMoveIDs.isEmpty()) {
        ImageLibrary::IDSet still;
        for (const QUuid& id : std::as_const(library.pendingDragOutMoveIDs))
            if (library.item(id))
                still.insert(id);
        library.pendingDragOutMoveIDs = still;
    }

    // 6. Files moved or renamed outside: the catalog follows them.
    if (!result.follows.isEmpty())
        LibraryFileState::followQuietly(library, result.follows);

    // 7.
    if (!found.back.isEmpty())
        followBack(found);

    // 8.
    m_checkedOnce = std::move(outcome.checkedOnce);

    // 9. Told with the files put back from the Trash outside, and with what
    // the files of the same changes still searched for by number turn out to be.
    FileStateMerge::Outside outside = result.outside;
    if (!found.returned.isEmpty())
        outside.add(takeBackReturned(found));
    holdOrTell(outside, found);

    // 10. Dragged-out files that went missing are looked for by identity.
    if (!result.missing.isEmpty())
        LibraryLocate::relocateMissing(library, result.missing);

    // 11.
    if (found.folders && foldersFound)
        foldersFound(*found.folders);

    // 12.
    for (auto it = found.verdicts.cbegin(); it != found.verdicts.cend(); ++it)
        library.sameFileVerdicts.insert(it.key(), *it);

    // 13. First stamps, the stamps of the application's own writes, and the
    // identities of files taken for the items' own, while the items are
    // still where they were looked at.
    if (!found.stamps.isEmpty() || !found.identities.isEmpty()) {
        ImageLibrary::Items items = library.assets.get();
        bool changed = false;
        for (ImageAsset& item : items) {
            const auto stamp = found.stamps.constFind(item.id());
            if (stamp != found.stamps.constEnd() && (!item.fileStamp() || found.own.contains(item.id()))) {
                item.setFileStamp(*stamp);
                changed = true;
            }
            const auto identity = found.identities.constFind(item.id());
            if (identity != found.identities.constEnd() && item.identity() != *identity
                && found.checked.value(item.id()) == item.path()) {
                item.setIdentity(*identity);
                changed = true;
            }
        }
        if (changed)
            library.assets.set(std::move(items));
    }

    // 14.
    if (!snapshot.only)
        for (const QString& root : found.checkedNet)
            m_lastNetworkCheck.insert(root, snapshot.now);

    // 15.
    if (sharesSkipped)
        sharesSkipped(found.skippedNet, m_lastNetworkCheck);

    // Items still searched for are checked again once their drive's walk has news.
    if (!found.searching.isEmpty() && m_seams.disk.whenWalked) {
        QPointer<FileCheckRun> self(this);
        m_seams.disk.whenWalked([self = std::move(self), ids = found.searching]() mutable {
            MainDelivery::post([self = std::move(self), ids] {
                if (self)
                    self->checkMissingFiles(ids, Mode::always);
            });
        });
    }

    // 16.
    m_running = false;
    m_openingRunning = false;
    m_ownWork.reset();
    startFollowUp();
}

void FileCheckRun::followBack(const Found& found)
{
    ImageLibrary& library = m_library;
    // A drag-out or an own file operation begun meanwhile, or a trail dropped
    // meanwhile, wins.
    const QSet<QUuid> shield = shieldNow();
    QHash<QUuid, QString> back;
    QHash<QUuid, LibraryRelocation::KnownFacts> known;
    for (auto it = found.back.cbegin(); it != found.back.cend(); ++it) {
        if (shield.contains(it.key()) || !library.crossDiskTrails.contains(it.key()))
            continue;
        back.insert(it.key(), *it);
        known.insert(it.key(), found.backKnown.value(it.key()));
    }
    if (back.isEmpty())
        return;
    // The relocation counts them as followed since the last save.
    LibraryRelocation::applyRelocations(library, back, QStringLiteral("movedBack"), true, known);
    library.flashStatus(
        FileCheckWords::movedBack(back.size(), MediaFormats::lastPathComponent(back.cbegin().value())),
        std::nullopt);
}

FileStateMerge::Outside FileCheckRun::takeBackReturned(const Found& found)
{
    // A put-back or another own operation begun meanwhile brings them back itself.
    const QList<TrashedItem> back = TrashReturns::takeBack(m_library, found.returned - shieldNow());
    FileStateMerge::Outside outside;
    if (back.isEmpty())
        return outside;
    outside.putBack = back.size();
    if (back.size() == 1)
        outside.oneName = MediaFormats::lastPathComponent(back.first().asset.path());
    // Looked at again as items of the catalog, as after the application's put-back.
    for (const TrashedItem& item : back)
        m_pendingIDs.insert(item.asset.id());
    return outside;
}

void FileCheckRun::holdOrTell(const FileStateMerge::Outside& outside, const Found& found)
{
    for (auto it = found.checked.cbegin(); it != found.checked.cend(); ++it)
        m_awaited.remove(it.key());
    if (!outside.isEmpty() || !m_held.isEmpty())
        m_awaited.unite(found.searching);
    m_held.add(outside);
    if (m_held.isEmpty())
        return;
    if (m_awaited.isEmpty()) {
        tellOutside(std::exchange(m_held, {}));
        return;
    }
    // A search that never ends holds nothing back for long.
    const quint64 hold = ++m_holds;
    QPointer<FileCheckRun> self(this);
    QTimer::singleShot(kLongestHoldMs, this, [self, hold] {
        if (!self || self->m_holds != hold || self->m_held.isEmpty())
            return;
        self->m_awaited.clear();
        self->tellOutside(std::exchange(self->m_held, {}));
    });
}

void FileCheckRun::tellOutside(const FileStateMerge::Outside& outside)
{
    ImageLibrary& library = m_library;
    const FileStateMerge::Outside totals = outside.withDriveTotals([&library](const QString& drive) {
        return qint64(LibraryFileState::itemIDs(library, QString(), drive).size());
    });
    const QString message = totals.message();
    // A drive that stays away is told once, not after every run.
    if (OutsideNotice::of(totals) != OutsideNotice::Presentation::nothing && message != m_lastDriveNews)
        library.flashStatus(message, std::nullopt);
    if (!totals.disconnected.isEmpty())
        m_lastDriveNews = message;
    else
        m_lastDriveNews.reset();
    FileStateMerge::Outside changes = outside;
    changes.disconnected.clear();
    changes.connected.clear();
    if (changes.isEmpty())
        return;
    QPointer<ImageLibrary> weak(&library);
    MainDelivery::post([weak, changes] {
        if (weak)
            NotificationCenter::shared().post(QString::fromLatin1(outsideChangesName),
                { { QStringLiteral("outside"), QVariant::fromValue(changes) } }, weak.data());
    });
}

QSet<QUuid> FileCheckRun::shieldNow() const
{
    QSet<QUuid> shield = m_library.checkShield();
    if (m_ownWork)
        shield.unite(m_ownWork->begun());
    return shield;
}

void FileCheckRun::startFollowUp()
{
    if (m_pendingFull) {
        m_pendingFull = false;
        m_pendingIDs.clear();
        const Mode mode = m_pendingMode.value_or(Mode::always);
        m_pendingMode.reset();
        start(std::nullopt, mode);
        return;
    }
    if (!m_pendingIDs.isEmpty())
        start(std::exchange(m_pendingIDs, {}), Mode::always);
}

} // namespace vt
