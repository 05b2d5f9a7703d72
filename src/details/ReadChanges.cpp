/*
 * Takes changes made to files by other apps into the library's items. A read picks the changed
 * items and snapshots them on the calling thread, reads their files on the work pool, and returns
 * to the main thread to store the results. A swapped tile is instead shown as a placeholder and
 * rebuilt in place from its new file. Both paths mark the items while the work runs and set an
 * undo action from the earlier snapshot at the end.
 */
#include "details/ReadChanges.h"

#include "library/ImageLibrary.h"
#include "library/LibraryRestore.h"
#include "metadata/MediaFormats.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QTimer>

namespace vt {

namespace {

// Head, tail and one ellipsis make up the longest name, 19 + 1 + 20 = 40; change the three
// together.
constexpr qsizetype kLongestName = 40;
constexpr qsizetype kNameHead = 19;
constexpr qsizetype kNameTail = 20;

// A name of 41 characters loses its two middle ones. The tail keeps the extension visible.
QString shortened(const QString& name)
{
    if (name.size() <= kLongestName)
        return name;
    return name.left(kNameHead) + QChar(0x2026) + name.right(kNameTail);
}

} // namespace

ReadChanges::ReadChanges(ImageLibrary& library, Rebuild& rebuild)
    : m_library(library)
    , m_rebuild(rebuild)
{
}

void ReadChanges::readChanges(const QList<QUuid>& ids)
{
    const ImageLibrary::IDSet wanted(ids.cbegin(), ids.cend());
    QList<Rebuild::Target> targets;
    QList<ItemSnapshot> snapshots;
    QList<std::optional<AssetMetadata>> previous;
    ImageLibrary::IDSet chosen;
    const auto& notes = m_library.fileNotes.get();
    for (const ImageAsset& asset : m_library.assets.get()) {
        // Each item is taken once, even if its id is repeated in the request or in the library.
        if (!wanted.contains(asset.id()) || chosen.contains(asset.id()))
            continue;
        const auto note = notes.constFind(asset.id());
        if (note == notes.constEnd() || note->kind != FileNote::Kind::changed)
            continue;
        // The three lists grow together, so one index names the same item in each; the worker
        // relies on that.
        targets << Rebuild::Target { asset.id(), asset.path() };
        snapshots << LibraryRestore::snapshot(m_library, asset);
        previous << asset.metadata();
        chosen.insert(asset.id());
    }
    if (targets.isEmpty()) {
        m_library.beep();
        m_library.flashStatus(
            QStringLiteral("Nothing to read: no selected item was changed by another app"), std::nullopt);
        return;
    }
    // Only what this call marks as being written is unmarked at its end: a
    // rebuild of the same item keeps its own mark.
    const ImageLibrary::IDSet marked = chosen - m_library.writingIDs;
    m_library.writingIDs += chosen;

    const Rebuild::Read read = m_rebuild.reader();
    // This object may be destroyed while the files are read; the pointer is then null and the
    // results are dropped.
    QPointer<ReadChanges> self(this);
    // The worker uses only the captured copies and leaves the library to the main thread.
    WorkPool::start([self, targets, previous, read, snapshots, marked] {
        QList<Rebuild::Reread> reads;
        for (qsizetype i = 0; i < targets.size(); ++i)
            reads << read(targets[i], previous[i], false);
        MainDelivery::post([self, reads, snapshots, marked] {
            if (self)
                self->takeIn(reads, snapshots, marked);
        });
    });
}

void ReadChanges::takeIn(
    const QList<Rebuild::Reread>& reads, const QList<ItemSnapshot>& snapshots, const QSet<QUuid>& ids)
{
    // The list may have changed during the read, so items are found again by id. The edits go into
    // this copy and are published in one step.
    ImageLibrary::Items items = m_library.assets.get();
    QHash<QUuid, qsizetype> index;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!index.contains(items[i].id()))
            index.insert(items[i].id(), i);
    }
    ImageLibrary::IDSet refreshed;
    QString lastName;
    for (const Rebuild::Reread& read : reads) {
        // A failed read leaves the item and its note as they were and adds no undo for it.
        if (!read.metadata)
            continue;
        const auto at = index.constFind(read.id);
        if (at == index.constEnd())
            continue;
        ImageAsset& item = items[*at];
        std::optional<AssetMetadata> metadata = read.metadata;
        // Needs the item's old metadata, so it must come before the new metadata is set.
        ImageAsset::carryGPS(item.metadata(), metadata, true);
        item.setMetadata(std::move(metadata)); // a new stamp
        item.setIdentity(read.identity);
        item.raiseContentVersion();
        // The cached thumbnails still show the former content, so they go from both places.
        m_library.evictThumbnails(item.path(), true);
        m_library.thumbnailStore.removeCached(item.id());
        refreshed.insert(read.id);
        lastName = MediaFormats::lastPathComponent(item.path());
    }
    if (!refreshed.isEmpty())
        m_library.assets.set(std::move(items));

    auto notes = m_library.fileNotes.get();
    bool notesChanged = false;
    for (const QUuid& id : refreshed)
        notesChanged = notes.remove(id) > 0 || notesChanged;
    if (notesChanged)
        m_library.fileNotes.set(std::move(notes));
    // Covers failed reads too, so their items do not stay marked as being written.
    m_library.writingIDs -= ids;
    m_rebuild.adoptStamps(refreshed);
    m_library.followedSinceSave += refreshed;
    ++m_library.cacheRevision;

    QList<ItemSnapshot> undoable;
    for (const ItemSnapshot& snapshot : snapshots) {
        if (refreshed.contains(snapshot.asset.id()))
            undoable << snapshot;
    }
    // When nothing was taken in, the earlier undo action stays.
    if (!undoable.isEmpty())
        m_library.setUndo(UndoableAction { UndoableAction::ReadChanges { undoable } });

    if (refreshed.size() == 1)
        m_library.flashStatus(QStringLiteral("Changes to \u201C") + shortened(lastName)
                + QStringLiteral("\u201D read from its file."),
            std::nullopt);
    else if (refreshed.size() > 1)
        m_library.flashStatus(
            QLocale().toString(refreshed.size()) + QStringLiteral(" changed files read."), std::nullopt);
    m_library.realChangeRecheck.set(m_library.realChangeRecheck.get() + 1);
}

