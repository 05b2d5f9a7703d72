/*
 * Writes a catalog record as a binary property list, either in pieces held in memory or streamed
 * in two passes. The items are split among threads, each part with its own builder; their refs are
 * then shifted by the objects of the parts before, so that the root record, made last, can point
 * at them. While an Encoder walks a record it follows the matching node of the kept content and
 * puts unknown keys and names back there. A Stream has to run size() before pass(), because the
 * pass writes to the places that size() measured.
 */
#include "catalog/CatalogEncoder.h"

#include "catalog/CatalogCodecRanges.h"
#include "library/FileIdentityCoding.h"
#include "platform/BinaryPlistBuilder.h"
#include "platform/BinaryPlistBytes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vt::CatalogEncoder {

namespace {

using Type = PlistValue::Type;
using Builder = BinaryPlist::Builder;
using Ref = Builder::Ref;
using Node = KeptFields::Node;

// Thrown when a kept value cannot be written.
struct Unwritable { };

// Writes records into one builder, with what the file kept for a newer version
// put back in its place.
class Encoder {
public:
    explicit Encoder(Builder& builder, const Node* kept = nullptr)
        : b(builder)
        , m_at(kept)
    {
        // Items are looked up by id and not by walking down from the root, so their node is found
        // once here. The encoder holds plain pointers into the kept tree, which has to outlive it.
        if (kept && kept->kind == Node::Kind::dict)
            m_tiles = kept->inside.value(QStringLiteral("tiles")).get();
    }

    // A dictionary's entries while they are made; no record has more fields.
    struct Entries {
        // Left uninitialised: only the first `count` slots mean anything. field() appends without
        // comparing `count` to the size, so a record type with more than 128 keys needs larger
        // arrays.
        std::array<Ref, 128> keys;
        std::array<Ref, 128> values;
        size_t count = 0;
    };

    template <class T> void field(Entries& e, const char* key, const T& value)
    {
        // m_at steps down to the child's node while the value is made and then back up. If put()
        // throws, it is not restored, which does no harm because the encoder is given up with the
        // exception.
        const Node* outer = m_at;
        if (m_at)
            m_at = keptAt(key);
        e.keys[e.count] = b.key(key);
        e.values[e.count] = put(value);
        ++e.count;
        m_at = outer;
    }

    template <class T> void field(Entries& e, const char* key, const std::optional<T>& value)
    {
        if (value) {
            field(e, key, *value);
            return;
        }
        // An edit map or field list that holds only kept content.
        const Node* kept = m_at ? keptAt(key) : nullptr;
        // Other kinds of kept node are not written for an unset value, since there is no record to
        // put them in.
        if (!kept || (kept->kind != Node::Kind::names && !kept->openEnded))
            return;
        const Node* outer = std::exchange(m_at, kept);
        e.keys[e.count] = b.key(key);
        // The empty list or map only selects the overload that adds kept content. If a file's
        // "editedFields" held nothing but an unknown name, the member is unset, and the empty map
        // written here gains that one entry from the node.
        e.values[e.count]
            = kept->kind == Node::Kind::names ? put(QStringList()) : put(QMap<QString, QString>());
        ++e.count;
        m_at = outer;
    }

    Ref finish(const Entries& e)
    {
        // Has to run while m_at is still the node of this record, after its last field(). Without
        // unknown keys the fixed arrays are used as they are; otherwise they are copied to
        // vectors, because the number of kept keys has no limit.
        if (!m_at || m_at->kind != Node::Kind::dict || m_at->unknown.isEmpty())
            return b.dictionary(e.keys.data(), e.values.data(), e.count);
        std::vector<Ref> keys(e.keys.begin(), e.keys.begin() + e.count);
        std::vector<Ref> values(e.values.begin(), e.values.begin() + e.count);
        for (auto it = m_at->unknown.cbegin(); it != m_at->unknown.cend(); ++it) {
            keys.push_back(b.string(it.key()));
            values.push_back(put(it.value()));
        }
        return b.dictionary(keys.data(), values.data(), keys.size());
    }

