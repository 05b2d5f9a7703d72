#include "fileops/DragOutWork.h"

#include "fileops/DriveLatency.h"
#include "fileops/DropWords.h"
#include "fileops/TrashAction.h"
#include "filestate/VolumeNames.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRelocation.h"
#include "library/LibraryRoots.h"
#include "library/MovedFileFacts.h"
#include "platform/Bookmark.h"
#include "platform/FreedesktopTrash.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/WorkPool.h"

#include <QFile>
#include <QTimeZone>

#include <sys/stat.h>

namespace vt {

namespace {

using Outcome = DragOutResolver::Outcome;
using SessionPtr = DragOutSessions::SessionPtr;

struct FileFacts {
    std::optional<qint64> size;
    std::optional<QDateTime> modified;
};

FileFacts readFacts(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return { qint64(st.st_size),
        QDateTime::fromMSecsSinceEpoch(
            qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC) };
}

std::optional<QByteArray> markOf(const QString& path)
{
    QByteArray mark = Bookmark::make(path);
    if (mark.isEmpty())
        return std::nullopt;
    return mark;
}

// Where the bookmark finds the file now on its own drive, when that is
// elsewhere than the catalog has it and it is the same file.
struct SameDiskEntry {
    QByteArray mark;
    QString url;
    std::optional<FileIdentity> identity;
    std::optional<FileStamp> stamp;
};

std::optional<QString> sameDisk(const SameDiskEntry& entry, const DragOutResolver::Disk& disk)
{
    if (disk.knownUnreachable(entry.url))
        return std::nullopt;
    const std::optional<Bookmark::Resolved> resolved = Bookmark::resolve(entry.mark);
    if (!resolved || PathText::canonical(resolved->path) == PathText::canonical(entry.url)
        || !disk.exists(resolved->path))
        return std::nullopt;
    // A drop on the desktop's Trash moves the file into it: not a new place
    // for the item (what is in a Trash with its ".trashinfo" was found as
    // trashed before; else the file checks find it in the Trash).
    for (const QString& trash : FreedesktopTrash::filesFolders({ resolved->path }))
        if (PathText::canonical(resolved->path).startsWith(PathText::canonical(trash) + QLatin1Char('/')))
            return std::nullopt;
    if (entry.identity) {
        // Not a new file given the freed number of the item's.
        const std::optional<FileIdentity> found = FileIdentity::of(resolved->path);
        const std::optional<FileStamp> seen = entry.stamp ? FileStamp::of(resolved->path) : std::nullopt;
        if (found && !entry.identity->isSameFile(*found, seen && *seen == *entry.stamp))
            return std::nullopt;
    }
    return resolved->path;
}

// Where the items' files lie in the Trashes of their drives, found by their
// identities there; the Trashes are read once, when the first is asked for.
class TrashedFiles {
public:
    explicit TrashedFiles(const QHash<QUuid, SameDiskEntry>& entries)
        : m_entries(entries)
    {
    }

