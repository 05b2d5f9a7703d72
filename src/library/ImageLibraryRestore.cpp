// The undo back end for items: putting removed items back, restoring an item
// from its snapshot, and taking back a Locate Missing reconnect.
#include "library/ImageLibrary.h"

#include "library/LibraryServices.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace vt {

namespace {

// Only ever raises: an asset already at or past the version is left as it is.
void raiseTo(ImageAsset& asset, qint64 version)
{
    while (asset.contentVersion() < version)
        asset.raiseContentVersion();
}

} // namespace

// An empty optional means "no edit existed", which is not the same as an edit to an empty value:
// restore(ItemSnapshot) deletes the edit in the first case and writes it back in the second. The
// picture is asked for whatever the file's state, unlike in restorables.
ItemSnapshot ImageLibrary::snapshot(const ImageAsset& asset) const
{
    const QUuid id = asset.id();
    ItemSnapshot s { asset, {}, {}, {}, {}, {}, {}, {}, false, {}, false, {} };
    if (const auto it = editedRatings->constFind(id); it != editedRatings->constEnd())
        s.rating = *it;
    if (const auto it = editedCaptions->constFind(id); it != editedCaptions->constEnd())
        s.caption = *it;
    // The published maps go from field to item to value. The snapshot turns that into field to
    // value for this one item, leaving out fields it has no edit in.
    for (auto field = editedTextFields->cbegin(); field != editedTextFields->cend(); ++field) {
        if (const auto it = field->constFind(id); it != field->constEnd())
            s.texts.insert(field.key(), *it);
    }
    for (auto field = editedListFields->cbegin(); field != editedListFields->cend(); ++field) {
        if (const auto it = field->constFind(id); it != field->constEnd())
            s.lists.insert(field.key(), *it);
    }
    if (const auto it = editedLocationShown->constFind(id); it != editedLocationShown->constEnd())
        s.places = *it;
    if (const auto it = editedOrientations->constFind(id); it != editedOrientations->constEnd())
        s.orientation = *it;
    if (const auto it = pendingEmbedFields->constFind(id); it != pendingEmbedFields->constEnd())
        s.pending = *it;
    s.placesRefused = locationShownRefusedIDs->contains(id);
    s.thumbnail = thumbnailStore.entry(id);
    s.wasReplaced = changedIDs->contains(id);
    if (const auto it = fileNotes->constFind(id); it != fileNotes->constEnd())
        s.note = *it;
    return s;
}

// The old picture goes first, then the provisional mark is set, and only then is the data stored,
// so a provisional picture is already marked when it arrives. Sharpening starts only while no
// scan, detail pass or thumbnail load is running.
void ImageLibrary::putThumbnailBack(const QUuid& id, const StoredPicture& entry)
{
    thumbnailStore.removeCached(id);
    if (entry.provisional)
        thumbnailStore.provisionalIDs.insert(id);
    thumbnailStore.store(ThumbnailStore::fileName(id, entry.ext), entry.data);
    if (entry.provisional && !isScanning.get() && !detailsRunning && !thumbnailsLoading)
        sharpenPreviews();
}

