// Taking in files that changed under the catalog: reading changes another
// application saved, updating an item to the different file now at its path,
// and adopting files' change stamps as known.
#include "library/ImageLibrary.h"

#include "filestate/DriveStatus.h"
#include "metadata/MediaFormats.h"
#include "platform/MainDelivery.h"

#include <QLocale>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

namespace vt {

namespace {

constexpr qsizetype kLongestName = 40;
constexpr qsizetype kNameHead = 19;
constexpr qsizetype kNameTail = 20;

// Keeps the start and the end of a long name, and with the end its extension. 19 characters, the
// ellipsis and 20 characters make exactly 40, so a name of 41 comes back as 40.
QString shortened(const QString& name)
{
    if (name.size() <= kLongestName)
        return name;
    return name.left(kNameHead) + QChar(0x2026) + name.right(kNameTail);
}

} // namespace

// Chooses the files to examine without touching them. None, rather than an empty list, means there
// is nothing to do.
std::optional<QList<ImageLibrary::RebuildTarget>> ImageLibrary::beginAdoptingStamps(const IDSet& ids) const
{
    if (ids.isEmpty())
        return std::nullopt;
    QList<RebuildTarget> targets;
    for (const ImageAsset& asset : assets.get()) {
        // A drive that does not answer would hold the reader up.
        if (ids.contains(asset.id()) && !DriveStatus::shared().isKnownUnreachable(asset.path()))
            targets << RebuildTarget { asset.id(), asset.path() };
    }
    if (targets.isEmpty())
        return std::nullopt;
    return targets;
}

// Reads the stamps off the main thread and then applies them to items still at the same path. A
// file without a readable stamp is left out, so its item keeps the old one.
void ImageLibrary::finishAdoptingStamps(const QList<RebuildTarget>& targets)
{
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, targets] {
        QList<std::pair<RebuildTarget, FileStamp>> found;
        for (const RebuildTarget& target : targets) {
            if (const std::optional<FileStamp> stamp = FileStamp::of(target.url))
                found.append({ target, *stamp });
        }
        if (found.isEmpty())
            return;
        MainDelivery::post([self, found] {
            if (!self)
                return;
            QHash<QUuid, std::pair<QString, FileStamp>> byID;
            for (const auto& [target, stamp] : found)
                byID.insert(target.id, { target.url, stamp });
            Items items = self->assets.get();
            bool changed = false;
            for (ImageAsset& item : items) {
                const auto it = byID.constFind(item.id());
                // An item moved meanwhile keeps its stamp: it is another file's.
                if (it == byID.constEnd() || it->first != item.path() || item.fileStamp() == it->second)
                    continue;
                item.setFileStamp(it->second);
                changed = true;
            }
            // The list is replaced only when a stamp really differs.
            if (changed)
                self->assets.set(std::move(items));
        });
    });
}

// The targets are fixed now, with their present paths, but reading starts only after control
// returns to the event loop.
void ImageLibrary::adoptStamps(const IDSet& ids)
{
    const std::optional<QList<RebuildTarget>> targets = beginAdoptingStamps(ids);
    if (!targets)
        return;
    QPointer<ImageLibrary> self(this);
    QTimer::singleShot(0, this, [self, targets = *targets] {
        if (self)
            self->finishAdoptingStamps(targets);
    });
}

// Reads the files of those given items that carry a changed note, then passes the results to
// takeInChanges on the main thread. The snapshots are taken before reading, so that undo can bring
// back the earlier state.
void ImageLibrary::readChanges(const QList<QUuid>& ids)
{
    const IDSet wanted(ids.cbegin(), ids.cend());
    QList<RebuildTarget> targets;
    QList<ItemSnapshot> snapshots;
    QList<std::optional<AssetMetadata>> previous;
    IDSet chosen;
    for (const ImageAsset& asset : assets.get()) {
        // The second test drops a repeated id, so each item is read once.
        if (!wanted.contains(asset.id()) || chosen.contains(asset.id()))
            continue;
        const auto note = fileNotes->constFind(asset.id());
        if (note == fileNotes->constEnd() || note->kind != FileNote::Kind::changed)
            continue;
        // The lists are filled in step: targets[i] and previous[i] must describe the same item
        // when they are read below.
        targets << RebuildTarget { asset.id(), asset.path() };
        snapshots << snapshot(asset);
        previous << asset.metadata();
        chosen.insert(asset.id());
    }
    if (targets.isEmpty()) {
        if (hooks().beep)
            hooks().beep();
        flashStatus(
            QStringLiteral("Nothing to read: no selected item was changed by another app"), std::nullopt);
        return;
    }
    // Only what this call marks as being written is unmarked at its end: a
    // rebuild of the same item keeps its own mark.
    const IDSet marked = chosen - writingIDs;
    // If A and B are chosen and B is already being written, only A is in marked, and B stays
    // marked when this call ends.
    writingIDs += chosen;

    const auto read = reread.read ? reread.read : &ImageLibrary::readFromFile;
    QPointer<ImageLibrary> self(this);
    QThreadPool::globalInstance()->start([self, targets, previous, read, snapshots, marked] {
        QList<Reread> reads;
        for (qsizetype i = 0; i < targets.size(); ++i)
            reads << read(targets[i], previous[i], false);
        MainDelivery::post([self, reads, snapshots, marked] {
            if (self)
                self->takeInChanges(reads, snapshots, marked);
        });
    });
}

