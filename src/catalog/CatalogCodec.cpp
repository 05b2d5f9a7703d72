#include "catalog/CatalogCodec.h"

#include "library/MetaField.h"
#include "platform/BinaryPlistBuilder.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <limits>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace vt::CatalogCodec {

namespace {

using View = BinaryPlist::View;
using Type = PlistValue::Type;
using Builder = BinaryPlist::Builder;
using Ref = Builder::Ref;
using Node = KeptFields::Node;

constexpr quint64 kAbsent = ~quint64(0);

// Thrown to stop decoding: the record fails, or the file holds content of a
// newer version where only the generic path can keep it.
struct Failed {
    QString why;
};
struct KeptContent { };

template <class T> struct IsOptional : std::false_type {
};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {
};

// The keys of each record, in declaration order.
enum class Kind {
    root,
    tile,
    metadata,
    extended,
    identity,
    stamp,
    place,
    add,
    source,
    accessRoot,
    column,
    count
};

constexpr std::array kRootKeys { "schemaVersion", "accessRoots", "tiles", "sortFieldRaw", "sortAscending",
    "lastSortFieldRaw", "lastSortAscending", "viewModeRaw", "windowFrame", "windowDisplayUUID",
    "windowDisplayFrame", "thumbnailSize", "listSizeRaw", "listColumns", "infoPaneWidth", "infoPaneTabOffset",
    "infoPaneExpandedSections", "catalogID", "tileDetails", "tileTextSizeRaw", "skippedFiles",
    "skippedAlertOff", "unreadAlertOffAt", "leftOutFiles", "hiddenLabelClasses", "unfinishedAdd",
    "formatVersion" };
constexpr std::array kTileKeys { "id", "path", "metadata", "identity", "relocationDeclined", "label",
    "needsEmbed", "pendingEmbedFields", "hidden", "editedRating", "editedCaption", "editedFields",
    "editedLocationShown", "editedListFields", "mediaKind", "fileStamp", "editedOrientation", "noPicture",
    "sharpenPreview", "addStopped", "contentType" };
constexpr std::array kMetadataKeys { "sizeBytes", "created", "modified", "typeDescription", "pixelWidth",
    "pixelHeight", "extendedMetadata", "contentTypeID", "xmpPacketBytes", "detailsPending", "createdFraction",
    "modifiedFraction" };
constexpr std::array kIdentityKeys { "volumeID", "fileID" };
constexpr std::array kStampKeys { "modified", "size" };
constexpr std::array kPlaceKeys { "city", "provinceState", "countryName", "countryCode", "sublocation",
    "origin" };
constexpr std::array kAddKeys { "sources", "added", "total", "started", "updated" };
constexpr std::array kSourceKeys { "path", "bookmark", "isFolder", "done" };
constexpr std::array kAccessRootKeys { "bookmark", "path" };
constexpr std::array kColumnKeys { "id", "width" };

// Key objects met so far, by object number: each key object of a file is read
// and compared once per decoding thread, however many records share it.
class KeyTable {
public:
    template <class Resolve> int field(quint64 ref, Resolve resolve)
    {
        if (m_slots.empty())
            m_slots.assign(64, Slot {});
        size_t mask = m_slots.size() - 1;
        size_t i = size_t(ref * 0x9E3779B97F4A7C15ull >> 20) & mask;
        while (m_slots[i].ref != kAbsent) {
            if (m_slots[i].ref == ref)
                return m_slots[i].field;
            i = (i + 1) & mask;
        }
        const int field = resolve();
        if (2 * (m_used + 1) > m_slots.size()) {
            grow();
            mask = m_slots.size() - 1;
            i = size_t(ref * 0x9E3779B97F4A7C15ull >> 20) & mask;
            while (m_slots[i].ref != kAbsent)
                i = (i + 1) & mask;
        }
        m_slots[i] = Slot { ref, field };
        ++m_used;
        return field;
    }

private:
    struct Slot {
        quint64 ref = kAbsent;
        int field = -1;
    };

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.size() * 2, Slot {});
        const size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.ref == kAbsent)
                continue;
            size_t i = size_t(slot.ref * 0x9E3779B97F4A7C15ull >> 20) & mask;
            while (m_slots[i].ref != kAbsent)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

