/*
 * Converts between a library in memory and the record a catalog stores. For saving, buildRoot()
 * collects the settings and tiles() takes a snapshot from which each tile is made when asked for.
 * For opening, pendingOpen() works in two stages: make() handles tiles independently on several
 * threads, then a pass in tile order settles new ids, content types and edits. apply() finally
 * moves the result into the library, pictures before items and items before edits. Fields are
 * mostly left unset when there is nothing to tell, and reading puts defaults in their place.
 */
#include "catalog/CatalogRecord.h"

#include "library/ImageLibrary.h"
#include "library/LibraryFilter.h"
#include "library/LibraryViewSettings.h"
#include "library/MetaColumnTable.h"
#include "library/PaneSections.h"
#include "library/PositionIndex.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "metadata/MediaKind.h"
#include "platform/InParts.h"
#include "platform/PathText.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <system_error>
#include <vector>

namespace vt::CatalogRecord {

namespace {

QString uuidText(const QUuid& id)
{
    // The same form in each tile, whatever the case of the id text it was read from.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QList<double> rectList(const QRectF& rect)
{
    // The order x, y, width, height is part of the stored form; holdsWindow() compares against
    // lists made here.
    return { rect.x(), rect.y(), rect.width(), rect.height() };
}

template <class T> QList<T> sortedList(const QSet<T>& set)
{
    // Sets have no fixed order. Sorting makes equal sets give equal lists, so an unchanged setting
    // does not look changed in the record.
    QList<T> list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}

// What a tile reads of the library besides its item, copied when a save
// begins: the copies share the library's tables until it changes them.
struct TileState {
    ImageLibrary::IDMap<MetaFieldSet> pendingEmbedFields;
    ImageLibrary::IDSet hidden;
    ImageLibrary::IDMap<int> ratings;
    ImageLibrary::IDMap<QString> captions;
    QHash<MetaField, ImageLibrary::IDMap<QString>> texts;
    QHash<MetaField, ImageLibrary::IDMap<QStringList>> lists;
    ImageLibrary::IDMap<QList<ShownPlace>> places;
    ImageLibrary::IDMap<int> orientations;
    QSet<QUuid> provisional;
    ImageLibrary::IDSet stopped;

    // Reads the library's present values once; tileOf() then works from these copies and the item
    // alone, without going back to the library.
    explicit TileState(const ImageLibrary& library)
        : pendingEmbedFields(library.pendingEmbedFields.get())
        , hidden(library.individuallyHiddenIDs.get())
        , ratings(library.editedRatings.get())
        , captions(library.editedCaptions.get())
        , texts(library.editedTextFields.get())
        , lists(library.editedListFields.get())
        , places(library.editedLocationShown.get())
        , orientations(library.editedOrientations.get())
        , provisional(library.thumbnailStore.provisionalIDs)
        , stopped(library.stoppedIDs)
    {
    }
};

CatalogTile tileOf(const TileState& state, const ImageAsset& asset)
{
    // Flags are set only when true and edits only when there is one, so an untouched item gives a
    // small tile. takeEdits() and make() read an unset flag as false.
    const QUuid& id = asset.id();
    CatalogTile tile;
    tile.id = uuidText(id);
    tile.path = asset.path();
    tile.metadata = asset.metadata();
    tile.identity = asset.identity();
    if (asset.relocationDeclined())
        tile.relocationDeclined = true;
    if (asset.label())
        tile.label = LabelColors::rawValue(*asset.label());
    const MetaFieldSet pending = state.pendingEmbedFields.value(id);
    // Both forms are written: the plain flag and the exact list of fields. make() goes by the list
    // when there is one.
    if (!pending.isEmpty()) {
        tile.needsEmbed = true;
        QStringList names;
        for (MetaField field : pending)
            names.append(MetaFields::rawValue(field));
        // Sorted by name, so the stored list does not depend on the order in which the set is
        // walked.
        names.sort();
        tile.pendingEmbedFields = names;
    }
    if (state.hidden.contains(id))
        tile.hidden = true;
    // Looked up with constFind() rather than value(), so that an edit to 0 or to an empty text is
    // stored as an edit and not mistaken for no edit.
    if (auto it = state.ratings.constFind(id); it != state.ratings.constEnd())
        tile.editedRating = *it;
    if (auto it = state.captions.constFind(id); it != state.captions.constEnd())
        tile.editedCaption = *it;
    QMap<QString, QString> texts;
    // The library keeps one map per field, the tile one map per item, so this turns the table
    // around: each field is asked for this id, and a field without it adds no key.
    for (auto field = state.texts.cbegin(); field != state.texts.cend(); ++field)
        if (auto it = field->constFind(id); it != field->constEnd())
            texts.insert(MetaFields::rawValue(field.key()), *it);
    if (!texts.isEmpty())
        tile.editedFields = texts;
    if (auto it = state.places.constFind(id); it != state.places.constEnd())
        tile.editedLocationShown = *it;
    QMap<QString, QStringList> lists;
    for (auto field = state.lists.cbegin(); field != state.lists.cend(); ++field)
        if (auto it = field->constFind(id); it != field->constEnd())
            lists.insert(MetaFields::rawValue(field.key()), *it);
    if (!lists.isEmpty())
        tile.editedListFields = lists;
    // Stored for videos alone; for a tile without it make() works out the kind from the path.
    if (asset.mediaKind() == MediaKind::video)
        tile.mediaKind = MediaKind(MediaKind::video).rawValue();
    tile.fileStamp = asset.fileStamp();
    if (auto it = state.orientations.constFind(id); it != state.orientations.constEnd())
        tile.editedOrientation = *it;
    tile.noPicture = asset.noPicture();
    if (state.provisional.contains(id))
        tile.sharpenPreview = true;
    if (state.stopped.contains(id))
        tile.addStopped = true;
    tile.contentType = asset.contentType();
    return tile;
}

bool insideAnyRoot(const QString& path, const QList<AccessRoot>& roots)
{
    // With no roots this is false, so no path counts as inside.
    return std::any_of(roots.cbegin(), roots.cend(),
        [&](const AccessRoot& root) { return PathText::isInside(path, root.path); });
}

// Fields to write that reading did not take over, told in one line for all.
struct SkippedEmbeds {
    // Counts the items, not their fields; the path of the first one is enough for the log line.
    qsizetype outsideRoots = 0;
    QString firstOutside;
};

// The tile's part of the edit maps and flags, under the id it keeps.
void takeEdits(const CatalogTile& tile, const QUuid& id, Read& read)
{
    PendingOpen& pending = read.pending;
    // A stored false and a missing value mean the same here: the id is simply not put into the
    // set.
    if (tile.hidden.value_or(false))
        pending.individuallyHiddenIDs.insert(id);
    if (tile.sharpenPreview.value_or(false))
        read.sharpenOnOpen.insert(id);
    if (tile.addStopped.value_or(false))
        read.stoppedOnOpen.insert(id);
    if (tile.editedRating)
        // Kept as stored: only what is shown and sorted is held to the stars.
        pending.editedRatings.insert(id,
            int(std::clamp<qint64>(
                *tile.editedRating, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    // Orientations run from 1 to 8. A stored 0 or 9 is dropped rather than clamped, as the nearest
    // number would turn the picture in a way nobody chose.
    if (tile.editedOrientation && *tile.editedOrientation >= 1 && *tile.editedOrientation <= 8)
        pending.editedOrientations.insert(id, int(*tile.editedOrientation));
    if (tile.editedCaption)
        pending.editedCaptions.insert(id, *tile.editedCaption);
    // A field name that MetaFields does not know is passed over; the other fields of the tile are
    // still taken.
    if (tile.editedFields)
        for (auto it = tile.editedFields->cbegin(); it != tile.editedFields->cend(); ++it)
            if (const std::optional<MetaField> field = MetaFields::fromRawValue(it.key()))
                pending.editedTexts[*field].insert(id, it.value());
    if (tile.editedLocationShown)
        pending.editedPlaces.insert(id, *tile.editedLocationShown);
    if (tile.editedListFields)
        for (auto it = tile.editedListFields->cbegin(); it != tile.editedListFields->cend(); ++it)
            if (const std::optional<MetaField> field = MetaFields::fromRawValue(it.key()))
                pending.editedLists[*field].insert(id, it.value());
}

// What a tile gives on its own, without the other tiles or shared state, so
// that tiles are made on several threads.
struct Made {
    QUuid id; // as stored; null when it is not a UUID
    bool absolute = false;
    QString path; // canonical, under moved roots
    MediaKind kind = MediaKind::image;
    MetaFieldSet embed; // fields to write into the file
    bool embedInside = false; // the file lies in a folder of the catalog
    // Made here unless its type depends on remembered content types.
    std::optional<ImageAsset> asset;
    // The item is whole: the tile adds nothing to the edit maps, the content
    // types or the fields to write, so only a new id could change it.
    bool whole = false;
};

// Whether the tile holds any edit or flag that reading takes into the maps.
bool hasEdits(const CatalogTile& tile)
{
    // Asks whether a value is there, not what it is. A stored “hidden: false” counts too, which
    // merely sends the tile through the slower path in itemOf().
    return tile.hidden || tile.sharpenPreview || tile.addStopped || tile.editedRating
        || tile.editedOrientation || tile.editedCaption || tile.editedFields || tile.editedLocationShown
        || tile.editedListFields;
}

ImageAsset assetOf(const CatalogTile& tile, const QUuid& id, const Made& made,
    const std::optional<QString>& contentType, const QString& fileExtension, const VolumesRoot& volumesRoot)
{
    // The volume is looked up for the rebased path, not the stored one. Without a lookup function
    // the item gets no volume root.
    std::optional<QString> volumeRoot;
    if (volumesRoot)
        volumeRoot = volumesRoot(made.path);
    // The id comes as its own argument because a tile with a repeated or unreadable id gets
    // another one than made.id.
    ImageAsset asset(id, made.path, fileExtension, contentType, volumeRoot, made.kind);
    asset.setMetadata(tile.metadata);
    if (tile.label)
        asset.setLabel(LabelColors::fromRawValue(*tile.label));
    asset.setIdentity(tile.identity);
    asset.setRelocationDeclined(tile.relocationDeclined.value_or(false));
    asset.setFileStamp(tile.fileStamp);
    asset.setNoPicture(tile.noPicture);
    return asset;
}

Made make(const CatalogTile& tile, const ResolvedRoots& roots, const VolumesRoot& volumesRoot)
{
    Made made;
    // A text that is no UUID gives a null id, which renamedTiles() takes as the sign that a new
    // one is needed.
    made.id = QUuid::fromString(tile.id);
    made.absolute = tile.path.startsWith(QLatin1Char('/'));
    // The rest needs an absolute path. The tile is not reported here, as this runs on several
    // threads; itemOf() does that in tile order.
    if (!made.absolute)
        return made;
    // Made canonical before it is rebased, because the moved roots are matched as plain text.
    made.path = rebased(PathText::canonical(tile.path), roots.moved);
    std::optional<MediaKind> kind;
    if (tile.mediaKind)
        kind = MediaKind::fromRawValue(*tile.mediaKind);
    // A kind that is missing or not known falls back to what the path tells.
    made.kind = kind ? *kind : MediaKind::of(made.path);

    // Fields waiting to be written are taken over for images alone; for a video embed stays empty
    // whatever the tile says.
    if (made.kind == MediaKind::image) {
        // The list wins over the older flag, even when it is empty: needsEmbed with an empty list
        // gives no fields to write.
        if (tile.pendingEmbedFields) {
            for (const QString& name : *tile.pendingEmbedFields)
                if (const std::optional<MetaField> field = MetaFields::fromRawValue(name))
                    made.embed.insert(*field);
        } else if (tile.needsEmbed.value_or(false)) {
            // The form older catalogs wrote.
            made.embed.insert(MetaField::label);
            // That form names no fields, so they are derived: a flagged tile with an edited rating
            // but no edited caption gives label and rating.
            if (tile.editedRating)
                made.embed.insert(MetaField::rating);
            if (tile.editedCaption)
                made.embed.insert(MetaField::caption);
        }
        // Only the types that take an orientation are written one.
        if (!ImageLibrary::orientationWritableExtensions().contains(MediaFormats::ext(made.path)))
            made.embed.remove(MetaField::orientation);
        // The roots are searched only for tiles that have something to write.
        if (!made.embed.isEmpty())
            made.embedInside = insideAnyRoot(made.path, roots.roots);
    }
    const QString extension = ImageAsset::extensionOf(made.path);
    // A tile with its own content type must first be remembered, and a path without an extension
    // may need a remembered type. Both depend on other tiles, so their items are left to itemOf().
    if (!tile.contentType && !extension.isEmpty()) {
        made.asset = assetOf(tile, made.id, made, std::nullopt, extension, volumesRoot);
        // For example, /p/a.jpg with no stored type, no edits and nothing to write is whole, and
        // pendingOpen() can take the item as it is. With an edited caption the item is still made
        // here, but the tile must be looked at again for the edit maps.
        made.whole = made.embed.isEmpty() && !hasEdits(tile);
    }
    return made;
}

// Which tiles must get a new id: those whose id is not a UUID, and those that
// repeat the id of an earlier tile. The ids are shared out by their hash, each
// share checked on a thread of its own in the order of the tiles, so the first
// tile of an id keeps it whatever thread sees it.
std::vector<char> renamedTiles(const std::vector<Made>& made)
{
    const qsizetype count = qsizetype(made.size());
    // One char per tile and not bool: vector<bool> packs its entries into shared bits, which
    // threads writing neighbouring tiles would disturb.
    std::vector<char> renamed(made.size(), 0);
    std::vector<quint32> shares(made.size());
    inParts(count, 16384, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const QUuid& id = made[std::size_t(i)].id;
            // Null ids are marked in this first pass, so the search for repeats below skips them
            // and they do not count as repeats of each other.
            renamed[std::size_t(i)] = id.isNull();
            shares[std::size_t(i)] = quint32(PositionIndex::shareOf(id));
        }
    });
    // The sixteen shares of the position index: shared by the low bits of the
    // hash, each set would use one bucket in sixteen.
    constexpr qsizetype kShares = 16;
    // One share per part. Equal ids have equal hashes and so fall into the same share, which is
    // why no repeat can be missed between two sets.
    inParts(kShares, 1, [&](qsizetype from, qsizetype to) {
        for (qsizetype share = from; share < to; ++share) {
            QSet<QUuid> seen;
            // Room for an even spread: a million tiles reserve 62501 places in each set.
            seen.reserve(count / kShares + 1);
            // Walks the whole list for each share, from first to last, so that the earliest tile
            // with an id is the one that keeps it.
            for (qsizetype i = 0; i < count; ++i) {
                if (renamed[std::size_t(i)] || shares[std::size_t(i)] != quint32(share))
                    continue;
                const qsizetype before = seen.size();
                seen.insert(made[std::size_t(i)].id);
                // A set that did not grow already had the id. For ids A, B, A within one share the
                // sizes go 1, 2, 2, and the third tile is marked.
                renamed[std::size_t(i)] = seen.size() == before;
            }
        }
    });
    return renamed;
}

// The item of one made tile under the id it keeps, with its part of the edit
// maps; none when the tile cannot stand for a file. In the order of the tiles:
// content types remembered by earlier tiles count.
std::optional<ImageAsset> itemOf(const CatalogTile& tile, const QUuid& id, Made& made, Read& read,
    SkippedEmbeds& skipped, const VolumesRoot& volumesRoot)
{
    // Checked before the edits are taken, so that a tile left out leaves no edits behind for an id
    // without an item.
    if (!made.absolute) {
        read.mended.append(
            QStringLiteral("item %1 left out: its path “%2” is not absolute").arg(tile.id, tile.path));
        return std::nullopt;
    }
    takeEdits(tile, id, read);
    const QString& path = made.path;
    // Remembered even when the path has an extension, as a later tile may ask for the same path.
    if (tile.contentType)
        ContentType::remember(path, *tile.contentType);
    // Fields for a file outside the catalog's folders are not taken over, only counted; the edits
    // themselves were already taken above.
    if (!made.embed.isEmpty()) {
        if (made.embedInside)
            read.pending.pendingEmbedFields.insert(id, made.embed);
        else if (skipped.outsideRoots++ == 0)
            skipped.firstOutside = path;
    }
    // The prepared item has its id built in, so it serves only when the tile keeps its own. A
    // renamed tile falls through and is made again under the new id.
    if (made.asset && made.id == id)
        return std::move(made.asset);

    const QString extension = ImageAsset::extensionOf(path);
    std::optional<QString> contentType;
    QString fileExtension = extension;
    // Only a path without an extension needs a type from elsewhere: the tile's own first, then one
    // remembered for the path. The code then stands in for the extension as well. If neither is
    // there, the item is made with an empty extension.
    if (extension.isEmpty()) {
        const std::optional<QString> code = tile.contentType ? tile.contentType : ContentType::known(path);
        if (code && !code->isEmpty()) {
            ContentType::remember(path, *code);
            contentType = code;
            fileExtension = *code;
        }
    }
    return assetOf(tile, id, made, contentType, fileExtension, volumesRoot);
}

} // namespace

bool holdsWindow(const CatalogData& data, const WindowPlace& window)
{
    // Compared number by number without tolerance: a window moved by a single point no longer
    // counts as the one in the record.
    if (data.windowFrame != rectList(window.frame))
        return false;
    // Without a display the record must hold neither its id nor its frame; one of them left over
    // counts as a difference.
    if (!window.display)
        return !data.windowDisplayUUID && !data.windowDisplayFrame;
    return data.windowDisplayUUID == window.display->uuid
        && data.windowDisplayFrame == rectList(window.display->frame);
}

CatalogTileSource tiles(const ImageLibrary& library)
{
    // The state is shared, not copied, by the copies of the function below, and being const it
    // stays as it was when the source was made.
    auto state = std::make_shared<const TileState>(library);
    const ImageLibrary::Items items = library.assets.get();
    return CatalogTileSource(items.size(),
        [state = std::move(state), items](qsizetype i) { return tileOf(*state, items.at(i)); });
}

CatalogData build(const ImageLibrary& library, const std::optional<QString>& catalogID,
    const std::optional<WindowPlace>& window)
{
    CatalogData data = buildRoot(library, catalogID, window);
    // Makes all tiles at once and holds them in memory; callers that can work tile by tile use
    // buildRoot() with tiles() instead.
    data.tiles = tiles(library).list();
    return data;
}

CatalogData buildRoot(const ImageLibrary& library, const std::optional<QString>& catalogID,
    const std::optional<WindowPlace>& window)
{
    // The tiles stay unset in the result; they come from tiles() or build().
    CatalogData data;
    // Without a known window the frame and display fields stay unset.
    if (window) {
        data.windowFrame = rectList(window->frame);
        if (window->display) {
            data.windowDisplayUUID = window->display->uuid;
            data.windowDisplayFrame = rectList(window->display->frame);
        }
    }
    QList<CatalogAccessRoot> roots;
    for (const AccessRoot& root : library.accessRoots())
        roots.append({ root.bookmark, root.path });
    data.accessRoots = roots;

    // Stored only when there is a sort field; reading takes its absence as no sorting. The
    // direction is stored either way.
    if (library.sortField.get())
        data.sortFieldRaw = SortFields::rawValue(*library.sortField.get());
    data.sortAscending = library.sortAscending.get();
    if (library.lastSortField.get())
        data.lastSortFieldRaw = SortFields::rawValue(*library.lastSortField.get());
    data.lastSortAscending = library.lastSortAscending.get();

    data.viewModeRaw = ViewModes::rawValue(library.viewMode.get());
    data.thumbnailSize = library.thumbnailSize.get();
    data.listSizeRaw = ListSizes::rawValue(library.listSize.get());
    data.listColumns = library.listColumns.get();
    data.infoPaneWidth = library.infoPaneWidth.get();
    data.infoPaneTabOffset = library.infoPaneTabOffset.get();
    // Stored even when empty: a missing list is read as all sections open, an empty one as none.
    data.infoPaneExpandedSections = sortedList(library.infoPaneExpandedSections.get());
    data.catalogID = catalogID;
    data.tileDetails = library.tileDetails.get().rawValue;
    data.tileTextSizeRaw = library.tileTextSize.get().rawValue();

    // These are written only when there is something to say; pendingOpen() reads a missing list as
    // empty and a missing flag as false.
    if (!library.skippedFiles.get().isEmpty())
        data.skippedFiles = library.skippedFiles.get();
    if (library.skippedAlertOff.get())
        data.skippedAlertOff = true;
    if (library.unreadAlertOffAt)
        data.unreadAlertOffAt = library.unreadAlertOffAt;
    if (!library.leftOutFiles.get().isEmpty())
        data.leftOutFiles = library.leftOutFiles.get();
    // Widened to the 64-bit numbers of the record after sorting; pendingOpen() narrows them back
    // once it has checked their range.
    QList<qint64> classes;
    for (int labelClass : sortedList(library.hiddenLabelClasses.get()))
        classes.append(labelClass);
    data.hiddenLabelClasses = classes;
    data.unfinishedAdd = library.unfinishedAdd.get();

    data.schemaVersion = CatalogData::kSchemaVersion;
    data.formatVersion.reset();
    return data;
}

QString rebased(const QString& path, const QList<std::pair<QString, QString>>& moved)
{
    // The first pair that fits decides, and its result is not matched against the pairs after it.
    // Without a fit the path comes back unchanged.
    for (const auto& [stored, now] : moved) {
        if (path == stored)
            return now;
        // The slash keeps the match to whole folder names. With /a/Photos moved to /b/Photos,
        // /a/Photos/x.jpg becomes /b/Photos/x.jpg, while /a/Photos2/x.jpg stays. The size check
        // makes sure there is a character to look at.
        if (path.startsWith(stored) && path.size() > stored.size()
            && path.at(stored.size()) == QLatin1Char('/'))
            return now + path.mid(stored.size());
    }
    return path;
}

Read pendingOpen(const CatalogData& data, const ResolvedRoots& roots, TileDetails gridDefault,
    const VolumesRoot& volumesRoot)
{
    Read read;
    PendingOpen& pending = read.pending;
    pending.roots = roots.roots;
    pending.needsResave = roots.needsResave;

    SkippedEmbeds skipped;
    // Read in place: a copy of the list would be made whole on the first step of the loop.
    static const QList<CatalogTile> none;
    const QList<CatalogTile>& tiles = data.tiles ? *data.tiles : none;
    // One slot per tile, so each thread fills the slots of its own range and the order of the
    // tiles is kept without sorting.
    std::vector<Made> made(std::size_t(tiles.size()));
    inParts(tiles.size(), 4096, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            made[std::size_t(i)] = make(tiles.at(i), roots, volumesRoot);
    });
    // Needs the ids of all tiles, so it waits until each has been made.
    const std::vector<char> renamed = renamedTiles(made);
    pending.assets.reserve(tiles.size());
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        Made& tileMade = made[std::size_t(i)];
        // Most items are whole already: taken over without looking at their tile again.
        if (tileMade.whole && !renamed[std::size_t(i)]) {
            pending.assets.append(std::move(*tileMade.asset));
            continue;
        }
        // Counts the tiles that could not be taken over as they were and went through itemOf().
        ++read.tilesInOrder;
        const CatalogTile& tile = tiles.at(i);
        QUuid id = tileMade.id;
        // The new id is set before itemOf() runs, so the tile's edits and flags are filed under it
        // and not under the id of the earlier tile.
        if (renamed[std::size_t(i)]) {
            // A repeated id would make two items one and lose one at the next save.
            read.mended.append(
                QStringLiteral("item “%1” at “%2” given a new id: %3")
                    .arg(tile.id, tile.path,
                        id.isNull() ? QStringLiteral("not a UUID") : QStringLiteral("repeated")));
            id = QUuid::createUuid();
        }
        if (std::optional<ImageAsset> asset = itemOf(tile, id, tileMade, read, skipped, volumesRoot))
            pending.assets.append(std::move(*asset));
    }
    try {
        // Started once the list of items is complete. The task works on its own copy, so pending
        // can be moved on while the index is still being made; apply() waits for it.
        pending.positions = std::async(std::launch::async, [items = pending.assets] {
            return PositionIndex::of(items);
        }).share();
    } catch (const std::system_error&) {
        // No thread for it: the library makes the index when first needed.
    }
    // One line for the whole catalog instead of one per item, which could be thousands when a
    // folder was taken out.
    if (skipped.outsideRoots > 0)
        read.mended.append(
            QStringLiteral("fields to write into the files of %1 not taken over: the files lie "
                           "in no folder of the catalog (the first: “%2”)")
                .arg(skipped.outsideRoots == 1 ? QStringLiteral("1 item")
                                               : QStringLiteral("%1 items").arg(skipped.outsideRoots),
                    skipped.firstOutside));