    std::optional<QString> of(const QUuid& id)
    {
        const auto entry = m_entries.constFind(id);
        if (entry == m_entries.constEnd() || !entry->identity)
            return std::nullopt;
        if (!m_found) {
            QStringList paths;
            QSet<quint64> inodes;
            for (const SameDiskEntry& each : m_entries) {
                if (!each.identity)
                    continue;
                paths << each.url;
                inodes.insert(each.identity->fileID);
            }
            m_found = FreedesktopTrash::trashedWithInodes(paths, inodes);
        }
        for (const QString& path : m_found->values(entry->identity->fileID)) {
            const std::optional<FileIdentity> there = FileIdentity::of(path);
            const std::optional<FileStamp> seen = entry->stamp ? FileStamp::of(path) : std::nullopt;
            if (there && entry->identity->isSameFile(*there, seen && *seen == *entry->stamp))
                return path;
        }
        return std::nullopt;
    }

private:
    const QHash<QUuid, SameDiskEntry>& m_entries;
    std::optional<QMultiHash<quint64, QString>> m_found;
};

} // namespace

DragOutWork::MovedFacts DragOutWork::factsOf(
    const QUuid& id, const QString& original, const QString& destination)
{
    MovedFacts facts;
    facts.record = MovedFileFacts::record(id, original, destination);
    facts.stamp = FileStamp::of(destination);
    facts.mark = markOf(destination);
    return facts;
}

DragOutWork::DragOutWork(ImageLibrary& library)
    : DragOutWork(library, Seams {})
{
}

DragOutWork::DragOutWork(ImageLibrary& library, Seams seams)
    : m_library(library)
    , m_seams(std::move(seams))
{
    if (!m_seams.relocate)
        m_seams.relocate = [](ImageLibrary& lib, const QHash<QUuid, QString>& moves,
                               const QHash<QUuid, LibraryRelocation::KnownFacts>& known) {
            LibraryRelocation::applyRelocations(lib, moves, QStringLiteral("dragOut"), true, known);
        };
    if (!m_seams.now)
        m_seams.now = [this] { return m_library.clock.now(); };
    if (!m_seams.background)
        m_seams.background
            = [](std::function<void()> work) { WorkPool::start(std::move(work)); };
    m_library.setDragOuts(this);
}

DragOutWork::~DragOutWork()
{
    m_library.setDragOuts(nullptr);
    // The followers stop with their sessions; nothing more is applied.
    for (int number : m_settling)
        if (const SessionPtr session = m_sessions.session(number))
            session->follow->stop();
}

int DragOutWork::beginDragOut(const QList<QUuid>& ids)
{
    const QSet<QUuid> wanted(ids.cbegin(), ids.cend());
    QList<DragOutFollow::Target> targets;
    for (const ImageAsset& asset : m_library.assets.get())
        if (wanted.contains(asset.id()))
            targets.append({ asset.id(), asset.path(), std::nullopt, std::nullopt });
    const SessionPtr session = m_sessions.begin(targets, m_seams.roots);
    QPointer<DragOutWork> self(this);
    m_seams.background([self, targets, session] {
        QHash<QUuid, QByteArray> bookmarks;
        for (const DragOutFollow::Target& target : targets) {
            if (const std::optional<QByteArray> mark = markOf(target.path))
                bookmarks.insert(target.id, *mark);
            const FileFacts facts = readFacts(target.path);
            session->follow->setFacts(target.id, facts.size, facts.modified);
        }
        MainDelivery::post([self, session, bookmarks] {
            session->bookmarks = bookmarks;
            if (self)
                self->settle(session);
        });
    });
    return session->number;
}

void DragOutWork::endDragOut(int number, int operation)
{
    if (const SessionPtr session = m_sessions.end(number, operation, m_seams.now()))
        settle(session);
}

void DragOutWork::settle(const SessionPtr& session)
{
    if (!session || !session->resolver)
        return;
    if (!session->bookmarks)
        return;
    if (m_settling.contains(session->number))
        return;
    m_settling.insert(session->number);
    auto loop = std::make_shared<Loop>();
    loop->session = session;
    loop->bookmarks = session->bookmarks.value_or(QHash<QUuid, QByteArray>());
    QSet<QString> drives;
    for (const QString& path : std::as_const(session->originals))
        drives.insert(VolumeNames::shared().nameInText(path));
    loop->sourceDrives = QStringList(drives.cbegin(), drives.cend());
    std::sort(loop->sourceDrives.begin(), loop->sourceDrives.end());
    pass(loop);
}

void DragOutWork::again(std::shared_ptr<Loop> loop)
{
    Q_EMIT passed(loop->session->number);
    QPointer<DragOutWork> self(this);
    MainDelivery::after(std::chrono::milliseconds(kPassMilliseconds), this, [self, loop] {
        if (self)
            self->pass(loop);
    });
}

void DragOutWork::pass(std::shared_ptr<Loop> loop)
{
    const SessionPtr& session = loop->session;
    if (m_library.isClosed) {
        session->follow->stop();
        return;
    }
    if (m_sessions.isSettled(session)) {
        endLoop(loop);
        return;
    }
    // Items gone from the catalog or given another path meanwhile leave without an outcome.
    if (session->resolver) {
        QHash<QUuid, QString> paths;
        for (const ImageAsset& asset : m_library.assets.get())
            if (!paths.contains(asset.id()))
                paths.insert(asset.id(), asset.path());
        QSet<QUuid> pruned;
        for (const QUuid& id : std::as_const(session->resolver->pending)) {
            const auto path = paths.constFind(id);
            const auto original = session->originals.constFind(id);
            if (path == paths.constEnd() || original == session->originals.constEnd()
                || PathText::canonical(*path) != PathText::canonical(*original))
                pruned.insert(id);
        }
        session->shielded -= pruned;
        session->resolver->pending -= pruned;
    }
    if (!session->resolver) {
        again(loop);
        return;
    }

    QHash<QUuid, SameDiskEntry> entries;
    {
        QHash<QUuid, const ImageAsset*> items;
        for (const ImageAsset& asset : m_library.assets.get())
            if (!items.contains(asset.id()))
                items.insert(asset.id(), &asset);
        for (const QUuid& id : std::as_const(session->resolver->pending)) {
            const auto mark = loop->bookmarks.constFind(id);
            const auto item = items.constFind(id);
            if (mark != loop->bookmarks.constEnd() && item != items.constEnd())
                entries.insert(id, { *mark, (*item)->path(), (*item)->identity(), (*item)->fileStamp() });
        }
    }
    QPointer<DragOutWork> self(this);
    m_seams.background([self, loop, resolver = *session->resolver, follow = session->follow, entries,
                           disk = m_seams.disk, now = m_seams.now()]() mutable {
        TrashedFiles trashed(entries);
        const QHash<QUuid, Outcome> out = resolver.step(
            now, *follow,
            [&](const QUuid& id) -> std::optional<QString> {
                const auto entry = entries.constFind(id);
                if (entry == entries.constEnd())
                    return std::nullopt;
                return sameDisk(*entry, disk);
            },
            disk, [&](const QUuid& id) { return trashed.of(id); });
        QHash<QUuid, MovedFacts> facts;
        for (auto it = out.cbegin(); it != out.cend(); ++it) {
            if (it->kind != Outcome::Kind::moved)
                continue;
            const auto original = resolver.originals.constFind(it.key());
            if (original != resolver.originals.constEnd())
                facts.insert(it.key(), factsOf(it.key(), *original, it->url));
        }
        MainDelivery::post([self, loop, resolver, out, facts] {
            if (!self)
                return;
            if (self->m_library.isClosed) {
                loop->session->follow->stop();
                return;
            }
            const QHash<QUuid, Outcome> adopted = self->m_sessions.adopt(loop->session, resolver, out, true);
            self->applyInBatches(loop, adopted, facts, [self, loop] {
                if (self)
                    self->again(loop);
            });
        });
    });
}

void DragOutWork::applyInBatches(std::shared_ptr<Loop> loop, const QHash<QUuid, Outcome>& outcomes,
    const QHash<QUuid, MovedFacts>& facts, std::function<void()> then)
{
    auto batches = std::make_shared<Batches>();
    batches->loop = std::move(loop);
    batches->outcomes = outcomes;
    batches->facts = facts;
    batches->ids = outcomes.keys();
    batches->then = std::move(then);
    applyBatch(batches, 0);
}

void DragOutWork::applyBatch(const std::shared_ptr<Batches>& batches, qsizetype from)
{
    if (from >= batches->ids.size()) {
        batches->then();
        return;
    }
    QHash<QUuid, Outcome> batch;
    for (qsizetype i = from; i < std::min<qsizetype>(batches->ids.size(), from + kBatch); ++i)
        batch.insert(batches->ids.at(i), batches->outcomes.value(batches->ids.at(i)));
    const Applied applied = apply(batch, batches->loop->session, batches->facts);
    for (auto it = batch.cbegin(); it != batch.cend(); ++it)
        batches->loop->session->shielded.remove(it.key());
    batches->loop->otherDisk += applied.otherDisk;
    const qsizetype following = from + kBatch;
    if (following >= batches->ids.size()) {
        batches->then();
        return;
    }
    // A breath between batches, so the window stays responsive.
    QPointer<DragOutWork> self(this);
    MainDelivery::after(std::chrono::milliseconds(1), this, [self, batches, following] {
        if (self)
            self->applyBatch(batches, following);
    });
}

void DragOutWork::endLoop(const std::shared_ptr<Loop>& loop)
{
    const SessionPtr& session = loop->session;
    m_sessions.finish(session);
    m_settling.remove(session->number);
    m_dragUndo.remove(session->number);
    m_dragTrash.remove(session->number);
    if (!loop->otherDisk.isEmpty()) {
        QStringList names = loop->otherDisk;
        std::sort(names.begin(), names.end());
        const QString text = DragOutFollow::movedAlertText(names, int(names.size()), loop->sourceDrives);
        m_library.flashStatus(text, std::nullopt);
        m_library.movedToDriveAlert.set(text);
    }
    Q_EMIT settled(session->number);
}

DragOutWork::Applied DragOutWork::apply(
    const QHash<QUuid, Outcome>& outcomes, const SessionPtr& session, const QHash<QUuid, MovedFacts>& facts)
{
    Applied applied;
    QHash<QUuid, const ImageAsset*> items;
    const ImageLibrary::Items& assets = m_library.assets.get();
    for (const ImageAsset& asset : assets)
        if (!items.contains(asset.id()))
            items.insert(asset.id(), &asset);

    QHash<QUuid, QString> moves;
    QList<QUuid> moveOrder;
    QList<QUuid> lost;
    QHash<QUuid, QString> trashed;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it) {
        const QUuid& id = it.key();
        if (it->kind == Outcome::Kind::lost) {
            lost << id;
            continue;
        }
        if (it->kind == Outcome::Kind::trashed) {
            trashed.insert(id, it->url);
            continue;
        }
        if (it->kind != Outcome::Kind::moved)
            continue;
        const QString& to = it->url;
        moves.insert(id, to);
        moveOrder << id;
        const ImageAsset* item = items.value(id);
        std::optional<QString> oldDrive;
        if (item && item->identity())
            oldDrive = item->identity()->volumeID;
        std::optional<QString> newDrive;
        if (const auto known = facts.constFind(id); known != facts.constEnd()) {
            if (known->record.identity)
                newDrive = known->record.identity->volumeID;
        } else if (const std::optional<FileIdentity> read = FileIdentity::of(to)) {
            newDrive = read->volumeID;
        }
        bool otherDrive = it->otherDisk;
        if (oldDrive && newDrive) {
            otherDrive = *oldDrive != *newDrive;
        } else {
            QString oldPath = session->originals.value(id);
            if (oldPath.isEmpty() && item)
                oldPath = item->path();
            if (!oldPath.isEmpty())
                otherDrive = DriveLatency::root(oldPath) != DriveLatency::root(to);
        }
        if (otherDrive)
            applied.otherDisk << PathText::lastComponent(to);
    }