    // A value kept whole.
    Ref put(const PlistValue& value)
    {
        switch (value.type()) {
        case Type::Bool:
            return b.boolean(value.toBool());
        case Type::Integer:
            // A value above 9223372036854775807 does not fit toInt64(), so it takes the unsigned
            // route.
            return value.isBigUnsigned() ? b.unsignedInteger(value.toUInt64()) : b.integer(value.toInt64());
        case Type::Real:
            return b.real(value.toDouble());
        case Type::String:
            return b.string(value.toString());
        case Type::Date:
            return b.date(value.toDate().secondsSince2001);
        case Type::Data:
            return b.data(value.toData());
        case Type::UID:
            return b.uid(value.toUID().value);
        case Type::Array: {
            std::vector<Ref> refs;
            for (const PlistValue& element : value.toArray())
                refs.push_back(put(element));
            return b.array(refs.data(), refs.size());
        }
        case Type::Dictionary: {
            const PlistValue::Dictionary dictionary = value.toDictionary();
            std::vector<Ref> keys;
            std::vector<Ref> values;
            for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
                keys.push_back(b.string(it.key()));
                values.push_back(put(it.value()));
            }
            return b.dictionary(keys.data(), values.data(), keys.size());
        }
        case Type::Invalid:
            break;
        }
        // Arrays and dictionaries make their elements through this same method, so one invalid
        // value at any depth gives up the whole file: encodeInPieces() then returns empty pieces
        // and Stream::size() returns 0.
        throw Unwritable {};
    }

    Ref put(const QString& text) { return b.string(text); }
    // The overload follows the member's exact type. A plain int would be ambiguous between the two
    // integer forms, double and bool, so a new field needs one of these types or a cast.
    Ref put(qint64 number) { return b.integer(number); }
    Ref put(quint64 number) { return b.unsignedInteger(number); }
    Ref put(double number) { return b.real(number); }
    Ref put(bool flag) { return b.boolean(flag); }
    Ref put(const PlistDate& date) { return b.date(date.secondsSince2001); }
    Ref put(const QByteArray& bytes) { return b.data(bytes); }

    template <class T> Ref put(const QList<T>& list)
    {
        // Kept names follow this version's, each once.
        const Node* names = std::exchange(m_at, nullptr);
        std::vector<Ref> refs;
        refs.reserve(size_t(list.size()));
        // m_at is null while the elements are made, so records inside a list get no kept content.
        // keepsInPlace() refuses kept content of that sort.
        for (const T& element : list)
            refs.push_back(put(element));
        if constexpr (std::is_same_v<T, QString>) {
            if (names && names->kind == Node::Kind::names) {
                // Grows with each name added, so a name kept twice is written once: the list a, b
                // with the kept names b, c, c gives a, b, c. Repeats in the list itself stay as
                // they are.
                QList<QString> written = list;
                for (const QString& name : names->names) {
                    if (written.contains(name))
                        continue;
                    written.append(name);
                    refs.push_back(put(name));
                }
            }
        }
        m_at = names;
        return b.array(refs.data(), refs.size());
    }