bool isMetaField(const QString& text)
{
    return MetaFields::fromRawValue(text).has_value();
}

// One dictionary being decoded, while content of a newer version is kept. Its
// node is made when something is kept there or below, and joins its parent's.
// Content is kept here only in records reached by keys from the root or from an
// item; inside any other list it is matched by position or text, which the
// generic path does.
struct Frame {
    Frame* parent = nullptr;
    const char* key = nullptr; // under which the parent holds it
    bool keepable = true;
    std::shared_ptr<Node> node;
};

// Decodes on one thread; throws Failed or KeptContent.
class Decoder {
public:
    explicit Decoder(const View& view)
        : m_view(view)
    {
    }

    // The value of each known key of a dictionary record, kAbsent when missing;
    // a repeated key counts with its last value, as in the generic tree.
    template <size_t N>
    void scan(quint64 ref, Kind kind, const std::array<const char*, N>& names, std::array<quint64, N>& found,
        const char* record)
    {
        if (m_view.type(ref) != Type::Dictionary)
            fail(record, nullptr, expected("a dictionary", ref));
        found.fill(kAbsent);
        const View::Refs refs = m_view.refs(ref);
        KeyTable& table = m_keys[size_t(kind)];
        for (quint64 i = 0; i < refs.count; ++i) {
            const quint64 key = refs[i];
            const int field = table.field(key, [&] {
                const QString name = m_view.string(key);
                for (size_t n = 0; n < N; ++n)
                    if (name == QLatin1StringView(names[n]))
                        return int(n);
                return -1;
            });
            if (field < 0) {
                keep(key, refs[refs.count + i]);
                continue;
            }
            found[size_t(field)] = refs[refs.count + i];
        }
    }

    // Decodes one item, and hands back what it keeps for a newer version.
    std::shared_ptr<Node> item(quint64 ref, CatalogTile& tile)
    {
        Frame frame;
        Frame* outer = std::exchange(m_frame, &frame);
        decodeRecord(ref, tile);
        m_frame = outer;
        return std::move(frame.node);
    }

    // Decodes the root record, keeping what a newer version wrote at `frame`.
    void setRoot(Frame* frame) { m_frame = frame; }
    Node& keptRoot() { return nodeOf(*m_frame); }

    template <class T> void required(quint64 ref, T& out, const char* record, const char* key)
    {
        if (ref == kAbsent)
            fail(record, key, QStringLiteral("the required key is missing"));
        value(ref, out, record, key);
    }

    template <class T> void optional(quint64 ref, std::optional<T>& out, const char* record, const char* key)
    {
        if (ref == kAbsent)
            return;
        T made {};
        value(ref, made, record, key);
        out = std::move(made);
    }