void ReadChanges::swapChangedTile(const QUuid& id)
{
    const ImageAsset* found = m_library.item(id);
    if (!found)
        return;
    // A copy, because the closures below run later, when the pointer into the library may no
    // longer hold.
    const ImageAsset item = *found;
    // Taken before any state changes, since undo returns to this.
    const ItemSnapshot before = LibraryRestore::snapshot(m_library, item);
    m_library.followedSinceSave.insert(id);
    if (m_library.changedIDs->contains(id)) {
        ImageLibrary::IDSet changed = m_library.changedIDs.get();
        changed.remove(id);
        m_library.changedIDs.set(std::move(changed));
    }
    m_library.placeholderIDs.insert(id);
    m_library.clearUndo();
    // Until the item is rebuilt from the new file, a check would find it
    // replaced again and take that for a change made outside.
    const std::shared_ptr<OwnFileOperations::Mark> mark = m_library.ownFileOperations.begin({ id });

    QPointer<ReadChanges> self(this);
    // Waits for the next turn of the event loop, so this call returns before the rebuild starts.
    QTimer::singleShot(0, this, [self, id, item, before, mark] {
        if (!self)
            return;
        self->m_rebuild.rebuildInPlace(
            { Rebuild::Target { id, item.path() } }, false, [self, id, before, mark](Rebuild::Result) {
                // Ends before the check of self, so the mark is released even if this object is
                // gone.
                mark->end();
                if (!self)
                    return;
                ImageLibrary& library = self->m_library;
                // An item removed during the rebuild gets no undo action.
                if (library.item(id))
                    library.setUndo(UndoableAction { UndoableAction::UpdateToNewFile { before } });
                library.realChangeRecheck.set(library.realChangeRecheck.get() + 1);
                // The placeholder's time is counted from the end of the rebuild, not from its
                // start.
                QTimer::singleShot(library.placeholderMilliseconds, self.data(), [self, id] {
                    if (self)
                        self->m_library.placeholderIDs.remove(id);
                });
            });
    });
}

} // namespace vt
