/*
 * Condenses a saved catalog into a Baseline, decides whether the items of now differ from it in a
 * way the user would call a change, and builds the record for a quiet write. hasRealChanges()
 * reduces both sides with sig(), which drops annotations that the file itself already holds. The
 * quiet record keeps the saved items, their order and their annotations, and takes file facts and
 * settings from now. quietMerge() builds it from the saved items, while quietMergeFromBaseline()
 * builds it from the Baseline and makes each item on demand. Both end in setWaiting() and, for
 * embedded items, keepEmbedded(), so a change to the merge rules must hold for both paths.
 */
#include "catalog/CatalogSaveModel.h"

#include "catalog/CatalogFormat.h"

#include "library/ExtendedMetadata.h"
#include "library/FileIdentityCoding.h"
#include "library/MetaField.h"
#include "platform/InParts.h"
#include "platform/RecordCompare.h"

#include <memory>
#include <vector>

namespace vt::CatalogSaveModel {

namespace {

bool sameLists(const QMap<QString, QStringList>& a, const QMap<QString, QStringList>& b)
{
    // Equal sizes are what let the loop below step both maps while testing only one for its end.
    // QMap iterates in key order, so equal maps meet key by key.
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(), other = b.cbegin(); it != a.cend(); ++it, ++other) {
        if (it.key() != other.key() || !RecordCompare::equal(it.value(), other.value()))
            return false;
    }
    return true;
}

// Works on its own copy of the list, so the caller's places keep their origins.
QList<ShownPlace> withoutOrigins(QList<ShownPlace> places)
{
    for (ShownPlace& place : places)
        place.origin.reset();
    return places;
}

// The list fields that sig() compares with the file. A list under another name always stays in the
// signature.
const QStringList& listFieldNames()
{
    static const QStringList names { QStringLiteral("keywords"), QStringLiteral("people"),
        QStringLiteral("creator"), QStringLiteral("scenes"), QStringLiteral("supplementalCategories"),
        QStringLiteral("subjectCodes") };
    return names;
}

// No metadata, an unknown name and a field without a list path all read as an empty list. An edit
// that empties the keywords of a file without keywords therefore equals the file.
QStringList fileList(const QString& name, const ExtendedMetadata* ext)
{
    if (!ext)
        return {};
    const std::optional<MetaField> field = MetaFields::fromRawValue(name);
    const MetaFields::ListPath path = field ? MetaFields::listKeyPath(*field) : nullptr;
    return path ? (ext->*path)() : QStringList();
}

// The pointer is borrowed from `meta` and must not outlive it.
const ExtendedMetadata* extOf(const std::optional<AssetMetadata>& meta)
{
    return meta ? meta->extendedMetadata.get() : nullptr;
}

QStringList pendingOf(const CatalogTile& tile)
{
    return tile.pendingEmbedFields.value_or(QStringList());
}

} // namespace

// An unset number differs from a set one, so a rating of 0 is not the same as no rating. Only
// texts, lists and places go through the looser RecordCompare.
bool TileContent::operator==(const TileContent& other) const
{
    return label == other.label && rating == other.rating && RecordCompare::equal(caption, other.caption)
        && RecordCompare::equal(fields, other.fields) && sameLists(lists, other.lists)
        && RecordCompare::equal(places, other.places) && orientation == other.orientation;
}