    // One value; `record` and `key` name it in an error.
    template <class T> void value(quint64 ref, T& out, const char* record, const char* key)
    {
        if constexpr (std::is_same_v<T, QString>) {
            if (m_view.type(ref) != Type::String)
                fail(record, key, expected("a string", ref));
            out = m_view.string(ref);
        } else if constexpr (std::is_same_v<T, QByteArray>) {
            if (m_view.type(ref) != Type::Data)
                fail(record, key, expected("data", ref));
            out = m_view.scalar(ref).toData();
        } else if constexpr (
            std::is_same_v<T,
                qint64> || std::is_same_v<T, quint64> || std::is_same_v<T, double> || std::is_same_v<T, bool> || std::is_same_v<T, PlistDate>) {
            const Type type = m_view.type(ref);
            if (type == Type::Array || type == Type::Dictionary) {
                PlistValue container = type == Type::Array ? PlistValue(PlistValue::Array {})
                                                           : PlistValue(PlistValue::Dictionary {});
                T unused {};
                fail(record, key, Coding::decode(container, unused).value_or(QString()));
            }
            if (auto why = Coding::decode(m_view.scalar(ref), out))
                fail(record, key, *why);
        } else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
            const QMap<QString, quint64> entries = map(ref, record, key);
            QMap<QString, QString> result;
            for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
                if (m_view.type(*it) != Type::String)
                    fail(record, key,
                        QStringLiteral("entry “%1”: %2").arg(it.key(), expected("a string", *it)));
                result.insert(it.key(), m_view.string(*it));
            }
            out = std::move(result);
        } else if constexpr (std::is_same_v<T, QMap<QString, QStringList>>) {
            const QMap<QString, quint64> entries = map(ref, record, key);
            QMap<QString, QStringList> result;
            for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
                QStringList list;
                value(*it, list, record, key);
                result.insert(it.key(), list);
            }
            out = std::move(result);
        } else if constexpr (requires { out.append(out.first()); }) {
            using Element = std::decay_t<decltype(out.first())>;
            if (m_view.type(ref) != Type::Array)
                fail(record, key, expected("an array", ref));
            const View::Refs refs = m_view.refs(ref);
            T list;
            list.reserve(qsizetype(refs.count));
            Frame inList { m_frame, key, false, nullptr };
            Frame* outer = std::exchange(m_frame, &inList);
            for (quint64 i = 0; i < refs.count; ++i) {
                Element element {};
                value(refs[i], element, record, key);
                list.append(std::move(element));
            }
            m_frame = outer;
            out = std::move(list);
        } else {
            inRecord(ref, out, key);
        }
    }

    template <class T> void inRecord(quint64 ref, T& out, const char* key)
    {
        Frame frame { m_frame, key, !m_frame || m_frame->keepable, nullptr };
        Frame* outer = std::exchange(m_frame, &frame);
        decodeRecord(ref, out);
        m_frame = outer;
    }

    void decodeRecord(quint64 ref, CatalogTile& tile)
    {
        static constexpr const char* r = "CatalogTile";
        std::array<quint64, kTileKeys.size()> f;
        scan(ref, Kind::tile, kTileKeys, f, r);
        required(f[0], tile.id, r, "id");
        required(f[1], tile.path, r, "path");
        optional(f[2], tile.metadata, r, "metadata");
        optional(f[3], tile.identity, r, "identity");
        optional(f[4], tile.relocationDeclined, r, "relocationDeclined");
        optional(f[5], tile.label, r, "label");
        optional(f[6], tile.needsEmbed, r, "needsEmbed");
        optional(f[7], tile.pendingEmbedFields, r, "pendingEmbedFields");
        optional(f[8], tile.hidden, r, "hidden");
        optional(f[9], tile.editedRating, r, "editedRating");
        optional(f[10], tile.editedCaption, r, "editedCaption");
        optional(f[11], tile.editedFields, r, "editedFields");
        optional(f[12], tile.editedLocationShown, r, "editedLocationShown");
        optional(f[13], tile.editedListFields, r, "editedListFields");
        optional(f[14], tile.mediaKind, r, "mediaKind");
        optional(f[15], tile.fileStamp, r, "fileStamp");
        optional(f[16], tile.editedOrientation, r, "editedOrientation");
        optional(f[17], tile.noPicture, r, "noPicture");
        optional(f[18], tile.sharpenPreview, r, "sharpenPreview");
        optional(f[19], tile.addStopped, r, "addStopped");
        optional(f[20], tile.contentType, r, "contentType");
        // Names of fields this version does not know are kept for a newer one.
        if (tile.pendingEmbedFields
            && std::any_of(tile.pendingEmbedFields->cbegin(), tile.pendingEmbedFields->cend(),
                [](const QString& name) { return !isMetaField(name); }))
            keepNames(f[7], "pendingEmbedFields");
        if (tile.editedFields && hasUnknownName(*tile.editedFields))
            keepEntries(f[11], "editedFields");
        if (tile.editedListFields && hasUnknownName(*tile.editedListFields))
            keepEntries(f[13], "editedListFields");
    }

    void decodeRecord(quint64 ref, AssetMetadata& metadata)
    {
        static constexpr const char* r = "AssetMetadata";
        std::array<quint64, kMetadataKeys.size()> f;
        scan(ref, Kind::metadata, kMetadataKeys, f, r);
        required(f[0], metadata.sizeBytes, r, "sizeBytes");
        optional(f[1], metadata.created, r, "created");
        optional(f[2], metadata.modified, r, "modified");
        required(f[3], metadata.typeDescription, r, "typeDescription");
        required(f[4], metadata.pixelWidth, r, "pixelWidth");
        required(f[5], metadata.pixelHeight, r, "pixelHeight");
        if (f[6] != kAbsent) {
            ExtendedMetadata extended;
            inRecord(f[6], extended, "extendedMetadata");
            metadata.extendedMetadata = std::move(extended);
        }
        optional(f[7], metadata.contentTypeID, r, "contentTypeID");
        optional(f[8], metadata.xmpPacketBytes, r, "xmpPacketBytes");
        optional(f[9], metadata.detailsPending, r, "detailsPending");
        optional(f[10], metadata.createdFraction, r, "createdFraction");
        optional(f[11], metadata.modifiedFraction, r, "modifiedFraction");
    }

    void decodeRecord(quint64 ref, ExtendedMetadata& extended)
    {
        static constexpr const char* r = "ExtendedMetadata";
        if (m_view.type(ref) != Type::Dictionary)
            fail(r, nullptr, expected("a dictionary", ref));
        std::array<quint64, ExtendedMetadata::fieldCount> found;
        found.fill(kAbsent);
        // The fields present, each once, in the order first met.
        std::array<ExtendedField, ExtendedMetadata::fieldCount> present;
        size_t presentCount = 0;
        const View::Refs refs = m_view.refs(ref);
        KeyTable& table = m_keys[size_t(Kind::extended)];
        for (quint64 i = 0; i < refs.count; ++i) {
            const quint64 key = refs[i];
            const int field = table.field(key, [&] {
                const std::optional<ExtendedField> named = ExtendedMetadata::fieldNamed(m_view.string(key));
                return named ? int(*named) : -1;
            });
            if (field < 0) {
                keep(key, refs[refs.count + i]);
                continue;
            }
            if (found[size_t(field)] == kAbsent)
                present[presentCount++] = ExtendedField(field);
            found[size_t(field)] = refs[refs.count + i];
        }
        for (size_t i = 0; i < presentCount; ++i) {
            ExtendedMetadata::withField(present[i], [&](auto field) {
                constexpr ExtendedField F = decltype(field)::value;
                using Stored = typename ExtendedFieldInfo<F>::Type;
                const quint64 at = found[size_t(F)];
                if constexpr (IsOptional<Stored>::value) {
                    typename Stored::value_type made {};
                    value(at, made, r, ExtendedFieldInfo<F>::key);
                    extended.set<F>(Stored(std::move(made)));
                } else {
                    Stored made {};
                    value(at, made, r, ExtendedFieldInfo<F>::key);
                    extended.set<F>(std::move(made));
                }
            });
        }
        // Fields that are not optional are required.
        ExtendedMetadata::forEachField([&](auto field) {
            constexpr ExtendedField F = decltype(field)::value;
            if constexpr (!IsOptional<typename ExtendedFieldInfo<F>::Type>::value) {
                if (found[size_t(F)] == kAbsent)
                    fail(r, ExtendedFieldInfo<F>::key, QStringLiteral("the required key is missing"));
            }
        });
    }

    void decodeRecord(quint64 ref, FileIdentity& identity)
    {
        static constexpr const char* r = "FileIdentity";
        std::array<quint64, kIdentityKeys.size()> f;
        scan(ref, Kind::identity, kIdentityKeys, f, r);
        required(f[0], identity.volumeID, r, "volumeID");
        quint64 fileID = 0;
        required(f[1], fileID, r, "fileID");
        identity.fileID = fileID;
    }

    void decodeRecord(quint64 ref, FileStamp& stamp)
    {
        static constexpr const char* r = "FileStamp";
        std::array<quint64, kStampKeys.size()> f;
        scan(ref, Kind::stamp, kStampKeys, f, r);
        required(f[0], stamp.modified, r, "modified");
        required(f[1], stamp.size, r, "size");
    }

    void decodeRecord(quint64 ref, ShownPlace& place)
    {
        static constexpr const char* r = "ShownPlace";
        std::array<quint64, kPlaceKeys.size()> f;
        scan(ref, Kind::place, kPlaceKeys, f, r);
        optional(f[0], place.city, r, "city");
        optional(f[1], place.provinceState, r, "provinceState");
        optional(f[2], place.countryName, r, "countryName");
        optional(f[3], place.countryCode, r, "countryCode");
        optional(f[4], place.sublocation, r, "sublocation");
        optional(f[5], place.origin, r, "origin");
    }

    void decodeRecord(quint64 ref, UnfinishedAdd& add)
    {
        static constexpr const char* r = "UnfinishedAdd";
        std::array<quint64, kAddKeys.size()> f;
        scan(ref, Kind::add, kAddKeys, f, r);
        required(f[0], add.sources, r, "sources");
        required(f[1], add.added, r, "added");
        optional(f[2], add.total, r, "total");
        required(f[3], add.started, r, "started");
        optional(f[4], add.updated, r, "updated");
    }

    void decodeRecord(quint64 ref, UnfinishedAdd::Source& source)
    {
        static constexpr const char* r = "UnfinishedAdd.Source";
        std::array<quint64, kSourceKeys.size()> f;
        scan(ref, Kind::source, kSourceKeys, f, r);
        required(f[0], source.path, r, "path");
        optional(f[1], source.bookmark, r, "bookmark");
        required(f[2], source.isFolder, r, "isFolder");
        optional(f[3], source.done, r, "done");
    }

    void decodeRecord(quint64 ref, CatalogAccessRoot& root)
    {
        static constexpr const char* r = "CatalogAccessRoot";
        std::array<quint64, kAccessRootKeys.size()> f;
        scan(ref, Kind::accessRoot, kAccessRootKeys, f, r);
        required(f[0], root.bookmark, r, "bookmark");
        required(f[1], root.path, r, "path");
    }

    void decodeRecord(quint64 ref, ListColumnSpec& column)
    {
        static constexpr const char* r = "ListColumnSpec";
        std::array<quint64, kColumnKeys.size()> f;
        scan(ref, Kind::column, kColumnKeys, f, r);
        required(f[0], column.id, r, "id");
        required(f[1], column.width, r, "width");
    }

    const View& view() const { return m_view; }

    [[noreturn]] static void fail(const char* record, const char* key, const QString& why)
    {
        if (!key)
            throw Failed { QStringLiteral("%1: %2").arg(QLatin1StringView(record), why) };
        throw Failed {
            QStringLiteral("%1, key “%2”: %3").arg(QLatin1StringView(record), QLatin1StringView(key), why)
        };
    }