// Merges the removed items into the catalog as it is now, which may have changed since the
// removal. Items that are already back are not inserted again, but they are still selected with
// the rest.
void ImageLibrary::restore(
    const QList<RestorableAsset>& records, const IDSet& selection, std::optional<QUuid> anchor)
{
    // The recorded selection and anchor play no part: the restored items are selected.
    Q_UNUSED(selection);
    Q_UNUSED(anchor);
    IDSet present;
    for (const ImageAsset& asset : assets.get())
        present.insert(asset.id());
    QList<RestorableAsset> sorted = records;
    // The indexes refer to the list before removal, so lower ones must go in first for the higher
    // ones to fit. The stable sort keeps records with the same index in their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const RestorableAsset& a, const RestorableAsset& b) { return a.index < b.index; });
    // These point into sorted, which must not be changed from here on.
    QList<const RestorableAsset*> taken;
    for (const RestorableAsset& record : sorted) {
        const QUuid id = record.asset.id();
        if (present.contains(id))
            continue;
        // Marking the id as present also skips a second record for the same item.
        present.insert(id);
        taken.append(&record);
        // A picture already in the cache wins over the recorded one.
        if (record.thumbnail && !thumbnailStore.hasCached(id))
            putThumbnailBack(id, *record.thumbnail);
    }
    if (!taken.isEmpty()) {
        const Items& old = assets.get();
        Items merged;
        merged.reserve(old.size() + taken.size());
        qsizetype next = 0;
        for (const RestorableAsset* record : taken) {
            // With A C E in the catalog and B recorded at 1, D at 3: A is copied, B added, C
            // copied, D added, and the loop below brings E. If the catalog has shrunk below an
            // index, the old items run out and the record lands after them.
            while (merged.size() < record->index && next < old.size())
                merged.append(old[next++]);
            merged.append(record->asset);
        }
        while (next < old.size())
            merged.append(old[next++]);
        assets.set(std::move(merged));
    }
    // Built from all the records, not just those taken, so items that were already present are
    // selected too. The anchor becomes the first of them in catalog order.
    IDSet wanted;
    for (const RestorableAsset& record : records)
        wanted.insert(record.asset.id());
    IDSet selected;
    std::optional<QUuid> first;
    for (const ImageAsset& asset : assets.get()) {
        if (!wanted.contains(asset.id()))
            continue;
        selected.insert(asset.id());
        if (!first)
            first = asset.id();
    }
    selectedIDs.set(std::move(selected));
    anchorID.set(first);
    pruneSelectionToVisible();
    revealRequest.set(revealRequest + 1);
}

// Takes one item back to its snapshot, in place. It does not bring back a removed item: if the id
// is no longer in the catalog, nothing happens.
void ImageLibrary::restore(const ItemSnapshot& snapshot, const QString& undoing)
{
    Q_UNUSED(undoing);
    const QUuid id = snapshot.asset.id();
    // A working copy: writing through found leaves the published list alone until assets.set.
    // Since found points into this copy, the list must not be resized in between.
    Items items = assets.get();
    const auto found
        = std::find_if(items.begin(), items.end(), [&id](const ImageAsset& a) { return a.id() == id; });
    if (found == items.end())
        return;
    ImageAsset restored = snapshot.asset;
    // The version goes past the current one rather than back to the saved one, so the restored
    // item cannot be mistaken for a state already seen: saved at 3 and now at 5 gives 6.
    raiseTo(restored, found->contentVersion() + 1);
    placeholderIDs.insert(id);
    if (snapshot.thumbnail)
        putThumbnailBack(id, *snapshot.thumbnail);
    else
        thumbnailStore.removeCached(id);
    followedSinceSave.insert(id);
    *found = restored;
    assets.set(std::move(items));

    // An empty value removes the edit, so an edit made after the snapshot does not survive the
    // restore.
    const auto putBack = [&id](auto& published, const auto& value) {
        auto map = published.get();
        if (value)
            map.insert(id, *value);
        else
            map.remove(id);
        published.set(std::move(map));
    };
    putBack(editedRatings, snapshot.rating);
    putBack(editedCaptions, snapshot.caption);
    putBack(editedLocationShown, snapshot.places);
    putBack(editedOrientations, snapshot.orientation);
    putBack(pendingEmbedFields, snapshot.pending);

    // Text and list fields: every field the snapshot or the catalog has an edit of.
    const auto putBackPerField = [&id](auto& published, const auto& saved) {
        // Needs both sets of fields: if the snapshot has a title edit and the catalog has title
        // and people edits, the title is put back and this item's people edit is removed. Other
        // items' edits in those fields stay.
        MetaFieldSet fields(saved.keyBegin(), saved.keyEnd());
        for (auto it = published->keyBegin(); it != published->keyEnd(); ++it)
            fields.insert(*it);
        // Walks the fixed list of fields and not the published map, because that map is replaced
        // inside the loop.
        for (MetaField field : MetaFields::allCases()) {
            if (!fields.contains(field))
                continue;
            auto outer = published.get();
            auto inner = outer.value(field);
            if (const auto it = saved.constFind(field); it != saved.constEnd())
                inner.insert(id, *it);
            else
                inner.remove(id);
            if (inner.isEmpty())
                outer.remove(field);
            else
                outer.insert(field, inner);
            published.set(std::move(outer));
        }
    };
    putBackPerField(editedTextFields, snapshot.texts);
    putBackPerField(editedListFields, snapshot.lists);

    IDSet refused = locationShownRefusedIDs.get();
    if (snapshot.placesRefused)
        refused.insert(id);
    else
        refused.remove(id);
    locationShownRefusedIDs.set(std::move(refused));
    // The mark is only ever added here; a snapshot without it leaves changedIDs as it is.
    if (snapshot.wasReplaced)
        changedIDs.set(changedIDs.get() + IDSet { id });
    // Only a note of kind changed is written back. For another kind, or none, the current note
    // stays.
    if (snapshot.note && snapshot.note->kind == FileNote::Kind::changed) {
        auto notes = fileNotes.get();
        notes.insert(id, *snapshot.note);
        fileNotes.set(std::move(notes));
    }
    ++cacheRevision;
    // Told last, when the item, its edits and its marks are all in place, so a listener that reads
    // back at once finds the finished state.
    objectWillChange.call();
    thumbnailsChanged.call();

    QPointer<ImageLibrary> weak(this);
    // Ends the placeholder state begun above. The id is captured by value because the local is
    // gone by the time the timer fires.
    QTimer::singleShot(placeholderMilliseconds, this, [weak, id] {
        if (weak)
            weak->placeholderIDs.remove(id);
    });
}