    template <class T> Ref put(const QMap<QString, T>& map)
    {
        const Node* kept = std::exchange(m_at, nullptr);
        std::vector<Ref> keys;
        std::vector<Ref> values;
        keys.reserve(size_t(map.size()));
        values.reserve(size_t(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            keys.push_back(b.string(it.key()));
            values.push_back(put(it.value()));
        }
        // Kept entries under names this version does not write; its own win.
        if (kept && kept->kind == Node::Kind::dict) {
            for (auto it = kept->unknown.cbegin(); it != kept->unknown.cend(); ++it) {
                // With "title" in the map and "title" and "mood" kept, the map's title is written
                // and only "mood" is added. Without this test the dictionary would hold the same
                // key twice.
                if (map.contains(it.key()))
                    continue;
                keys.push_back(b.string(it.key()));
                values.push_back(put(it.value()));
            }
        }
        m_at = kept;
        return b.dictionary(keys.data(), values.data(), keys.size());
    }

    Ref put(const CatalogTile& tile)
    {
        const Node* outer = m_at;
        // Matched by id and not by position, so items that moved in the list keep their content.
        // Content kept for an id that is no longer in the list is not written.
        m_at = m_tiles ? m_tiles->items.find(tile.id) : nullptr;
        const Ref made = tileEntries(tile);
        m_at = outer;
        return made;
    }

    Ref tileEntries(const CatalogTile& tile)
    {
        Entries e;
        field(e, "id", tile.id);
        field(e, "path", tile.path);
        field(e, "metadata", tile.metadata);
        field(e, "identity", tile.identity);
        field(e, "relocationDeclined", tile.relocationDeclined);
        field(e, "label", tile.label);
        field(e, "needsEmbed", tile.needsEmbed);
        field(e, "pendingEmbedFields", tile.pendingEmbedFields);
        field(e, "hidden", tile.hidden);
        field(e, "editedRating", tile.editedRating);
        field(e, "editedCaption", tile.editedCaption);
        field(e, "editedFields", tile.editedFields);
        field(e, "editedLocationShown", tile.editedLocationShown);
        field(e, "editedListFields", tile.editedListFields);
        field(e, "mediaKind", tile.mediaKind);
        field(e, "fileStamp", tile.fileStamp);
        field(e, "editedOrientation", tile.editedOrientation);
        field(e, "noPicture", tile.noPicture);
        field(e, "sharpenPreview", tile.sharpenPreview);
        field(e, "addStopped", tile.addStopped);
        field(e, "contentType", tile.contentType);
        return finish(e);
    }

    Ref put(const AssetMetadata& metadata)
    {
        Entries e;
        field(e, "sizeBytes", metadata.sizeBytes);
        field(e, "created", metadata.created);
        field(e, "modified", metadata.modified);
        field(e, "typeDescription", metadata.typeDescription);
        field(e, "pixelWidth", metadata.pixelWidth);
        field(e, "pixelHeight", metadata.pixelHeight);
        if (metadata.extendedMetadata)
            field(e, "extendedMetadata", *metadata.extendedMetadata);
        field(e, "contentTypeID", metadata.contentTypeID);
        field(e, "xmpPacketBytes", metadata.xmpPacketBytes);
        field(e, "detailsPending", metadata.detailsPending);
        field(e, "createdFraction", metadata.createdFraction);
        field(e, "modifiedFraction", metadata.modifiedFraction);
        return finish(e);
    }

    Ref put(const ExtendedMetadata& extended)
    {
        Entries e;
        // Each call passes a value whose type carries the field as a constant, so key and member
        // are picked at compile time. A field that forEachField() visits needs no line here.
        ExtendedMetadata::forEachField([&](auto f) {
            constexpr ExtendedField F = decltype(f)::value;
            field(e, ExtendedFieldInfo<F>::key, extended.get<F>());
        });
        return finish(e);
    }

    Ref put(const FileIdentity& identity)
    {
        Entries e;
        field(e, "volumeID", identity.volumeID);
        // The cast picks the unsigned overload, so an id in the upper half of the 64-bit range is
        // not written as a negative number.
        field(e, "fileID", quint64(identity.fileID));
        field(e, kFileOriginKey, storedOrigin(identity));
        return finish(e);
    }

    Ref put(const FileStamp& stamp)
    {
        Entries e;
        field(e, "modified", stamp.modified);
        field(e, "size", stamp.size);
        return finish(e);
    }

    Ref put(const ShownPlace& place)
    {
        Entries e;
        field(e, "city", place.city);
        field(e, "provinceState", place.provinceState);
        field(e, "countryName", place.countryName);
        field(e, "countryCode", place.countryCode);
        field(e, "sublocation", place.sublocation);
        field(e, "origin", place.origin);
        return finish(e);
    }

    Ref put(const UnfinishedAdd& add)
    {
        Entries e;
        field(e, "sources", add.sources);
        field(e, "added", add.added);
        field(e, "total", add.total);
        field(e, "started", add.started);
        field(e, "updated", add.updated);
        return finish(e);
    }

    Ref put(const UnfinishedAdd::Source& source)
    {
        Entries e;
        field(e, "path", source.path);
        field(e, "bookmark", source.bookmark);
        field(e, "isFolder", source.isFolder);
        field(e, "done", source.done);
        return finish(e);
    }

    Ref put(const CatalogAccessRoot& root)
    {
        Entries e;
        field(e, "bookmark", root.bookmark);
        field(e, "path", root.path);
        return finish(e);
    }

    Ref put(const ListColumnSpec& column)
    {
        Entries e;
        field(e, "id", column.id);
        field(e, "width", column.width);
        return finish(e);
    }

    // The root record, its items already made under `tiles`.
    Ref root(const CatalogData& data, const std::vector<Ref>* tiles)
    {
        Entries e;
        field(e, "schemaVersion", data.schemaVersion);
        field(e, "accessRoots", data.accessRoots);
        // Null leaves the key out, while an empty vector writes an empty array, so an unset list
        // and an empty one stay distinct. data.tiles itself is not read here, because a streamed
        // root carries no items.
        if (tiles) {
            e.keys[e.count] = b.key("tiles");
            e.values[e.count] = b.array(tiles->data(), tiles->size());
            ++e.count;
        }
        field(e, "sortFieldRaw", data.sortFieldRaw);
        field(e, "sortAscending", data.sortAscending);
        field(e, "lastSortFieldRaw", data.lastSortFieldRaw);
        field(e, "lastSortAscending", data.lastSortAscending);
        field(e, "viewModeRaw", data.viewModeRaw);
        field(e, "windowFrame", data.windowFrame);
        field(e, "windowDisplayUUID", data.windowDisplayUUID);
        field(e, "windowDisplayFrame", data.windowDisplayFrame);
        field(e, "thumbnailSize", data.thumbnailSize);
        field(e, "listSizeRaw", data.listSizeRaw);
        field(e, "listColumns", data.listColumns);
        field(e, "infoPaneWidth", data.infoPaneWidth);
        field(e, "infoPaneTabOffset", data.infoPaneTabOffset);
        field(e, "infoPaneExpandedSections", data.infoPaneExpandedSections);
        field(e, "catalogID", data.catalogID);
        field(e, "tileDetails", data.tileDetails);
        field(e, "tileTextSizeRaw", data.tileTextSizeRaw);
        field(e, "skippedFiles", data.skippedFiles);
        field(e, "skippedAlertOff", data.skippedAlertOff);
        field(e, "unreadAlertOffAt", data.unreadAlertOffAt);
        field(e, "leftOutFiles", data.leftOutFiles);
        field(e, "hiddenLabelClasses", data.hiddenLabelClasses);
        field(e, "unfinishedAdd", data.unfinishedAdd);
        field(e, "formatVersion", data.formatVersion);
        return finish(e);
    }

private:
    // The kept node under `key` of the dictionary being written.
    const Node* keptAt(const char* key) const
    {
        // A key that is not in `inside` gives a null pointer, which turns kept content off for
        // everything below it. The isEmpty() test spares the lookup for each field of a record
        // that keeps nothing further down.
        if (!m_at || m_at->kind != Node::Kind::dict || m_at->inside.isEmpty())
            return nullptr;
        return m_at->inside.value(QLatin1StringView(key)).get();
    }

    Builder& b;
    // The kept node that matches the value being written, or null when there is none. A method
    // that moves it puts it back before it returns, so callers can rely on it after put().
    const Node* m_at = nullptr;
    // Null when the file kept nothing under "tiles"; put(const CatalogTile&) then writes plain
    // items.
    const Node* m_tiles = nullptr;
};

} // namespace

