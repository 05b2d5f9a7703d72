// Putting items back as undo recorded them.
#include "library/LibraryRestore.h"

#include "library/ImageLibrary.h"

#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace vt::LibraryRestore {

namespace {

using IDSet = ImageLibrary::IDSet;
using Items = ImageLibrary::Items;

void raiseTo(ImageAsset& asset, qint64 version)
{
    while (asset.contentVersion() < version)
        asset.raiseContentVersion();
}

void putThumbnailBack(ImageLibrary& library, const QUuid& id, const StoredPicture& entry)
{
    ThumbnailStore& store = library.thumbnailStore;
    store.removeCached(id);
    if (!store.callOffRemoval(id, entry)) {
        const std::optional<QByteArray> bytes = entry.inPackage ? entry.inPackage->bytes() : entry.data;
        // A picture whose read failed is made again when its file is back.
        if (!bytes)
            return;
        if (entry.provisional)
            store.provisionalIDs.insert(id);
        store.store(ThumbnailStore::fileName(id, entry.ext), *bytes);
    }
    if (entry.provisional && !library.isScanning.get() && !library.detailsRunning
        && !library.thumbnailsLoading)
        library.sharpenPreviews();
}

// Whether the check would follow the item straight back to the file it was
// located at: the identity it gets back names that file's number on its drive
// (until the reconnect's follow-up has read the file, the item still has the
// identity it had before).
bool followsBack(const ImageAsset& located, const LocateRecord& record)
{
    const std::optional<FileIdentity>& before = record.fromIdentity;
    const std::optional<FileIdentity>& now = located.identity();
    return before && now && before->volumeID == now->volumeID && before->fileID == now->fileID;
}

} // namespace

ItemSnapshot snapshot(const ImageLibrary& library, const ImageAsset& asset)
{
    const QUuid id = asset.id();
    ItemSnapshot s { asset, {}, {}, {}, {}, {}, {}, {}, false, {}, false, {} };
    if (const auto it = library.editedRatings->constFind(id); it != library.editedRatings->constEnd())
        s.rating = *it;
    if (const auto it = library.editedCaptions->constFind(id); it != library.editedCaptions->constEnd())
        s.caption = *it;
    for (auto field = library.editedTextFields->cbegin(); field != library.editedTextFields->cend();
         ++field) {
        if (const auto it = field->constFind(id); it != field->constEnd())
            s.texts.insert(field.key(), *it);
    }
    for (auto field = library.editedListFields->cbegin(); field != library.editedListFields->cend();
         ++field) {
        if (const auto it = field->constFind(id); it != field->constEnd())
            s.lists.insert(field.key(), *it);
    }
    if (const auto it = library.editedLocationShown->constFind(id);
        it != library.editedLocationShown->constEnd())
        s.places = *it;
    if (const auto it = library.editedOrientations->constFind(id);
        it != library.editedOrientations->constEnd())
        s.orientation = *it;
    if (const auto it = library.pendingEmbedFields->constFind(id);
        it != library.pendingEmbedFields->constEnd())
        s.pending = *it;
    s.placesRefused = library.locationShownRefusedIDs->contains(id);
    s.thumbnail = library.thumbnailStore.keep(id);
    library.thumbnailStore.startKeptReads();
    s.wasReplaced = library.changedIDs->contains(id);
    if (const auto it = library.fileNotes->constFind(id); it != library.fileNotes->constEnd())
        s.note = *it;
    return s;
}

void putBack(ImageLibrary& library, const QList<RestorableAsset>& records)
{
    IDSet present;
    for (const ImageAsset& asset : library.assets.get())
        present.insert(asset.id());
    QList<RestorableAsset> sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const RestorableAsset& a, const RestorableAsset& b) { return a.index < b.index; });
    QList<const RestorableAsset*> taken;
    for (const RestorableAsset& record : sorted) {
        const QUuid id = record.asset.id();
        if (present.contains(id))
            continue;
        present.insert(id);
        taken.append(&record);
        if (record.thumbnail && !library.thumbnailStore.hasCached(id))
            putThumbnailBack(library, id, *record.thumbnail);
    }
    if (!taken.isEmpty()) {
        const Items& old = library.assets.get();
        Items merged;
        merged.reserve(old.size() + taken.size());
        qsizetype next = 0;
        for (const RestorableAsset* record : taken) {
            while (merged.size() < record->index && next < old.size())
                merged.append(old[next++]);
            merged.append(record->asset);
        }
        while (next < old.size())
            merged.append(old[next++]);
        library.assets.set(std::move(merged));
    }
}

void restore(ImageLibrary& library, const QList<RestorableAsset>& records, const IDSet& selection,
    std::optional<QUuid> anchor)
{
    // The recorded selection and anchor play no part: the restored items are selected.
    Q_UNUSED(selection);
    Q_UNUSED(anchor);
    putBack(library, records);
    IDSet wanted;
    for (const RestorableAsset& record : records)
        wanted.insert(record.asset.id());
    IDSet selected;
    std::optional<QUuid> first;
    for (const ImageAsset& asset : library.assets.get()) {
        if (!wanted.contains(asset.id()))
            continue;
        selected.insert(asset.id());
        if (!first)
            first = asset.id();
    }
    library.selectedIDs.set(std::move(selected));
    library.anchorID.set(first);
    library.pruneSelectionToVisible();
    library.revealRequest.set(library.revealRequest + 1);
}