// Works in three steps: the items are rebuilt at their former paths, their missing marks and notes
// are put back, and then the files are checked. Records whose item has left the catalog rebuild
// nothing.
void ImageLibrary::undoLocate(const QList<LocateRecord>& records)
{
    // Holds pointers into records for quick lookup while walking the catalog; if an id occurs
    // twice, the later record is used.
    QHash<QUuid, const LocateRecord*> byID;
    for (const LocateRecord& record : records)
        byID.insert(record.id, &record);
    Items items = assets.get();
    for (ImageAsset& asset : items) {
        const LocateRecord* r = byID.value(asset.id());
        if (!r)
            continue;
        QString extension = ImageAsset::extensionOf(r->fromURL);
        std::optional<QString> contentType;
        // A path without an extension cannot tell the type, so the item's own content type is
        // used, or else the one known for that path. It is remembered under the old path and also
        // serves as the extension. Paths with an extension leave contentType empty.
        if (MediaFormats::pathExtension(r->fromURL).isEmpty()) {
            std::optional<QString> code = asset.contentType();
            if (!code)
                code = ContentType::known(r->fromURL);
            if (code && !code->isEmpty()) {
                ContentType::remember(r->fromURL, *code);
                contentType = code;
                extension = *code;
            }
        }
        const LibraryServices& services = LibraryServices::shared();
        ImageAsset rebuilt(asset.id(), r->fromURL, extension, contentType,
            services.volumesRoot ? services.volumesRoot(r->fromURL) : std::nullopt, asset.mediaKind());
        rebuilt.setMetadata(asset.metadata()); // a new stamp
        rebuilt.setLabel(asset.label());
        // A rebuilt asset does not carry over the old version, so it is raised to at least that of
        // the item it replaces; the version must not run backwards for the same id.
        raiseTo(rebuilt, asset.contentVersion());
        rebuilt.setIdentity(r->fromIdentity);
        rebuilt.setRelocationDeclined(r->fromDeclined);
        asset = rebuilt;
    }
    assets.set(std::move(items));

    IDSet missing = missingIDs.get();
    bool missingChanged = false;
    auto notes = fileNotes.get();
    bool notesChanged = false;
    IDSet all;
    // Marks are only added back, never cleared, and each set is published below only if it gained
    // or changed something.
    for (const LocateRecord& r : records) {
        all.insert(r.id);
        if (r.wasMissing && !missing.contains(r.id)) {
            missing.insert(r.id);
            missingChanged = true;
        }
        if (r.wasNote && (!notes.contains(r.id) || notes.value(r.id) != *r.wasNote)) {
            notes.insert(r.id, *r.wasNote);
            notesChanged = true;
        }
    }
    if (missingChanged)
        missingIDs.set(std::move(missing));
    if (notesChanged)
        fileNotes.set(std::move(notes));
    followedSinceSave += all;
    // Comes last so that the check looks at the former paths and starts from the marks just put
    // back. It covers just the ids in the records.
    checkMissingFiles(all, NetworkCheckRule::Mode::always);
}

} // namespace vt
