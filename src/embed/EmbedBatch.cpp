/*
 * Brings the catalog in line with a batch of finished metadata writes. For each entry it finds out
 * which written values are still the user's current ones, stores the written values in a working
 * copy of the items, and notes which edits and pending marks can go. The library's published
 * values are read during the loop and replaced after it, items first, so that a large batch does
 * not publish once per file. A field edited again while its file was being written keeps its newer
 * edit and stays pending.
 */
#include "embed/EmbedBatch.h"

#include "embed/MetaFieldWriter.h"
#include "filestate/OwnWrites.h"
#include "library/EditDrop.h"
#include "library/ImageLibrary.h"
#include "library/Orientation.h"
#include "platform/WorkPool.h"

#include <QDateTime>

#include <cmath>
#include <type_traits>

namespace vt {

namespace {

// Stores a text or list into the extended metadata field that a MetaField edits.
template <class Value> void storeField(ExtendedMetadata& extended, MetaField field, const Value& value)
{
    // A field without a counterpart in the extended metadata is passed over, and so is one whose
    // type is not the value's: both type tests fail at compile time and nothing is stored.
    const std::optional<ExtendedField> target = ExtendedMetadata::fieldNamed(MetaFields::rawValue(field));
    if (!target)
        return;
    ExtendedMetadata::withField(*target, [&](auto constant) {
        constexpr ExtendedField F = decltype(constant)::value;
        using Type = typename ExtendedFieldInfo<F>::Type;
        if constexpr (std::is_same_v<Type, std::optional<QString>> && std::is_same_v<Value, QString>)
            extended.set<F>(value);
        else if constexpr (std::is_same_v<Type, QStringList> && std::is_same_v<Value, QStringList>)
            extended.set<F>(value);
    });
}

// An edit that is no longer in the map counts as different too: the user took it back after the
// write began, so the written value is not the current one.
template <class T> bool differs(const ImageLibrary::IDMap<T>& map, const QUuid& id, const T& written)
{
    const auto found = map.constFind(id);
    return found == map.constEnd() || !(*found == written);
}

template <class T>
bool differs(
    const QHash<MetaField, ImageLibrary::IDMap<T>>& maps, MetaField field, const QUuid& id, const T& written)
{
    const auto map = maps.constFind(field);
    return map == maps.constEnd() || differs(*map, id, written);
}

template <class T>
bool holds(const QHash<MetaField, ImageLibrary::IDMap<T>>& maps, MetaField field, const QUuid& id)
{
    const auto map = maps.constFind(field);
    return map != maps.constEnd() && map->contains(id);
}

} // namespace

EmbedApplied EmbedBatch::apply(ImageLibrary& library, const QList<EmbedWritten>& batch)
{
    EmbedApplied applied;
    if (batch.isEmpty())
        return applied;

    // A working copy: the loop changes it while the library still shows the old list, and it is
    // published in one go at the end.
    ImageLibrary::Items items = library.assets.get();
    const auto& ratings = library.editedRatings.get();
    const auto& orientations = library.editedOrientations.get();
    const auto& captions = library.editedCaptions.get();
    const auto& texts = library.editedTextFields.get();
    const auto& lists = library.editedListFields.get();
    const auto& places = library.editedLocationShown.get();
    const ImageLibrary::IDSet& refusedNow = library.locationShownRefusedIDs.get();
    // What the batch changes, applied to each published value once at the end.
    EditDrop::Batch held;
    QHash<QUuid, MetaFieldSet> pendingLeft; // an empty set leaves no entry
    ImageLibrary::IDSet refuse, unrefuse, unchanged;
    // The path is noted along with the turns because the pictures are turned only after the
    // working list has been moved away.
    struct Turn {
        QUuid id;
        QString path;
        int turns = 0;
    };
    QList<Turn> turnPictures;
    QList<QPair<QString, FileStamp>> ownWrites;

    for (const EmbedWritten& entry : batch) {
        const EmbedTarget& target = entry.target;
        const QUuid& id = target.id;
        // An entry without a write result counts as embedded but not as rewritten. One with a
        // result counts as both when the file was written, and as neither when it was not.
        const bool rewrote = entry.written && entry.written->wroteFile;
        if (!entry.written || entry.written->wroteFile)
            ++applied.embedded;
        MetaFieldSet clear = target.clearFields;

        // Refused places stay pending, so their field is taken out of those to clear. An id stands
        // in only one of the two sets, and a later entry for the same item overrides an earlier
        // one.
        const bool placesRefused = entry.written && entry.written->locationShownRefused;
        if (placesRefused) {
            clear.remove(MetaField::locationShown);
            refuse.insert(id);
            unrefuse.remove(id);
        } else if (target.placesWritten) {
            unrefuse.insert(id);
            refuse.remove(id);
        }

        // Read before the list is assigned, so the library's index is of this list.
        const std::optional<qsizetype> found = library.positionOf(id);
        const ImageAsset* item = found ? &items[*found] : nullptr;
        // Gathers the fields whose current value is no longer the one written. If a rating of 3
        // was written and the user has chosen 5 since, rating is stale.
        MetaFieldSet stale;
        if (target.ratingWritten && differs(ratings, id, *target.ratingWritten))
            stale.insert(MetaField::rating);
        if (target.orientationWritten && differs(orientations, id, *target.orientationWritten))
            stale.insert(MetaField::orientation);
        if (target.captionWritten && differs(captions, id, *target.captionWritten))
            stale.insert(MetaField::caption);
        for (auto it = target.textWritten.constBegin(); it != target.textWritten.constEnd(); ++it)
            if (differs(texts, it.key(), id, it.value()))
                stale.insert(it.key());
        for (auto it = target.listWritten.constBegin(); it != target.listWritten.constEnd(); ++it)
            if (differs(lists, it.key(), id, it.value()))
                stale.insert(it.key());
        if (target.placesWritten && differs(places, id, *target.placesWritten))
            stale.insert(MetaField::locationShown);
        // The label is compared with its value at the start of the write, read from the item
        // itself instead of a map of edits.
        if (clear.contains(MetaField::label) && item && item->label() != target.labelAtStart)
            stale.insert(MetaField::label);
        if (target.gpsTrustWritten && item) {
            const ExtendedMetadata* extended = item->extendedMetadata();
            const std::optional<QString> now = extended ? extended->gpsTrustChoice() : std::nullopt;
            if (now != target.gpsTrustChoiceAtStart)
                stale.insert(MetaField::gpsTrust);
        }

        // With rating and caption pending and written, and the caption edited again since, only
        // the rating is cleared and the caption waits for the next write.
        clear -= stale;
        const auto set = library.pendingEmbedFields->constFind(id);
        if (set != library.pendingEmbedFields->cend())
            pendingLeft.insert(id, *set - clear);
        library.embeddedSinceSave.insert(id);
        // An item that has left the catalog has its pending fields settled above, but there is no
        // record to update.
        if (!item)
            continue;

        ImageAsset& asset = items[*found];
        std::optional<AssetMetadata> record = asset.metadata();
        if (record) {
            bool changedRecord = false;
            const bool hasExtended = record->extendedMetadata.has_value();
            // Changes to the extended part go through this, so that asking for it also marks the
            // record as changed and it gets stored below.
            auto extended = [&]() -> ExtendedMetadata& {
                changedRecord = true;
                return record->extendedMetadata.edit();
            };
            // The record takes what the file now holds, even when that is stale. The separate edit
            // is dropped only when it equals the written value, as a newer one must go on covering
            // the record.
            if (target.ratingWritten && hasExtended) {
                extended().setRating(*target.ratingWritten);
                if (!stale.contains(MetaField::rating) && ratings.contains(id))
                    held.ratings.append(id);
            }
            if (target.orientationWritten) {
                // Read before the new value overwrites it. A missing orientation counts as 1, the
                // upright one.
                const int before = hasExtended && record->extendedMetadata->orientation()
                    ? int(*record->extendedMetadata->orientation())
                    : 1;
                const int turns = Orientation::extraTurns(before, *target.orientationWritten);
                if (turns % 4 != 0)
                    turnPictures.append({ id, asset.path(), turns });
                extended().setOrientation(*target.orientationWritten);
                if (!stale.contains(MetaField::orientation) && orientations.contains(id))
                    held.orientations.append(id);
            }
            // The user's choice lives in the record and not in a map of edits, so it is cleared
            // right here once the file holds it, unless it changed during the write.
            if (target.gpsTrustWritten && hasExtended) {
                extended().setGpsTrustInFile(*target.gpsTrustWritten);
                if (!stale.contains(MetaField::gpsTrust))
                    extended().setGpsTrustChoice(std::nullopt);
            }
            if (target.captionWritten && hasExtended) {
                extended().setCaption(*target.captionWritten);
                if (!stale.contains(MetaField::caption) && captions.contains(id))
                    held.captions.append(id);
            }
            if (hasExtended) {
                for (auto it = target.textWritten.constBegin(); it != target.textWritten.constEnd(); ++it) {
                    // The caption has its own map of edits and was stored above.
                    if (it.key() == MetaField::caption || !MetaFields::textKeyPath(it.key()))
                        continue;
                    storeField(extended(), it.key(), it.value());
                    if (!stale.contains(it.key()) && holds(texts, it.key(), id))
                        held.texts[it.key()].append(id);
                }
                for (auto it = target.listWritten.constBegin(); it != target.listWritten.constEnd(); ++it) {
                    // The record gets the list as the writer puts it into the file, whereas
                    // staleness was judged on the list as it was edited.
                    storeField(extended(), it.key(), MetaFieldWriter::writtenItems(it.value()));
                    if (!stale.contains(it.key()) && holds(lists, it.key(), id))
                        held.lists[it.key()].append(id);
                }
            }
            // Places are stored only when the file was really rewritten with them; otherwise the
            // record would claim places that the file does not have.
            if (target.placesWritten && !placesRefused && rewrote) {
                QList<ShownPlace> kept;
                for (ShownPlace place : *target.placesWritten) {
                    if (place.isEmpty() && !place.origin)
                        continue;
                    // Renumbers the kept places by their position. Of three places whose second is
                    // empty and has no origin, the first and third remain, with origins 0 and 1.
                    // An empty place that has an origin is kept.
                    place.origin = kept.size();
                    kept << place;
                }
                extended().setLocationShown(
                    kept.isEmpty() ? std::nullopt : std::optional<QList<ShownPlace>>(kept));
                if (!stale.contains(MetaField::locationShown) && places.contains(id))
                    held.places.append(id);
            }
            if (rewrote) {
                extended().setMetadataDate(PlistDate::fromDateTime(entry.written->metadataDate));
                record->xmpPacketBytes = entry.written->xmpPacketBytes;
            }
            // Date and size are taken over only for a file written here. A stamp of 978307201.5
            // becomes 1.5.
            if (entry.stamp && rewrote) {
                // Seconds since 1970 as a date counted from 2001, without losing the fraction.
                record->modified = PlistDate { entry.stamp->modified - 978307200.0 };
                record->modifiedFraction = entry.modifiedFraction;
                record->sizeBytes = entry.stamp->size;
                changedRecord = true;
            }
            if (changedRecord)
                asset.setMetadata(record);
        }
        if (entry.identity) {
            asset.setIdentity(entry.identity);
            applied.wrote = true;
        }
        if (entry.stamp)
            asset.setFileStamp(entry.stamp);
        // A rewritten file whose new stamp is unknown loses its stored one, which describes the
        // file before the write.
        if (entry.stamp && rewrote)
            ownWrites.append({ asset.path(), *entry.stamp });
        else if (!entry.stamp && rewrote)
            asset.setFileStamp(std::nullopt);
        // Reached only by items still in the catalog; their marks as changed are taken off at the
        // end.
        unchanged.insert(id);
    }

    // The items are published before the edits are dropped. In the other order an item would for a
    // moment show neither its edit nor the written value. The working list and pointers into it
    // must not be used after this.
    library.assets.set(std::move(items));
    // A later check takes these files as written here, not by another program.
    if (!ownWrites.isEmpty())
        WorkPool::start([ownWrites] {
            OwnWrites::shared().note(ownWrites, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
        });
    // Looks first for a real difference, so that a batch that changes no pending field leaves the
    // published map alone. The refusals and the changed marks below are handled in the same way.
    bool pendingChanges = false;
    for (auto it = pendingLeft.cbegin(); !pendingChanges && it != pendingLeft.cend(); ++it)
        pendingChanges = library.pendingEmbedFields->value(it.key()) != *it;
    if (pendingChanges)
        library.pendingEmbedFields.modify([&](ImageLibrary::IDMap<MetaFieldSet>& pending) {
            for (auto it = pendingLeft.cbegin(); it != pendingLeft.cend(); ++it) {
                if (it->isEmpty())
                    pending.remove(it.key());
                else
                    pending.insert(it.key(), *it);
            }
        });
    EditDrop::apply(library, held);
    bool refusals = false;
    for (const QUuid& id : std::as_const(refuse))
        refusals = refusals || !refusedNow.contains(id);
    for (const QUuid& id : std::as_const(unrefuse))
        refusals = refusals || refusedNow.contains(id);
    // The two sets share no id, so removing the one and adding the other cannot undo each other.
    if (refusals)
        library.locationShownRefusedIDs.modify([&](ImageLibrary::IDSet& refused) {
            for (const QUuid& id : std::as_const(unrefuse))
                refused.remove(id);
            refused.unite(refuse);
        });
    bool unmarked = false;
    for (auto it = unchanged.cbegin(); !unmarked && it != unchanged.cend(); ++it)
        unmarked = library.changedIDs->contains(*it);
    if (unmarked)
        library.changedIDs.modify([&](ImageLibrary::IDSet& changed) { changed.subtract(unchanged); });
    // Pictures made with the file's old orientation are turned to the new one.
    for (const Turn& turn : std::as_const(turnPictures))
        library.rotateCachedThumbnails(turn.id, turn.path, turn.turns);
    return applied;
}

} // namespace vt