std::optional<QUuid> parseID(const QString& text)
{
    const QUuid id = QUuid::fromString(text);
    // fromString() gives the null id for text it cannot read, so a null result counts only when
    // the text spells out that very id.
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

quint64 placeHash(const QString& path, const std::optional<FileIdentity>& identity)
{
    const QByteArray bytes = path.toUtf8();
    // FNV-1a over the path, a marker of whether there is an identity, and the identity.
    quint64 hash = 14695981039346656037ull;
    auto add = [&hash](const char* data, qsizetype size) {
        for (qsizetype i = 0; i < size; ++i) {
            hash ^= quint8(data[i]);
            hash *= 1099511628211ull;
        }
    };
    // The extra byte is the zero that ends the QByteArray. It keeps neighbouring texts apart:
    // without it, "ab" followed by "c" would feed the same bytes as "a" followed by "bc".
    add(bytes.constData(), bytes.size() + 1);
    const char present = identity ? 1 : 0;
    add(&present, 1);
    if (identity) {
        const QByteArray volume = identity->volumeID.toUtf8();
        add(volume.constData(), volume.size() + 1);
        // A missing stored origin hashes like an empty one.
        const QByteArray origin = storedOrigin(*identity).value_or(QString()).toUtf8();
        add(origin.constData(), origin.size() + 1);
        const quint64 file = identity->fileID;
        add(reinterpret_cast<const char*>(&file), sizeof file);
    }
    return hash;
}

// Unset maps become empty ones, so an item with no edited fields compares equal to one with an
// empty map. mergeSaved() turns empty maps back into unset ones.
TileContent content(const CatalogTile& tile)
{
    TileContent result;
    result.label = tile.label;
    result.rating = tile.editedRating;
    result.caption = tile.editedCaption;
    result.fields = tile.editedFields.value_or(QMap<QString, QString>());
    result.lists = tile.editedListFields.value_or(QMap<QString, QStringList>());
    result.places = tile.editedLocationShown;
    result.orientation = tile.editedOrientation;
    return result;
}

namespace {

// What the baseline takes of one tile beyond its id and place; none for most.
struct SavedTile {
    std::optional<TileContent> content;
    std::optional<AssetMetadata> meta;
    std::optional<SavedEmbed> embed;
};

// `tiles` is a list or a CatalogTileSource: each tile is read once, on
// several threads, and only what the baseline keeps outlives it.
template <class Tiles> Baseline baselineOf(const Tiles& tiles)
{
    Baseline result;
    const qsizetype count = tiles.size();
    result.order.resize(count);
    result.places.resize(count);
    // One pointer per item, left null for an item with neither annotations nor waiting fields, so
    // a large catalog costs little here.
    std::vector<std::unique_ptr<SavedTile>> saved(static_cast<std::size_t>(count));
    // Taken before the threads start: data() on a QList may detach it, which must not happen while
    // several parts write. Each part then writes only the slots of its own range.
    std::optional<QUuid>* order = result.order.data();
    quint64* places = result.places.data();
    inParts(count, 4096, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const CatalogTile& tile = tiles.at(i);
            order[i] = parseID(tile.id);
            places[i] = placeHash(tile.path, tile.identity);
            // The place above is hashed even for an item whose id is no UUID, so `places` stays
            // parallel to `order`. Such an item gets no entry in the sets.
            if (!order[i])
                continue;
            SavedTile kept;
            if (tile.needsEmbed || tile.pendingEmbedFields)
                kept.embed = SavedEmbed { tile.needsEmbed, tile.pendingEmbedFields };
            TileContent annotations = content(tile);
            // The metadata is kept only for annotated items, because hasRealChanges() needs it
            // only to weigh saved annotations against the file.
            if (!(annotations == TileContent::empty())) {
                kept.content = std::move(annotations);
                kept.meta = tile.metadata;
            }
            if (kept.content || kept.embed)
                saved[std::size_t(i)] = std::make_unique<SavedTile>(std::move(kept));
        }
    });
    // The sets are filled in the tiles' order.
    for (qsizetype i = 0; i < count; ++i)
        if (const SavedTile* tile = saved[std::size_t(i)].get(); tile && tile->embed)
            result.embeds.insert(*order[i], *tile->embed);
    // A non-null entry implies a valid id, since the parts skip items without one; that makes the
    // dereference of `order[i]` sound. With a repeated id the later item's annotations replace the
    // earlier ones.
    for (qsizetype i = 0; i < count; ++i) {
        SavedTile* tile = saved[std::size_t(i)].get();
        if (!tile || !tile->content)
            continue;
        const QUuid& id = *order[i];
        result.annotated.insert(id, std::move(*tile->content));
        result.annotatedIDs.insert(id);
        if (tile->meta)
            result.savedMeta.insert(id, std::move(*tile->meta));
    }
    // Frees the per-item records, whose contents have been moved out or copied, before the next
    // array is allocated.
    saved.clear();
    // Told from the set, not the tile, so that an id saved twice reads the same at both places.
    result.annotatedAt.resize(std::size_t(count));
    // One char per item lets the threads write neighbouring slots at once; the packed bits of a
    // vector<bool> would share bytes.
    char* const annotatedAt = result.annotatedAt.data();
    const QSet<QUuid>& ids = result.annotatedIDs;
    inParts(count, 4096, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            annotatedAt[i] = order[i] && ids.contains(*order[i]);
    });
    return result;
}

} // namespace