private:
    template <class Map> static bool hasUnknownName(const Map& map)
    {
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (!isMetaField(it.key()))
                return true;
        return false;
    }

    // The node of a frame, made and joined to its parent's when first needed.
    Node& nodeOf(Frame& frame)
    {
        if (!frame.keepable)
            throw KeptContent {};
        if (!frame.node) {
            frame.node = std::make_shared<Node>();
            if (frame.parent)
                nodeOf(*frame.parent).inside.insert(QString::fromLatin1(frame.key), frame.node);
        }
        return *frame.node;
    }

    // An entry under a key this version does not know, kept whole.
    void keep(quint64 key, quint64 value)
    {
        if (!m_frame)
            throw KeptContent {};
        nodeOf(*m_frame).unknown.insert(m_view.string(key), m_view.value(value));
    }

    // The entries of an edit map whose names are not fields this version knows.
    void keepEntries(quint64 ref, const char* key)
    {
        Frame frame { m_frame, key, m_frame && m_frame->keepable, nullptr };
        Node& node = nodeOf(frame);
        node.openEnded = true;
        const View::Refs refs = m_view.refs(ref);
        for (quint64 i = 0; i < refs.count; ++i) {
            const QString name = m_view.string(refs[i]);
            if (!isMetaField(name))
                node.unknown.insert(name, m_view.value(refs[refs.count + i]));
        }
    }

    // The names of a field list that are not fields this version knows, in order.
    void keepNames(quint64 ref, const char* key)
    {
        Frame frame { m_frame, key, m_frame && m_frame->keepable, nullptr };
        Node& node = nodeOf(frame);
        node.kind = Node::Kind::names;
        const View::Refs refs = m_view.refs(ref);
        for (quint64 i = 0; i < refs.count; ++i) {
            if (m_view.type(refs[i]) != Type::String)
                continue;
            const QString name = m_view.string(refs[i]);
            if (!isMetaField(name))
                node.names.append(name);
        }
    }

    QString expected(const char* what, quint64 ref) const
    {
        return QStringLiteral("expected %1, found %2")
            .arg(QLatin1StringView(what), QLatin1StringView(PlistValue::typeName(m_view.type(ref))));
    }

    // The entries of a dictionary by key; a repeated key keeps its last value.
    QMap<QString, quint64> map(quint64 ref, const char* record, const char* key)
    {
        if (m_view.type(ref) != Type::Dictionary)
            fail(record, key, expected("a dictionary", ref));
        const View::Refs refs = m_view.refs(ref);
        QMap<QString, quint64> entries;
        for (quint64 i = 0; i < refs.count; ++i)
            entries.insert(m_view.string(refs[i]), refs[refs.count + i]);
        return entries;
    }

    const View& m_view;
    std::array<KeyTable, size_t(Kind::count)> m_keys;
    Frame* m_frame = nullptr;
};