bool keepsInPlace(const KeptFields& kept)
{
    // Dictionaries reached by keys, and name lists: what the encoder puts back.
    std::function<bool(const Node&)> byKeys = [&](const Node& node) {
        if (node.kind != Node::Kind::dict)
            return false;
        // Name lists pass, dictionaries are searched further down, and an array fails the test.
        // Entries in `unknown` need no test, since finish() and the map overload write them.
        for (const auto& child : node.inside)
            if (child->kind != Node::Kind::names && !byKeys(*child))
                return false;
        return true;
    };
    const Node& root = kept.root();
    if (root.kind != Node::Kind::dict)
        return false;
    for (auto it = root.inside.cbegin(); it != root.inside.cend(); ++it) {
        if (it.key() != QLatin1String("tiles")) {
            if (it.value()->kind != Node::Kind::names && !byKeys(*it.value()))
                return false;
            continue;
        }
        const Node& tiles = *it.value();
        // Items have to be identified by "id", because the encoder finds their nodes by tile.id.
        if (tiles.kind != Node::Kind::array || tiles.identity != QLatin1String("id"))
            return false;
        // Reading the shares can be what first makes this table from the file's bytes (see
        // CatalogCodec::Decoding::kept).
        for (const KeptFields::Items::Share& share : tiles.items.shares())
            for (const auto& item : share)
                if (!byKeys(*item))
                    return false;
    }
    return true;
}