Baseline baseline(const std::optional<CatalogData>& data)
{
    // The baseline is then empty, which savedPlaces() takes as unable to stand for the saved
    // items.
    if (!data || !data->tiles)
        return {};
    return baselineOf(*data->tiles);
}

Baseline baseline(const CatalogTileSource& tiles)
{
    return baselineOf(tiles);
}

// Leaves out each annotation that says what the file says, so that two contents measured against
// the same `ext` compare by what they add to it. With no `ext`, nearly everything stays; only
// empty lists of the known fields and an orientation of 1 drop out. The label has no counterpart
// in the file here and is carried over as it is.
TileSig sig(const QString& id, const TileContent& content, const ExtendedMetadata* ext)
{
    TileSig result;
    result.id = id;
    TileContent& out = result.content;
    out.label = content.label;

    out.rating = content.rating;
    // With 3 in the file, an edited rating of 3 is dropped and one of 4 stays.
    if (ext && content.rating == ext->rating())
        out.rating.reset();

    out.caption = content.caption;
    if (ext && content.caption && ext->caption() && RecordCompare::equal(*content.caption, *ext->caption()))
        out.caption.reset();

    for (auto it = content.fields.cbegin(); it != content.fields.cend(); ++it) {
        const std::optional<MetaField> field = MetaFields::fromRawValue(it.key());
        const MetaFields::TextPath path = field ? MetaFields::textKeyPath(*field) : nullptr;
        // No value from the file, for whatever reason, means the edit stays, even when its text is
        // empty.
        const std::optional<QString> fileText = path && ext ? (ext->*path)() : std::nullopt;
        if (fileText && RecordCompare::equal(*fileText, it.value()))
            continue;
        out.fields.insert(it.key(), it.value());
    }

    for (auto it = content.lists.cbegin(); it != content.lists.cend(); ++it) {
        if (listFieldNames().contains(it.key()) && RecordCompare::equal(it.value(), fileList(it.key(), ext)))
            continue;
        out.lists.insert(it.key(), it.value());
    }

    if (content.places) {
        // Origins are stripped from the result as well as for the comparison, so a difference in
        // origin alone never makes two signatures differ.
        const QList<ShownPlace> edit = withoutOrigins(*content.places);
        const bool equalsFile = ext && ext->locationShown()
            && RecordCompare::equal(edit, withoutOrigins(*ext->locationShown()));
        if (!equalsFile)
            out.places = edit;
    }

    // A file that states no orientation counts as 1: an edit to 1 is then dropped, while an edit
    // to 6 stays.
    const qint64 reference = ext ? ext->orientation().value_or(1) : 1;
    if (content.orientation && *content.orientation != reference)
        out.orientation = content.orientation;
    return result;
}

// Both sides are reduced against the same file metadata. Say 4 was saved as an edited rating, then
// written into the file and cleared as an edit: the contents differ, yet with 4 in the file both
// signatures lose the rating and no change is reported. An item missing from `current` is judged
// as having no annotations.
bool hasRealChanges(const QHash<QUuid, Current>& current, const Baseline& baseline)
{
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        // An id the baseline does not know yields empty content, so a new item without annotations
        // is no change.
        const TileContent saved = baseline.annotated.value(it.key());
        if (it->content == saved)
            continue;
        const ExtendedMetadata* ext = extOf(it->meta);
        // The saved metadata steps in only when the item has no record now. A current record
        // without extended metadata does not fall back to it.
        if (!it->meta) {
            const auto savedMeta = baseline.savedMeta.constFind(it.key());
            if (savedMeta != baseline.savedMeta.cend())
                ext = savedMeta->extendedMetadata.get();
        }
        if (!(sig(QString(), it->content, ext) == sig(QString(), saved, ext)))
            return true;
    }
    // The first loop cannot see saved annotations whose item is absent from `current`. Losing one
    // counts only if it said more than the file does.
    for (auto it = baseline.annotated.cbegin(); it != baseline.annotated.cend(); ++it) {
        if (current.contains(it.key()))
            continue;
        const auto savedMeta = baseline.savedMeta.constFind(it.key());
        const ExtendedMetadata* ext
            = savedMeta != baseline.savedMeta.cend() ? savedMeta->extendedMetadata.get() : nullptr;
        if (!(sig(QString(), TileContent::empty(), ext) == sig(QString(), it.value(), ext)))
            return true;
    }
    return false;
}