// Applies what was read and settles everything tied to it: pictures, notes, stamps and undo. An
// item whose read gave no metadata, or that was removed meanwhile, is skipped and its note stays.
void ImageLibrary::takeInChanges(
    const QList<Reread>& reads, const QList<ItemSnapshot>& snapshots, const IDSet& ids)
{
    Items items = assets.get();
    QHash<QUuid, qsizetype> index;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!index.contains(items[i].id()))
            index.insert(items[i].id(), i);
    }
    IDSet refreshed;
    QString lastName;
    for (const Reread& read : reads) {
        if (!read.metadata)
            continue;
        const auto at = index.constFind(read.id);
        if (at == index.constEnd())
            continue;
        ImageAsset& item = items[*at];
        std::optional<AssetMetadata> metadata = read.metadata;
        // Must come before setMetadata, while the item still holds the old metadata that the
        // position is carried from.
        ImageAsset::carryGPS(item.metadata(), metadata, true);
        item.setMetadata(std::move(metadata)); // a new stamp
        item.setIdentity(read.identity);
        item.raiseContentVersion();
        evictThumbnails(item.path(), true);
        thumbnailStore.removeCached(item.id());
        refreshed.insert(read.id);
        lastName = MediaFormats::lastPathComponent(item.path());
    }
    if (!refreshed.isEmpty())
        assets.set(std::move(items));

    auto notes = fileNotes.get();
    bool notesChanged = false;
    // The removal stands on the left of the "or" so that it runs for every id, even after
    // notesChanged is true.
    for (const QUuid& id : refreshed)
        notesChanged = notes.remove(id) > 0 || notesChanged;
    if (notesChanged)
        fileNotes.set(std::move(notes));
    // Unmarks items whose file could not be read too; otherwise they would stay marked as being
    // written.
    writingIDs -= ids;
    // Called after the new list is set, because the targets are taken from the current list.
    adoptStamps(refreshed);
    followedSinceSave += refreshed;
    ++cacheRevision;

    QList<ItemSnapshot> undoable;
    // Only items that were really refreshed can be undone.
    for (const ItemSnapshot& snapshot : snapshots) {
        if (refreshed.contains(snapshot.asset.id()))
            undoable << snapshot;
    }
    if (!undoable.isEmpty())
        setUndo(UndoableAction { UndoableAction::ReadChanges { undoable } });

    if (refreshed.size() == 1)
        flashStatus(QStringLiteral("Changes to \u201C") + shortened(lastName)
                + QStringLiteral("\u201D read from its file."),
            std::nullopt);
    else if (refreshed.size() > 1)
        flashStatus(
            QLocale().toString(refreshed.size()) + QStringLiteral(" changed files read."), std::nullopt);
    // Raised even when no file could be read.
    realChangeRecheck.set(realChangeRecheck.get() + 1);
}

// Rebuilds an item from the different file now at its path. The tile is a placeholder from now
// until a short time after the rebuild, and the earlier state becomes the undo step.
void ImageLibrary::swapChangedTile(const QUuid& id)
{
    const ImageAsset* found = findItem(id);
    if (!found)
        return;
    // A copy, since the pointer would not survive a change of the list before the delayed rebuild.
    const ImageAsset item = *found;
    const ItemSnapshot before = snapshot(item);
    followedSinceSave.insert(id);
    if (changedIDs->contains(id)) {
        IDSet changed = changedIDs.get();
        changed.remove(id);
        changedIDs.set(std::move(changed));
    }
    placeholderIDs.insert(id);
    // The earlier undo step goes now; the new one is set only when the rebuild is over.
    clearUndo();

    QPointer<ImageLibrary> self(this);
    QTimer::singleShot(0, this, [self, id, item, before] {
        if (!self)
            return;
        self->rebuildInPlace({ RebuildTarget { id, item.path() } }, false, [self, id, before](RebuildResult) {
            if (!self)
                return;
            // An item removed during the rebuild gets no undo step, but its placeholder mark is
            // still taken away below.
            if (self->findItem(id))
                self->setUndo(UndoableAction { UndoableAction::UpdateToNewFile { before } });
            self->realChangeRecheck.set(self->realChangeRecheck.get() + 1);
            QTimer::singleShot(self->reread.placeholderMilliseconds, self.data(), [self, id] {
                if (self)
                    self->placeholderIDs.remove(id);
            });
        });
    });
}

} // namespace vt
