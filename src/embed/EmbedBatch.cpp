#include "embed/EmbedBatch.h"

#include "embed/MetaFieldWriter.h"
#include "filestate/OwnWrites.h"
#include "library/ImageLibrary.h"
#include "library/Orientation.h"

#include <QDateTime>
#include <QThreadPool>

#include <cmath>
#include <type_traits>

namespace vt {

namespace {

// Stores a text or list into the extended metadata field that a MetaField edits.
template <class Value> void storeField(ExtendedMetadata& extended, MetaField field, const Value& value)
{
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

template <class T> bool differs(const ImageLibrary::IDMap<T>& map, const QUuid& id, const T& written)
{
    const auto found = map.constFind(id);
    return found == map.constEnd() || !(*found == written);
}

} // namespace

EmbedApplied EmbedBatch::apply(ImageLibrary& library, const QList<EmbedWritten>& batch)
{
    EmbedApplied applied;
    if (batch.isEmpty())
        return applied;

    ImageLibrary::Items items = library.assets.get();
    QHash<QUuid, qsizetype> index;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!index.contains(items[i].id()))
            index.insert(items[i].id(), i);
    auto pending = library.pendingEmbedFields.get();
    auto ratings = library.editedRatings.get();
    auto orientations = library.editedOrientations.get();
    auto captions = library.editedCaptions.get();
    auto texts = library.editedTextFields.get();
    auto lists = library.editedListFields.get();
    auto places = library.editedLocationShown.get();
    ImageLibrary::IDSet refused = library.locationShownRefusedIDs.get();
    ImageLibrary::IDSet changed = library.changedIDs.get();
    ImageLibrary::IDSet embedded = library.embeddedSinceSave;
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
        const bool rewrote = entry.written && entry.written->wroteFile;
        if (!entry.written || entry.written->wroteFile)
            ++applied.embedded;
        MetaFieldSet clear = target.clearFields;

        const bool placesRefused = entry.written && entry.written->locationShownRefused;
        if (placesRefused) {
            clear.remove(MetaField::locationShown);
            refused.insert(id);
        } else if (target.placesWritten) {
            refused.remove(id);
        }

        const auto found = index.constFind(id);
        const ImageAsset* item = found == index.constEnd() ? nullptr : &items[*found];
        MetaFieldSet stale;
        if (target.ratingWritten && differs(ratings, id, *target.ratingWritten))
            stale.insert(MetaField::rating);
        if (target.orientationWritten && differs(orientations, id, *target.orientationWritten))
            stale.insert(MetaField::orientation);
        if (target.captionWritten && differs(captions, id, *target.captionWritten))
            stale.insert(MetaField::caption);
        for (auto it = target.textWritten.constBegin(); it != target.textWritten.constEnd(); ++it)
            if (differs(texts.value(it.key()), id, it.value()))
                stale.insert(it.key());
        for (auto it = target.listWritten.constBegin(); it != target.listWritten.constEnd(); ++it)
            if (differs(lists.value(it.key()), id, it.value()))
                stale.insert(it.key());
        if (target.placesWritten && differs(places, id, *target.placesWritten))
            stale.insert(MetaField::locationShown);
        if (clear.contains(MetaField::label) && item && item->label() != target.labelAtStart)
            stale.insert(MetaField::label);
        if (target.gpsTrustWritten && item) {
            const ExtendedMetadata* extended = item->extendedMetadata();
            const std::optional<QString> now = extended ? extended->gpsTrustChoice() : std::nullopt;
            if (now != target.gpsTrustChoiceAtStart)
                stale.insert(MetaField::gpsTrust);
        }

        clear -= stale;
        const auto set = pending.find(id);
        if (set != pending.end()) {
            *set -= clear;
            if (set->isEmpty())
                pending.erase(set);
        }
        embedded.insert(id);
        if (!item)
            continue;