// Threads for `count` items; small lists are not worth a thread.
quint64 threadsFor(quint64 count)
{
    constexpr quint64 kMinPerThread = 2000;
    return std::clamp<quint64>(
        std::min<quint64>(quint64(QThread::idealThreadCount()), count / kMinPerThread), 1, 16);
}

// Runs work(part, begin, end) for each range of `count` items, the first on this thread.
template <class Work> void inRanges(quint64 count, quint64 threads, Work work)
{
    auto run = [&](quint64 part) { work(part, count * part / threads, count * (part + 1) / threads); };
    std::vector<std::thread> running;
    for (quint64 part = 1; part < threads; ++part)
        running.emplace_back(run, part);
    run(0);
    for (std::thread& thread : running)
        thread.join();
}

// The items of the "tiles" array, decoded in ranges on several threads.
// The items of the "tiles" array, decoded in ranges on several threads; `kept`
// gets what they keep for a newer version, matched by their ids.
void decodeTiles(
    const View& view, quint64 ref, std::optional<QList<CatalogTile>>& out, std::shared_ptr<Node>& kept)
{
    if (view.type(ref) != Type::Array)
        Decoder::fail("CatalogData", "tiles",
            QStringLiteral("expected an array, found %1")
                .arg(QLatin1StringView(PlistValue::typeName(view.type(ref)))));
    const View::Refs refs = view.refs(ref);
    QList<CatalogTile> tiles(qsizetype(refs.count));
    CatalogTile* into = tiles.data();
    std::vector<std::shared_ptr<Node>> nodes(refs.count);
    const quint64 threads = threadsFor(refs.count);
    std::vector<std::exception_ptr> errors(threads);
    inRanges(refs.count, threads, [&](quint64 part, quint64 begin, quint64 end) {
        try {
            Decoder decoder(view);
            for (quint64 i = begin; i < end; ++i)
                nodes[i] = decoder.item(refs[i], into[i]);
        } catch (...) {
            errors[part] = std::current_exception();
        }
    });
    // Content kept for a newer version sends the file down the generic path,
    // which gives the final verdict, so it comes before a failure.
    std::exception_ptr first;
    for (const std::exception_ptr& error : errors) {
        if (!error)
            continue;
        try {
            std::rethrow_exception(error);
        } catch (const KeptContent&) {
            throw;
        } catch (...) {
            if (!first)
                first = error;
        }
    }
    if (first)
        std::rethrow_exception(first);
    // Every item decoded holds its id as text, so the ids match them; a later
    // item of the same id takes the place of an earlier one.
    for (quint64 i = 0; i < refs.count; ++i) {
        if (!nodes[i])
            continue;
        if (!kept) {
            kept = std::make_shared<Node>();
            kept->kind = Node::Kind::array;
            kept->identity = QStringLiteral("id");
        }
        kept->items.insert(tiles.at(qsizetype(i)).id, std::move(nodes[i]));
    }
    out = std::move(tiles);
}