// `tile` carries the saved annotations and `now` the current ones. A field still in `waiting`
// keeps its saved value; any other is taken from `now`, even when that means becoming unset.
CatalogTile keepEmbedded(CatalogTile tile, const CatalogTile& now, const QSet<QString>& waiting)
{
    if (!waiting.contains(QStringLiteral("label")))
        tile.label = now.label;
    if (!waiting.contains(QStringLiteral("rating")))
        tile.editedRating = now.editedRating;
    if (!waiting.contains(QStringLiteral("caption")))
        tile.editedCaption = now.editedCaption;
    if (!waiting.contains(QStringLiteral("orientation")))
        tile.editedOrientation = now.editedOrientation;
    if (!waiting.contains(QStringLiteral("locationShown")))
        tile.editedLocationShown = now.editedLocationShown;

    auto merge = [&waiting](const auto& saved, const auto& current) {
        using Map = std::decay_t<decltype(*saved)>;
        const Map savedMap = saved.value_or(Map());
        const Map currentMap = current.value_or(Map());
        Map result;
        QSet<QString> keys;
        for (auto it = savedMap.cbegin(); it != savedMap.cend(); ++it)
            keys.insert(it.key());
        for (auto it = currentMap.cbegin(); it != currentMap.cend(); ++it)
            keys.insert(it.key());
        // Each key is decided on its own, and one absent from the chosen map disappears. With
        // saved keywords and people, only keywords now, and keywords waiting, the saved keywords
        // stay and people is dropped.
        for (const QString& key : keys) {
            const Map& from = waiting.contains(key) ? savedMap : currentMap;
            const auto found = from.constFind(key);
            if (found != from.cend())
                result.insert(key, found.value());
        }
        return result.isEmpty() ? std::optional<Map>() : std::optional<Map>(result);
    };
    tile.editedFields = merge(tile.editedFields, now.editedFields);
    tile.editedListFields = merge(tile.editedListFields, now.editedListFields);
    return tile;
}