        ImageAsset& asset = items[*found];
        std::optional<AssetMetadata> record = asset.metadata();
        if (record) {
            bool changedRecord = false;
            const bool hasExtended = record->extendedMetadata.has_value();
            auto extended = [&]() -> ExtendedMetadata& {
                changedRecord = true;
                return record->extendedMetadata.edit();
            };
            if (target.ratingWritten && hasExtended) {
                extended().setRating(*target.ratingWritten);
                if (!stale.contains(MetaField::rating))
                    ratings.remove(id);
            }
            if (target.orientationWritten) {
                const int before = hasExtended && record->extendedMetadata->orientation()
                    ? int(*record->extendedMetadata->orientation())
                    : 1;
                const int turns = Orientation::extraTurns(before, *target.orientationWritten);
                if (turns % 4 != 0)
                    turnPictures.append({ id, asset.path(), turns });
                extended().setOrientation(*target.orientationWritten);
                if (!stale.contains(MetaField::orientation))
                    orientations.remove(id);
            }
            if (target.gpsTrustWritten && hasExtended) {
                extended().setGpsTrustInFile(*target.gpsTrustWritten);
                if (!stale.contains(MetaField::gpsTrust))
                    extended().setGpsTrustChoice(std::nullopt);
            }
            if (target.captionWritten && hasExtended) {
                extended().setCaption(*target.captionWritten);
                if (!stale.contains(MetaField::caption))
                    captions.remove(id);
            }
            if (hasExtended) {
                for (auto it = target.textWritten.constBegin(); it != target.textWritten.constEnd(); ++it) {
                    if (it.key() == MetaField::caption || !MetaFields::textKeyPath(it.key()))
                        continue;
                    storeField(extended(), it.key(), it.value());
                    if (stale.contains(it.key()))
                        continue;
                    auto map = texts.find(it.key());
                    if (map != texts.end()) {
                        map->remove(id);
                        if (map->isEmpty())
                            texts.erase(map);
                    }
                }
                for (auto it = target.listWritten.constBegin(); it != target.listWritten.constEnd(); ++it) {
                    storeField(extended(), it.key(), MetaFieldWriter::writtenItems(it.value()));
                    if (stale.contains(it.key()))
                        continue;
                    auto map = lists.find(it.key());
                    if (map != lists.end()) {
                        map->remove(id);
                        if (map->isEmpty())
                            lists.erase(map);
                    }
                }
            }
            if (target.placesWritten && !placesRefused && rewrote) {
                QList<ShownPlace> kept;
                for (ShownPlace place : *target.placesWritten) {
                    if (place.isEmpty() && !place.origin)
                        continue;
                    place.origin = kept.size();
                    kept << place;
                }
                extended().setLocationShown(
                    kept.isEmpty() ? std::nullopt : std::optional<QList<ShownPlace>>(kept));
                if (!stale.contains(MetaField::locationShown))
                    places.remove(id);
            }
            if (rewrote) {
                extended().setMetadataDate(PlistDate::fromDateTime(entry.written->metadataDate));
                record->xmpPacketBytes = entry.written->xmpPacketBytes;
            }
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
        if (entry.stamp && rewrote)
            ownWrites.append({ asset.path(), *entry.stamp });
        else if (!entry.stamp && rewrote)
            asset.setFileStamp(std::nullopt);
        changed.remove(id);
    }

    library.assets.set(std::move(items));
    // A later check takes these files as written here, not by another program.
    if (!ownWrites.isEmpty())
        QThreadPool::globalInstance()->start([ownWrites] {
            OwnWrites::shared().note(ownWrites, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
        });
    library.pendingEmbedFields.set(std::move(pending));
    library.editedRatings.set(std::move(ratings));
    library.editedOrientations.set(std::move(orientations));
    library.editedCaptions.set(std::move(captions));
    library.editedTextFields.set(std::move(texts));
    library.editedListFields.set(std::move(lists));
    library.editedLocationShown.set(std::move(places));
    library.locationShownRefusedIDs.set(std::move(refused));
    if (changed != library.changedIDs.get())
        library.changedIDs.set(std::move(changed));
    library.embeddedSinceSave = std::move(embedded);
    // Pictures made with the file's old orientation are turned to the new one.
    for (const Turn& turn : std::as_const(turnPictures))
        library.rotateCachedThumbnails(turn.id, turn.path, turn.turns);
    return applied;
}

} // namespace vt