void decodeRoot(Decoder& d, CatalogData& data)
{
    static constexpr const char* r = "CatalogData";
    std::array<quint64, kRootKeys.size()> f;
    d.scan(d.view().top(), Kind::root, kRootKeys, f, r);
    d.required(f[0], data.schemaVersion, r, "schemaVersion");
    d.optional(f[1], data.accessRoots, r, "accessRoots");
    d.optional(f[3], data.sortFieldRaw, r, "sortFieldRaw");
    d.required(f[4], data.sortAscending, r, "sortAscending");
    d.optional(f[5], data.lastSortFieldRaw, r, "lastSortFieldRaw");
    d.optional(f[6], data.lastSortAscending, r, "lastSortAscending");
    d.required(f[7], data.viewModeRaw, r, "viewModeRaw");
    d.optional(f[8], data.windowFrame, r, "windowFrame");
    d.optional(f[9], data.windowDisplayUUID, r, "windowDisplayUUID");
    d.optional(f[10], data.windowDisplayFrame, r, "windowDisplayFrame");
    d.optional(f[11], data.thumbnailSize, r, "thumbnailSize");
    d.optional(f[12], data.listSizeRaw, r, "listSizeRaw");
    d.optional(f[13], data.listColumns, r, "listColumns");
    d.optional(f[14], data.infoPaneWidth, r, "infoPaneWidth");
    d.optional(f[15], data.infoPaneTabOffset, r, "infoPaneTabOffset");
    d.optional(f[16], data.infoPaneExpandedSections, r, "infoPaneExpandedSections");
    d.optional(f[17], data.catalogID, r, "catalogID");
    d.optional(f[18], data.tileDetails, r, "tileDetails");
    d.optional(f[19], data.tileTextSizeRaw, r, "tileTextSizeRaw");
    d.optional(f[20], data.skippedFiles, r, "skippedFiles");
    d.optional(f[21], data.skippedAlertOff, r, "skippedAlertOff");
    d.optional(f[22], data.unreadAlertOffAt, r, "unreadAlertOffAt");
    d.optional(f[23], data.leftOutFiles, r, "leftOutFiles");
    d.optional(f[24], data.hiddenLabelClasses, r, "hiddenLabelClasses");
    d.optional(f[25], data.unfinishedAdd, r, "unfinishedAdd");
    d.optional(f[26], data.formatVersion, r, "formatVersion");
    if (f[2] != kAbsent) {
        std::shared_ptr<Node> tiles;
        decodeTiles(d.view(), f[2], data.tiles, tiles);
        if (tiles)
            d.keptRoot().inside.insert(QStringLiteral("tiles"), std::move(tiles));
    }
}