namespace {

// The root of the merged record: the last saved one with the settings of now.
CatalogData mergedRoot(const CatalogData& lastSaved, const CatalogData& current)
{
    // Starting from the saved record means a root field not copied below keeps its saved value. A
    // new setting that quiet writes should store has to be added to this list.
    CatalogData result = lastSaved;
    result.tiles.reset();
    result.schemaVersion = current.schemaVersion;
    result.accessRoots = current.accessRoots;
    result.sortFieldRaw = current.sortFieldRaw;
    result.sortAscending = current.sortAscending;
    result.lastSortFieldRaw = current.lastSortFieldRaw;
    result.lastSortAscending = current.lastSortAscending;
    result.viewModeRaw = current.viewModeRaw;
    result.thumbnailSize = current.thumbnailSize;
    result.listSizeRaw = current.listSizeRaw;
    result.listColumns = current.listColumns;
    result.infoPaneWidth = current.infoPaneWidth;
    result.infoPaneTabOffset = current.infoPaneTabOffset;
    result.infoPaneExpandedSections = current.infoPaneExpandedSections;
    result.tileDetails = current.tileDetails;
    result.tileTextSizeRaw = current.tileTextSizeRaw;
    result.skippedFiles = current.skippedFiles;
    result.skippedAlertOff = current.skippedAlertOff;
    result.unreadAlertOffAt = current.unreadAlertOffAt;
    result.leftOutFiles = current.leftOutFiles;
    result.hiddenLabelClasses = current.hiddenLabelClasses;
    result.unfinishedAdd = current.unfinishedAdd;
    // Frame and display belong together, so they are replaced as a group or left as saved.
    if (current.windowFrame) {
        result.windowFrame = current.windowFrame;
        result.windowDisplayUUID = current.windowDisplayUUID;
        result.windowDisplayFrame = current.windowDisplayFrame;
    }
    return result;
}

// The fields of an item still waiting to be written into its file: those the
// saved record named (all the item names now when it said only that some
// were waiting) that still wait now.
void setWaiting(CatalogTile& tile, const SavedEmbed& saved, const QStringList& waitingNow)
{
    QStringList base;
    if (saved.pendingEmbedFields)
        base = *saved.pendingEmbedFields;
    else if (saved.needsEmbed.value_or(false))
        base = waitingNow;
    // Keeps the order of the saved list. Saved caption and rating against rating and label now
    // leaves rating: caption no longer waits, and label was not waiting in the saved record.
    QStringList kept;
    for (const QString& field : base) {
        if (waitingNow.contains(field))
            kept.append(field);
    }
    // The flag and the list are set or cleared together, so the record never claims waiting fields
    // without naming them.
    if (kept.isEmpty()) {
        tile.pendingEmbedFields.reset();
        tile.needsEmbed.reset();
    } else {
        tile.pendingEmbedFields = kept;
        tile.needsEmbed = true;
    }
}

// A saved item with the file facts of now, its waiting fields as both say,
// and the annotations written into its file since taken over when `embedded`.
void mergeTile(CatalogTile& tile, const CatalogTile& now, bool embedded)
{
    // Copied first because setWaiting() overwrites both members it is judged by.
    const SavedEmbed saved { tile.needsEmbed, tile.pendingEmbedFields };
    tile.path = now.path;
    tile.metadata = now.metadata;
    tile.identity = now.identity;
    tile.relocationDeclined = now.relocationDeclined;
    tile.hidden = now.hidden;
    tile.mediaKind = now.mediaKind;
    tile.fileStamp = now.fileStamp;
    tile.noPicture = now.noPicture;
    tile.sharpenPreview = now.sharpenPreview;
    tile.addStopped = now.addStopped;
    tile.contentType = now.contentType;
    const QStringList waitingList = pendingOf(now);
    setWaiting(tile, saved, waitingList);
    // Uses all fields waiting now, not the shorter list setWaiting() stored, since a field that
    // still waits has not reached the file and must keep its saved value. keepEmbedded() leaves
    // the stored waiting list alone.
    if (embedded)
        tile = keepEmbedded(tile, now, QSet<QString>(waitingList.cbegin(), waitingList.cend()));
}

// The same for an item of now given the annotations and waiting fields it was
// saved with: its file facts are those of now already.
void mergeSaved(CatalogTile& tile, const TileContent& saved, const SavedEmbed& embed, bool embedded)
{
    // This copy has to be taken before the annotations below are overwritten, as keepEmbedded()
    // needs the current ones. It is skipped when not embedded, where nothing would read it.
    const std::optional<CatalogTile> now = embedded ? std::optional(tile) : std::nullopt;
    const QStringList waitingList = pendingOf(tile);
    tile.label = saved.label;
    tile.editedRating = saved.rating;
    tile.editedCaption = saved.caption;
    tile.editedFields = saved.fields.isEmpty() ? std::nullopt : std::optional(saved.fields);
    tile.editedListFields = saved.lists.isEmpty() ? std::nullopt : std::optional(saved.lists);
    tile.editedLocationShown = saved.places;
    tile.editedOrientation = saved.orientation;
    setWaiting(tile, embed, waitingList);
    if (now)
        tile = keepEmbedded(tile, *now, QSet<QString>(waitingList.cbegin(), waitingList.cend()));
}

} // namespace