QByteArray encode(const CatalogData& data, const KeptFields* kept)
{
    return encodeInPieces(data, kept).bytes();
}

namespace {

// Encodes the items of one part, `made` told after each item. `tiles` is a
// list or a CatalogTileSource.
template <class Tiles, class Made>
void encodePart(Builder& part, const Node* keptRoot, const Tiles& tiles, quint64 begin, quint64 end, Made made)
{
    Encoder encoder(part, keptRoot);
    // Each part has an Encoder of its own because m_at changes with every field. The kept tree and
    // `tiles` are shared, so at() has to allow calls from several threads at once. The rest of the
    // range is left out once `made` returns false.
    for (quint64 i = begin; i < end; ++i)
        if (!made(encoder.put(tiles.at(qsizetype(i)))))
            return;
}

// Runs work(part, begin, end) on each part's thread; the first error is
// thrown once all have ended.
template <class Work> void inParts(quint64 count, quint64 threads, Work work)
{
    // One slot for each part, so the threads write without a lock. An exception that left a
    // std::thread's function would end the program, so it is carried over to the calling thread.
    // "First" goes by part number, not by time.
    std::vector<std::exception_ptr> errors(threads);
    CatalogCodecRanges::inRanges(count, threads, [&](quint64 part, quint64 begin, quint64 end) {
        try {
            work(part, begin, end);
        } catch (...) {
            errors[part] = std::current_exception();
        }
    });
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace

BinaryPlist::Pieces encodeInPieces(const CatalogData& data, const KeptFields* kept)
{
    const Node* keptRoot = kept ? &kept->root() : nullptr;
    const quint64 count = data.tiles ? quint64(data.tiles->size()) : 0;
    // With 10,000 items and 8 ideal threads, 10,000 / 2,000 gives 5 parts of 2,000 items. Below
    // 4,000 items there is one part, made on the calling thread.
    const quint64 threads = CatalogCodecRanges::threadsFor(count);
    std::vector<Builder> parts(threads);
    std::vector<std::vector<Ref>> made(threads);
    try {
        inParts(count, threads, [&](quint64 part, quint64 begin, quint64 end) {
            // About what a photo with the usual details takes; only what is used is touched.
            parts[part].reserve((end - begin) * 32, (end - begin) * 1024, (end - begin) * 16);
            made[part].reserve(end - begin);
            encodePart(parts[part], keptRoot, *data.tiles, begin, end, [&](Ref ref) {
                made[part].push_back(ref);
                return true;
            });
        });
    } catch (const Unwritable&) {
        return {};
    }
    // Each part's objects follow those of the parts before it.
    std::vector<Ref> tiles;
    tiles.reserve(count);
    quint64 base = 0;
    for (quint64 part = 0; part < threads; ++part) {
        // The refs in `made` count from 0 within their part. If the first part made 100 objects
        // and the second 80, ref 5 of the second becomes 105 and the root's objects start at 180.
        for (Ref ref : made[part])
            tiles.push_back(Ref(base + ref));
        base += parts[part].count();
    }
    // The root still adds objects of its own, so a base at the limit of Ref is refused before it
    // is narrowed.
    if (base >= std::numeric_limits<Ref>::max())
        return {};
    // Numbered from `base`, so the root's refs fit the shifted refs of the items. This may move
    // the other builders, which is fine now that the threads have ended.
    parts.emplace_back(Ref(base));
    Ref top = 0;
    try {
        top = Encoder(parts.back(), keptRoot).root(data, data.tiles ? &tiles : nullptr);
    } catch (const Unwritable&) {
        return {};
    }
    return Builder::inPieces(std::move(parts), top);
}

namespace {

// The streamed file: the items' parts as encodeInPieces() makes them, each
// numbered from its place in the file so that its bytes are final as they
// are made, then the root's part, the table of offsets and the trailer. The
// first pass (size()) encodes everything to learn where each part goes and
// keeps only the root's part; each later pass encodes the items again and
// hands out their bytes a piece at a time.
class Stream {
public:
    Stream(CatalogData root, std::optional<CatalogTileSource> tiles, const KeptFields* kept, size_t pieceBytes)
        : m_data(std::move(root))
        , m_tiles(std::move(tiles))
        , m_kept(kept ? &kept->root() : nullptr)
        , m_pieceBytes(std::max<size_t>(pieceBytes, 1))
    {
    }

    // 0 when the record cannot be written.
    quint64 size()
    {
        const quint64 count = m_tiles ? quint64(m_tiles->size()) : 0;
        const quint64 threads = CatalogCodecRanges::threadsFor(count);
        m_parts.assign(threads, {});
        std::vector<std::vector<Ref>> made(threads);
        try {
            inParts(count, threads, [&](quint64 part, quint64 begin, quint64 end) {
                // Counts from 0 because the part's place is not known yet. The byte count is the
                // same as in pass(), since a ref takes kRefSize bytes whatever its value.
                Builder builder;
                Held dropped;
                makeRoom(builder, dropped);
                made[part].reserve(end - begin);
                encodePart(builder, m_kept, *m_tiles, begin, end, [&](Ref ref) {
                    made[part].push_back(ref);
                    // The bytes are taken only to be dropped, which keeps each thread's memory
                    // near one piece. count() and bytesMade() go on counting across take(), so the
                    // totals read below cover the whole part.
                    if (builder.bytesHeld() >= m_pieceBytes)
                        builder.take(dropped.bytes, dropped.offsets);
                    return true;
                });
                m_parts[part].objects = builder.count();
                m_parts[part].bytes = builder.bytesMade();
            });
        } catch (const Unwritable&) {
            return 0;
        }
        std::vector<Ref> tiles;
        tiles.reserve(count);
        quint64 objects = 0;
        // Parts follow the header without gaps. With a header of 8 bytes and parts of 1,000 and
        // 600 bytes, the parts go to 8 and 1008 and the root to 1608.
        quint64 bytes = BinaryPlist::Bytes::kHeaderSize;
        for (quint64 part = 0; part < threads; ++part) {
            m_parts[part].objectBase = objects;
            m_parts[part].byteBase = bytes;
            for (Ref ref : made[part])
                tiles.push_back(Ref(objects + ref));
            objects += m_parts[part].objects;
            bytes += m_parts[part].bytes;
        }
        // Frees one ref for each item before the root is made; `tiles` has them all by now.
        made.clear();
        if (objects >= std::numeric_limits<Ref>::max())
            return 0;
        Builder root { Ref(objects) };
        Ref top = 0;
        try {
            top = Encoder(root, m_kept).root(m_data, m_tiles ? &tiles : nullptr);
        } catch (const Unwritable&) {
            return 0;
        }
        m_root = Placed { objects, bytes, root.count(), root.bytesMade() };
        // The root is made just once. Its bytes stay in memory for each pass, along with the
        // offsets of its objects.
        root.take(m_rootHeld.bytes, m_rootHeld.offsets);
        objects += m_root.objects;
        bytes += m_root.bytes;
        if (objects > std::numeric_limits<Ref>::max())
            return 0;
        m_objects = objects;
        // An object's offset is at most bytes - 1, so that value sets the width of the table's
        // entries. At 65,536 bytes the largest is 65,535, which still fits in two bytes.
        m_offsetSize = BinaryPlist::Bytes::widthFor(bytes - 1);
        m_tableAt = bytes;
        m_top = top;
        // For 200 objects in 2,000 bytes with two-byte offsets this is 2000 + 400 + 32 = 2432.
        return bytes + objects * quint64(m_offsetSize) + BinaryPlist::Bytes::kTrailerSize;
    }

    // Needs an earlier size() that did not return 0. It changes no member, so it can be run again.
    // `put` is called from several threads at once and out of file order, so it has to go by the
    // position it is given. False means that `put` refused a piece.
    bool pass(const CatalogBytes::Put& put)
    {
        const quint64 count = m_tiles ? quint64(m_tiles->size()) : 0;
        const quint64 threads = m_parts.size();
        // Set by whichever part is refused first; the others see it after their current item and
        // stop too.
        std::atomic<bool> stopped = false;
        inParts(count, threads, [&](quint64 part, quint64 begin, quint64 end) {
            const Placed& placed = m_parts[part];
            Builder builder { Ref(placed.objectBase) };
            Held held;
            makeRoom(builder, held);
            quint64 objects = 0;
            auto handOut = [&] {
                // Worked out before take() empties the builder. With the part at 1008, 5,000 bytes
                // made and 1,200 still held, 3,800 are already out and this piece goes to 4808.
                const quint64 bytesAt = placed.byteBase + builder.bytesMade() - builder.bytesHeld();
                builder.take(held.bytes, held.offsets);
                if (!putPart(put, held, placed.byteBase, bytesAt, placed.objectBase + objects))
                    stopped = true;
                // Raised only after putPart(), which needs the number of objects handed out before
                // this piece to find their entries in the table.
                objects += held.offsets.size();
            };
            encodePart(builder, m_kept, *m_tiles, begin, end, [&](Ref) {
                if (builder.bytesHeld() >= m_pieceBytes)
                    handOut();
                return !stopped;
            });
            if (stopped)
                return;
            // Hands out what remains after the last full piece. This may be nothing, and putPart()
            // then writes nothing.
            handOut();
            // The places of all that follows were fixed by size(), so a part of another length
            // would overlap its neighbour or leave a gap. By now its pieces have been handed out,
            // so the exception means that the output is not usable.
            if (builder.count() != placed.objects || builder.bytesMade() != placed.bytes)
                throw std::logic_error("a catalog's items were encoded differently on a second pass");
        });
        if (stopped)
            return false;
        // The header may come after the items, since each put names its own position.
        const char* magic = BinaryPlist::Bytes::kMagic;
        if (!put(0, magic, BinaryPlist::Bytes::kHeaderSize))
            return false;
        if (!putPart(put, m_rootHeld, m_root.byteBase, m_root.byteBase, m_root.objectBase))
            return false;
        // Cleared first because the first six bytes are not set below. The two widths follow at 6
        // and 7, then three numbers of eight bytes: the object count, the top object and the start
        // of the table.
        char trailer[BinaryPlist::Bytes::kTrailerSize] = {};
        trailer[6] = char(m_offsetSize);
        trailer[7] = char(kRefSize);
        putBigEndian(trailer + 8, m_objects, 8);
        putBigEndian(trailer + 16, m_top, 8);
        putBigEndian(trailer + 24, m_tableAt, 8);
        return put(m_tableAt + m_objects * quint64(m_offsetSize), trailer, sizeof trailer);
    }

private:
    // The same width for small and large files, so a part's length does not depend on where its
    // numbering starts. The first pass relies on this when it counts from 0.
    static constexpr int kRefSize = 4;

    // Where a part goes in the file, and what it holds.
    struct Placed {
        quint64 objectBase = 0;
        quint64 byteBase = 0;
        quint64 objects = 0;
        quint64 bytes = 0;
    };
    struct Held {
        std::string bytes;
        // Counted from the start of the builder's bytes and not from the start of this piece, so
        // putPart() adds the part's byteBase and not the piece's position.
        std::vector<quint64> offsets;
    };

    // Room for a piece and the item that ends it, so that neither grows by
    // doubling past what a piece needs.
    void makeRoom(Builder& builder, Held& held) const
    {
        // The cap keeps a very large piece size from reserving that much for every thread ahead of
        // need. A room of 64,000 reserves 80,000 bytes and 4,000 offsets.
        const size_t room = std::min(m_pieceBytes, kPieceBytes);
        builder.reserve(room / 16, room + room / 4, 0);
        held.bytes.reserve(room + room / 4);
        held.offsets.reserve(room / 16);
    }

    static void putBigEndian(char* out, quint64 value, int width)
    {
        // Fills from the last byte to the first: 258 in two bytes gives 1, 2. Bits beyond `width`
        // are lost, so the width has to fit the value.
        for (int i = width - 1; i >= 0; --i) {
            out[i] = char(quint8(value));
            value >>= 8;
        }
    }

    // Hands out bytes taken from a part at `bytesAt` and the entries of the
    // table of offsets of their objects, the first being `objectAt`.
    bool putPart(const CatalogBytes::Put& put, const Held& held, quint64 byteBase, quint64 bytesAt,
        quint64 objectAt) const
    {
        // Nothing to hand out counts as success, so `put` is not called with an empty piece.
        if (!held.bytes.empty() && !put(bytesAt, held.bytes.data(), held.bytes.size()))
            return false;
        if (held.offsets.empty())
            return true;
        // Objects are numbered in the order they are made, so the entries of one piece lie side by
        // side in the table and go out in a single put. Entry 105 with two-byte offsets starts 210
        // bytes into the table.
        std::string table(held.offsets.size() * size_t(m_offsetSize), '\0');
        char* out = table.data();
        for (quint64 offset : held.offsets) {
            putBigEndian(out, byteBase + offset, m_offsetSize);
            out += m_offsetSize;
        }
        return put(m_tableAt + objectAt * quint64(m_offsetSize), table.data(), table.size());
    }

    // The root record, without its items.
    const CatalogData m_data;
    const std::optional<CatalogTileSource> m_tiles;
    const Node* const m_kept;
    // At least 1. A piece ends only after the item that reaches this size, so pieces run over it
    // by up to one item.
    const size_t m_pieceBytes;
    // In size() each thread fills only its own element; pass() only reads them.
    std::vector<Placed> m_parts;
    Placed m_root;
    Held m_rootHeld;
    quint64 m_objects = 0;
    int m_offsetSize = 1;
    quint64 m_tableAt = 0;
    Ref m_top = 0;
};

} // namespace

CatalogBytes encodeStreamed(CatalogData data, const KeptFields* kept, size_t pieceBytes)
{
    std::optional<CatalogTileSource> tiles;
    if (data.tiles)
        tiles = CatalogTileSource::of(std::move(*data.tiles));
    // Moving the list out leaves the optional set with a moved-from list, so it is cleared
    // explicitly.
    data.tiles.reset();
    return encodeStreamed(std::move(data), std::move(tiles), kept, pieceBytes);
}

CatalogBytes encodeStreamed(
    CatalogData root, std::optional<CatalogTileSource> tiles, const KeptFields* kept, size_t pieceBytes)
{
    // Items come from `tiles` alone: a list still in the root is dropped, and without `tiles` the
    // file gets no such key.
    root.tiles.reset();
    // Both callbacks share one Stream, so what size() learned is there for pass(), and it lives as
    // long as either of them. It keeps only a pointer into `kept`, which therefore has to outlive
    // the returned bytes.
    auto stream = std::make_shared<Stream>(std::move(root), std::move(tiles), kept, pieceBytes);
    return CatalogBytes([stream] { return stream->size(); },
        [stream](const CatalogBytes::Put& put) { return stream->pass(put); });
}

} // namespace vt::CatalogEncoder