// Writes records into one builder, with what the file kept for a newer version
// put back in its place.
class Encoder {
public:
    explicit Encoder(Builder& builder, const Node* kept = nullptr)
        : b(builder)
        , m_at(kept)
    {
        if (kept && kept->kind == Node::Kind::dict)
            m_tiles = kept->inside.value(QStringLiteral("tiles")).get();
    }

    // A dictionary's entries while they are made; no record has more fields.
    struct Entries {
        std::array<Ref, 128> keys;
        std::array<Ref, 128> values;
        size_t count = 0;
    };

    template <class T> void field(Entries& e, const char* key, const T& value)
    {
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
        if (!kept || (kept->kind != Node::Kind::names && !kept->openEnded))
            return;
        const Node* outer = std::exchange(m_at, kept);
        e.keys[e.count] = b.key(key);
        e.values[e.count]
            = kept->kind == Node::Kind::names ? put(QStringList()) : put(QMap<QString, QString>());
        ++e.count;
        m_at = outer;
    }

    Ref finish(const Entries& e)
    {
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
        throw Failed { QStringLiteral("a kept value cannot be written") };
    }

    Ref put(const QString& text) { return b.string(text); }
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
        for (const T& element : list)
            refs.push_back(put(element));
        if constexpr (std::is_same_v<T, QString>) {
            if (names && names->kind == Node::Kind::names) {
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
        m_at = m_tiles ? m_tiles->items.value(tile.id).get() : nullptr;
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
        field(e, "fileID", quint64(identity.fileID));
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
        if (!m_at || m_at->kind != Node::Kind::dict || m_at->inside.isEmpty())
            return nullptr;
        return m_at->inside.value(QLatin1StringView(key)).get();
    }

    Builder& b;
    const Node* m_at = nullptr;
    const Node* m_tiles = nullptr;
};

} // namespace