// The saved list decides which items exist and in what order. An item added since is not written,
// and one removed since stays as it was saved.
CatalogData quietMerge(
    const CatalogData& lastSaved, const CatalogData& current, const QSet<QString>& embedded)
{
    CatalogData result = mergedRoot(lastSaved, current);
    if (!lastSaved.tiles)
        return result;
    result.tiles = lastSaved.tiles;

    // Points into `current.tiles`, which stays unchanged during the call. When an id occurs twice,
    // the first item wins, as in savedPlaces().
    QHash<QString, const CatalogTile*> byID;
    if (current.tiles) {
        byID.reserve(current.tiles->size());
        for (const CatalogTile& tile : *current.tiles) {
            if (!byID.contains(tile.id))
                byID.insert(tile.id, &tile);
        }
    }
    for (CatalogTile& tile : *result.tiles) {
        if (const CatalogTile* now = byID.value(tile.id))
            mergeTile(tile, *now, embedded.contains(tile.id));
    }
    return result;
}

namespace {

// Where each saved item stands among the current ones; none when the baseline
// cannot stand for the saved items.
std::optional<std::vector<qsizetype>> savedPlaces(const QList<QUuid>& currentIDs, const Baseline& baseline)
{
    // A saved record without items is small: read again, it tells whether it had a list at all.
    if (baseline.order.isEmpty())
        return std::nullopt;
    QHash<QUuid, qsizetype> byID;
    byID.reserve(currentIDs.size());
    for (qsizetype i = 0; i < currentIDs.size(); ++i)
        if (!currentIDs.at(i).isNull() && !byID.contains(currentIDs.at(i)))
            byID.insert(currentIDs.at(i), i);
    std::vector<qsizetype> places;
    places.reserve(std::size_t(baseline.order.size()));
    QSet<QUuid> seen;
    seen.reserve(baseline.order.size());
    for (const std::optional<QUuid>& id : baseline.order) {
        const auto at = id ? byID.constFind(*id) : byID.cend();
        // An unset id has already been sent to cend(), so the second test never dereferences it.
        if (at == byID.cend() || seen.contains(*id))
            return std::nullopt;
        seen.insert(*id);
        places.push_back(*at);
    }
    return places;
}

// What the merge of one item reads of the baseline.
struct SavedItems {
    QList<std::optional<QUuid>> order;
    QHash<QUuid, TileContent> annotated;
    QHash<QUuid, SavedEmbed> embeds;
    QSet<QString> embedded;

    // `at` is the position in the saved order, not the index among the current items. Items
    // without an entry get empty annotations and no waiting fields, which clears any unsaved edits
    // from the record.
    void merge(CatalogTile& tile, qsizetype at) const
    {
        const QUuid& id = *order.at(at);
        mergeSaved(tile, annotated.value(id), embeds.value(id), embedded.contains(tile.id));
    }
};

} // namespace

std::optional<QuietRecord> quietMergeFromBaseline(const CatalogData& lastSavedRoot,
    const CatalogData& currentRoot, const CatalogTileSource& current, const QList<QUuid>& currentIDs,
    const Baseline& baseline, const QSet<QString>& embedded)
{
    std::optional<std::vector<qsizetype>> places = savedPlaces(currentIDs, baseline);
    if (!places)
        return std::nullopt;
    QuietRecord result;
    result.root = mergedRoot(lastSavedRoot, currentRoot);
    result.root.tiles.reset();
    result.ids.reserve(baseline.order.size());
    for (const std::optional<QUuid>& id : baseline.order)
        result.ids.append(*id);
    // Held by shared pointer so that the source below can outlive the arguments of this call. The
    // Qt containers inside share their data with the baseline until one side changes.
    auto saved = std::make_shared<const SavedItems>(
        SavedItems { baseline.order, baseline.annotated, baseline.embeds, embedded });
    auto at = std::make_shared<const std::vector<qsizetype>>(std::move(*places));
    // Makes one merged item per request and stores none. `at` leads to the current item, while
    // merge() takes the saved position `i`; mixing up the two indexes would give items each
    // other's annotations.
    result.tiles = CatalogTileSource(qsizetype(at->size()), [current, saved, at](qsizetype i) {
        CatalogTile tile = current.at((*at)[std::size_t(i)]);
        saved->merge(tile, i);
        return tile;
    });
    return result;
}

CatalogBytes QuietRecord::bytes(const KeptFields* kept) const
{
    // Turns on whether a source is set, not on how many items it has.
    return tiles ? CatalogFormat::encodeStreamed(root, *tiles, kept)
                 : CatalogFormat::encodeStreamed(root, kept);
}

} // namespace vt::CatalogSaveModel