void restore(ImageLibrary& library, const ItemSnapshot& snapshot, const QString& undoing)
{
    Q_UNUSED(undoing);
    const QUuid id = snapshot.asset.id();
    Items items = library.assets.get();
    const auto found
        = std::find_if(items.begin(), items.end(), [&id](const ImageAsset& a) { return a.id() == id; });
    if (found == items.end())
        return;
    ImageAsset restored = snapshot.asset;
    raiseTo(restored, found->contentVersion() + 1);
    library.placeholderIDs.insert(id);
    // Pictures made since (of a new file at the path) would be shown over the
    // stored one put back.
    library.evictThumbnails(restored.path(), false);
    if (snapshot.thumbnail)
        putThumbnailBack(library, id, *snapshot.thumbnail);
    else
        library.thumbnailStore.removeCached(id);
    library.followedSinceSave.insert(id);
    *found = restored;
    library.assets.set(std::move(items));

    const auto putBack = [&id](auto& published, const auto& value) {
        auto map = published.get();
        if (value)
            map.insert(id, *value);
        else
            map.remove(id);
        published.set(std::move(map));
    };
    putBack(library.editedRatings, snapshot.rating);
    putBack(library.editedCaptions, snapshot.caption);
    putBack(library.editedLocationShown, snapshot.places);
    putBack(library.editedOrientations, snapshot.orientation);
    putBack(library.pendingEmbedFields, snapshot.pending);

    // Text and list fields: every field the snapshot or the catalog has an edit of.
    const auto putBackPerField = [&id](auto& published, const auto& saved) {
        MetaFieldSet fields(saved.keyBegin(), saved.keyEnd());
        for (auto it = published->keyBegin(); it != published->keyEnd(); ++it)
            fields.insert(*it);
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
    putBackPerField(library.editedTextFields, snapshot.texts);
    putBackPerField(library.editedListFields, snapshot.lists);

    IDSet refused = library.locationShownRefusedIDs.get();
    if (snapshot.placesRefused)
        refused.insert(id);
    else
        refused.remove(id);
    library.locationShownRefusedIDs.set(std::move(refused));
    if (snapshot.wasReplaced)
        library.changedIDs.set(library.changedIDs.get() + IDSet { id });
    if (snapshot.note && snapshot.note->kind == FileNote::Kind::changed) {
        auto notes = library.fileNotes.get();
        notes.insert(id, *snapshot.note);
        library.fileNotes.set(std::move(notes));
    }
    ++library.cacheRevision;
    library.objectWillChange.call();
    library.thumbnailsChanged.call();

    QPointer<ImageLibrary> weak(&library);
    QTimer::singleShot(library.placeholderMilliseconds, &library, [weak, id] {
        if (weak)
            weak->placeholderIDs.remove(id);
    });
}

void undoLocate(ImageLibrary& library, const QList<LocateRecord>& records)
{
    QHash<QUuid, const LocateRecord*> byID;
    for (const LocateRecord& record : records)
        byID.insert(record.id, &record);
    Items items = library.assets.get();
    for (ImageAsset& asset : items) {
        const LocateRecord* r = byID.value(asset.id());
        if (!r)
            continue;
        QString extension = ImageAsset::extensionOf(r->fromURL);
        std::optional<QString> contentType;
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
        const LibraryServices& services = library.services;
        ImageAsset rebuilt(asset.id(), r->fromURL, extension, contentType,
            services.volumesRoot ? services.volumesRoot(r->fromURL) : std::nullopt, asset.mediaKind());
        rebuilt.setMetadata(asset.metadata()); // a new stamp
        rebuilt.setLabel(asset.label());
        raiseTo(rebuilt, asset.contentVersion());
        rebuilt.setIdentity(r->fromIdentity);
        // Undoing the reconnect declines following the item to that file:
        // otherwise the check takes it back there at once. Locating it again,
        // the redo, or its file found back in place lifts that.
        rebuilt.setRelocationDeclined(r->fromDeclined || followsBack(asset, *r));
        asset = rebuilt;
    }
    library.assets.set(std::move(items));

    IDSet missing = library.missingIDs.get();
    bool missingChanged = false;
    auto notes = library.fileNotes.get();
    bool notesChanged = false;
    IDSet all;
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
        library.missingIDs.set(std::move(missing));
    if (notesChanged)
        library.fileNotes.set(std::move(notes));
    library.followedSinceSave += all;
    // Names went back with the paths: the items take their places in the sort.
    library.applySort(false);
    library.checkMissingFiles(all, NetworkCheckRule::Mode::always);
}

} // namespace vt::LibraryRestore