Decoding decode(const View& view)
{
    Decoding result;
    try {
        Decoder decoder(view);
        Frame root;
        decoder.setRoot(&root);
        decodeRoot(decoder, result.data);
        result.outcome = Decoding::Outcome::decoded;
        if (root.node)
            result.kept = std::make_shared<const KeptFields>(std::move(*root.node));
    } catch (const Failed& failed) {
        result = Decoding { Decoding::Outcome::failed, {}, failed.why };
    } catch (const KeptContent&) {
        result = Decoding { Decoding::Outcome::keptContent, {}, {} };
    }
    return result;
}

bool keepsInPlace(const KeptFields& kept)
{
    // Dictionaries reached by keys, and name lists: what the encoder puts back.
    std::function<bool(const Node&)> byKeys = [&](const Node& node) {
        if (node.kind != Node::Kind::dict)
            return false;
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
        if (tiles.kind != Node::Kind::array || tiles.identity != QLatin1String("id"))
            return false;
        for (const auto& item : tiles.items)
            if (!byKeys(*item))
                return false;
    }
    return true;
}

QByteArray encode(const CatalogData& data, const KeptFields* kept)
{
    const Node* keptRoot = kept ? &kept->root() : nullptr;
    const quint64 count = data.tiles ? quint64(data.tiles->size()) : 0;
    const quint64 threads = threadsFor(count);
    std::vector<Builder> parts(threads);
    std::vector<std::vector<Ref>> made(threads);
    std::vector<std::exception_ptr> errors(threads);
    inRanges(count, threads, [&](quint64 part, quint64 begin, quint64 end) {
        try {
            // About what a photo with the usual details takes; only what is used is touched.
            parts[part].reserve((end - begin) * 32, (end - begin) * 1024, (end - begin) * 16);
            Encoder encoder(parts[part], keptRoot);
            made[part].reserve(end - begin);
            for (quint64 i = begin; i < end; ++i)
                made[part].push_back(encoder.put(data.tiles->at(qsizetype(i))));
        } catch (...) {
            errors[part] = std::current_exception();
        }
    });
    for (const std::exception_ptr& error : errors) {
        if (!error)
            continue;
        try {
            std::rethrow_exception(error);
        } catch (const Failed&) {
            return {};
        }
    }
    // Each part's objects follow those of the parts before it.
    std::vector<Ref> tiles;
    tiles.reserve(count);
    quint64 base = 0;
    for (quint64 part = 0; part < threads; ++part) {
        for (Ref ref : made[part])
            tiles.push_back(Ref(base + ref));
        base += parts[part].count();
    }
    if (base >= std::numeric_limits<Ref>::max())
        return {};
    parts.emplace_back(Ref(base));
    Ref top = 0;
    try {
        top = Encoder(parts.back(), keptRoot).root(data, data.tiles ? &tiles : nullptr);
    } catch (const Failed&) {
        return {};
    }
    return Builder::join(parts, top);
}

} // namespace vt::CatalogCodec