    // A missing name and one that is not known both give no sorting, so a record with an
    // unfamiliar sort field still opens.
    auto sortField = [](const std::optional<QString>& raw) -> std::optional<SortField> {
        if (!raw)
            return std::nullopt;
        const std::optional<SortField> field = SortFields::fromRawValue(*raw);
        return field ? std::optional<SortField>(SortFields::mergedTimeSort(*field)) : std::nullopt;
    };
    pending.sortField = sortField(data.sortFieldRaw);
    pending.sortAscending = data.sortAscending;
    pending.lastSortField = sortField(data.lastSortFieldRaw);
    pending.lastSortAscending = data.lastSortAscending;
    pending.viewMode = ViewModes::fromRawValue(data.viewModeRaw).value_or(ViewMode::thumbnails);
    pending.thumbnailSize = data.thumbnailSize.value_or(LibraryViewSettings::kDefaultThumbnailSize);
    pending.listSize = data.listSizeRaw ? ListSizes::fromRawValue(*data.listSizeRaw).value_or(ListSize::small)
                                        : ListSize::small;
    // An empty list counts as none, as a table without columns would show nothing. Older column
    // names are brought up to date on the way.
    if (data.listColumns && !data.listColumns->isEmpty())
        pending.listColumns = MetaColumns::mergeTimeColumns(MetaColumns::migrateLocation(*data.listColumns));
    else
        pending.listColumns = MetaColumns::defaultColumns();
    pending.infoPaneWidth = data.infoPaneWidth.value_or(280.0);
    pending.infoPaneTabOffset = data.infoPaneTabOffset.value_or(10.0);
    // An empty stored list is kept as it is and opens no section; only a missing one opens them
    // all.
    if (data.infoPaneExpandedSections)
        pending.infoPaneExpandedSections
            = QSet<QString>(data.infoPaneExpandedSections->cbegin(), data.infoPaneExpandedSections->cend());
    else
        pending.infoPaneExpandedSections = PaneSections::allSectionTitles();
    pending.tileDetails = TileDetails::fromCatalog(data.tileDetails, gridDefault);
    pending.tileTextSize = data.tileTextSizeRaw
        ? TileTextSize::fromRawValue(*data.tileTextSizeRaw).value_or(TileTextSize::small)
        : TileTextSize::small;
    pending.skippedFiles = data.skippedFiles.value_or(QStringList {});
    pending.skippedAlertOff = data.skippedAlertOff.value_or(false);
    // Kept as the exact real: a date through milliseconds would change it.
    if (data.unreadAlertOffAt && std::isfinite(*data.unreadAlertOffAt))
        pending.unreadAlertOffAt = data.unreadAlertOffAt;
    pending.leftOutFiles = data.leftOutFiles.value_or(QStringList {});
    pending.windowFrame = data.windowFrame;
    pending.windowDisplayUUID = data.windowDisplayUUID;
    pending.windowDisplayFrame = data.windowDisplayFrame;
    // Label classes are 0 to 9; other numbers hide nothing.
    for (qint64 labelClass : data.hiddenLabelClasses.value_or(QList<qint64> {}))
        if (labelClass >= 0 && labelClass <= 9)
            pending.hiddenLabelClasses.insert(int(labelClass));
    // Passed on beside pending, as apply() has to weigh it against the local record first.
    read.savedAdd = data.unfinishedAdd;
    return read;
}

void apply(ImageLibrary& library, PendingOpen pending, Applying extras)
{
    // Pictures first, so that every view drawn from here on finds them.
    library.thumbnailStore.children = extras.thumbnails.value_or(QHash<QString, QByteArray> {});
    library.thumbnailStore.onDisk = std::move(extras.thumbnailsOnDisk);
    library.thumbnailStore.directoryIsCurrent = true;
    QSet<QUuid> provisional;
    // Relies on the pictures set just above: an id without a stored picture is not provisional,
    // since there is nothing to sharpen.
    for (const QUuid& id : std::as_const(extras.sharpenOnOpen))
        if (library.thumbnailStore.hasCached(id))
            provisional.insert(id);
    library.thumbnailStore.provisionalIDs = provisional;
    library.stoppedIDs = extras.stoppedOnOpen;
    library.unreadAlertOffAt = pending.unreadAlertOffAt;

    LibraryViewSettings::restoreTileLook(library, pending.tileDetails, pending.tileTextSize);
    library.restoreSkipped(pending.skippedFiles, pending.leftOutFiles, pending.skippedAlertOff);
    // Asked before the items are moved out, when the list can still tell.
    const bool hasItems = !pending.assets.isEmpty();
    // Keeps a handle on the same items for adoptPositionIndex(), which is given them together with
    // the index made from them.
    const ImageLibrary::Items items = pending.assets;
    library.assets.set(std::move(pending.assets));
    // Not valid when no thread could be started. Otherwise get() waits until the index is
    // finished, so a very large catalog may pause here.
    if (pending.positions.valid())
        library.adoptPositionIndex(pending.positions.get(), items);
    library.setAccessRoots(pending.roots);
    library.sortField.set(pending.sortField);
    library.sortAscending.set(pending.sortAscending);
    library.viewMode.set(pending.viewMode);
    LibraryViewSettings::setThumbnailSize(library, pending.thumbnailSize);
    library.listSize.set(pending.listSize);
    library.listColumns.set(pending.listColumns);
    LibraryViewSettings::setInfoPaneWidth(library, pending.infoPaneWidth);
    const double tabOffset = pending.infoPaneTabOffset >= 0 ? pending.infoPaneTabOffset : 0.0; // NaN gives 0
    // Set only when it differs, so that an equal value does not go through the setter for nothing.
    if (library.infoPaneTabOffset.get() != tabOffset)
        library.infoPaneTabOffset.set(tabOffset);
    if (library.infoPaneExpandedSections.get() != pending.infoPaneExpandedSections)
        library.infoPaneExpandedSections.set(pending.infoPaneExpandedSections);
    // Selection and undo steps belong to what the library held before and could point at items
    // that are no longer there.
    library.selectedIDs.set({});
    library.anchorID.set(std::nullopt);
    library.undoAction.set(std::nullopt);
    library.redoAction.set(std::nullopt);
    library.redoInverseAction.reset();
    library.hasChosenFolder = hasItems;

    // Catch-up passes: each starts its own work and returns.
    const OpeningPasses& passes = extras.passes;
    // A pass that was not given is an empty function, and calling it would throw; it is skipped
    // instead.
    auto run = [&library](const std::function<void(ImageLibrary&)>& pass) {
        if (pass)
            pass(library);
    };
    library.warmAllThumbnails();
    run(passes.upgradeCaptureDates);
    run(passes.keepUTCVideoDatesInUTC);
    run(passes.rereadOldDJIGPSStatus);
    run(passes.fillLocationZones);
    run(passes.fillVideoDetailsFromStore);
    run(passes.readPendingDetails);
    run(passes.readPendingAudioInfo);
    run(passes.readVideoMakes);

    library.pendingEmbedFields.set(std::move(pending.pendingEmbedFields));
    library.editedRatings.set(std::move(pending.editedRatings));
    library.editedOrientations.set(std::move(pending.editedOrientations));
    library.editedCaptions.set(std::move(pending.editedCaptions));
    library.editedTextFields.set(std::move(pending.editedTexts));
    library.editedListFields.set(std::move(pending.editedLists));
    library.editedLocationShown.set(std::move(pending.editedPlaces));
    LibraryFilter::restore(
        library, std::move(pending.hiddenLabelClasses), std::move(pending.individuallyHiddenIDs));
    // The remembered sort is kept apart from the current one set above, so a catalog shown
    // unsorted still knows its last field and direction.
    library.restoreRememberedSort(pending.lastSortField, pending.lastSortAscending);
    run(passes.checkAllFilesAlways);
    // Roots on other drives, which resolveRoots() took over as stored, are followed now that the
    // items are in place.
    library.followMovedRoots(extras.laterRoots);
    // Comes last, when items, roots and edits are in place. Either record may be missing.
    library.restoreUnfinishedAdd(AddRecordStore::pick(extras.savedAdd, extras.localAdd));
}

} // namespace vt::CatalogRecord