    if (!moves.isEmpty()) {
        // Files now outside the catalog's folders become roots of their own.
        for (const QUuid& id : std::as_const(moveOrder)) {
            const QString& to = moves.value(id);
            if (LibraryRoots::isCovered(m_library, to))
                continue;
            const auto known = facts.constFind(id);
            if (known != facts.constEnd() && !known->mark)
                continue;
            const qsizetype before = m_library.accessRoots().size();
            LibraryRoots::registerLooseFile(m_library, to);
            if (m_library.accessRoots().size() > before)
                m_library.rootsRevision.set(m_library.rootsRevision.get() + 1);
        }
        QHash<QUuid, LibraryRelocation::KnownFacts> known;
        for (auto it = facts.cbegin(); it != facts.cend(); ++it)
            known.insert(it.key(), { it->record.identity, it->stamp });
        for (const QUuid& id : std::as_const(moveOrder)) {
            if (const auto found = facts.constFind(id); found != facts.constEnd()) {
                applied.moved << found->record;
            } else if (session->originals.contains(id)) {
                applied.moved << factsOf(id, session->originals.value(id), moves.value(id)).record;
            }
        }
        m_seams.relocate(m_library, moves, known);
        QList<MovedFile>& all = m_dragUndo[session->number];
        all += applied.moved;
        m_library.setUndo(UndoableAction { UndoableAction::DragOutMove { all } });
        m_library.flashStatus(DropWords::filesMoved(all.size()), std::nullopt);
    }

    // Dropped on the desktop's Trash: a Move to Trash, one for the whole drop.
    if (!trashed.isEmpty())
        TrashAction::takeOutTrashed(trashed, m_dragTrash[session->number], m_library);

    if (!lost.isEmpty()) {
        QStringList names;
        for (const QUuid& id : std::as_const(lost))
            if (session->originals.contains(id))
                names << PathText::lastComponent(session->originals.value(id));
        m_library.pendingDragOutMoveIDs += QSet<QUuid>(lost.cbegin(), lost.cend());
        m_library.pendingDragOutMoveDeadline = m_seams.now().addSecs(30);
        // Their check looks at them: the drag no longer holds them.
        for (const QUuid& id : std::as_const(lost))
            session->shielded.remove(id);
        m_library.checkMissingFiles(QSet<QUuid>(lost.cbegin(), lost.cend()), NetworkCheckRule::Mode::always);
        m_library.flashStatus(DropWords::lost(names), std::nullopt);
    }
    if (m_sessions.isSettled(session)) {
        m_dragUndo.remove(session->number);
        m_dragTrash.remove(session->number);
    }
    return applied;
}

} // namespace vt
