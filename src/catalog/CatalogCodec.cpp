#include "catalog/CatalogCodec.h"

#include "catalog/CatalogCodecRanges.h"
#include "catalog/CatalogEncoder.h"
#include "library/FileIdentityCoding.h"

#include "library/MetaField.h"

#include <algorithm>
#include <array>
#include <exception>
#include <iterator>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vt::CatalogCodec {

namespace {

using View = BinaryPlist::View;
using Type = PlistValue::Type;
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
constexpr std::array kIdentityKeys { "volumeID", "fileID", kFileOriginKey };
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
    bool keeps = false; // something is kept here or below
};

// Content kept for a newer version, as found while decoding: where it stands
// (the keys from the record it was found in) and which objects of the file
// hold it. Nodes are made from it only when needed: most items' kept content
// is read only by a save.
struct KeptAt {
    // An entry under an unknown key; the unknown entries of an edit map; the
    // unknown names of a field list.
    enum class What : quint8 { entry, entries, names };
    static constexpr int kDeepest = 4;

    What what = What::entry;
    quint8 depth = 0;
    std::array<const char*, kDeepest> path {};
    quint64 key = 0; // entry: the key object
    quint64 value = 0; // entry: its value; otherwise the map or the list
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

    // Decodes one item; what it keeps for a newer version is added to kept().
    void item(quint64 ref, CatalogTile& tile)
    {
        Frame frame;
        Frame* outer = std::exchange(m_frame, &frame);
        decodeRecord(ref, tile);
        m_frame = outer;
    }

    // Decodes the root record, keeping what a newer version wrote at `frame`.
    void setRoot(Frame* frame) { m_frame = frame; }

    // The kept content found so far, record by record in the order decoded.
    const std::vector<KeptAt>& kept() const { return m_kept; }
    std::vector<KeptAt> takeKept() { return std::move(m_kept); }

    // Adds the kept content `from` to the nodes below `root`.
    void build(Node& root, const KeptAt* from, const KeptAt* to)
    {
        for (const KeptAt* at = from; at != to; ++at) {
            Node* node = &root;
            for (int d = 0; d < at->depth; ++d)
                node = &child(*node, at->path[size_t(d)]);
            switch (at->what) {
            case KeptAt::What::entry:
                node->unknown.insert(text(at->key), keptValue(at->value));
                break;
            case KeptAt::What::entries: {
                node->openEnded = true;
                const View::Refs refs = m_view.refs(at->value);
                for (quint64 i = 0; i < refs.count; ++i) {
                    const QString name = text(refs[i]);
                    if (!isMetaField(name))
                        node->unknown.insert(name, keptValue(refs[refs.count + i]));
                }
                break;
            }
            case KeptAt::What::names: {
                node->kind = Node::Kind::names;
                const View::Refs refs = m_view.refs(at->value);
                for (quint64 i = 0; i < refs.count; ++i) {
                    if (m_view.type(refs[i]) != Type::String)
                        continue;
                    const QString name = text(refs[i]);
                    if (!isMetaField(name))
                        node->names.append(name);
                }
                break;
            }
            }
        }
    }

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
            out = text(ref);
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
                result.insert(it.key(), text(*it));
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
            Frame inList { m_frame, key, false };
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
        Frame frame { m_frame, key, !m_frame || m_frame->keepable };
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
        QString volume;
        required(f[0], volume, r, "volumeID");
        quint64 fileID = 0;
        required(f[1], fileID, r, "fileID");
        std::optional<QString> origin;
        optional(f[2], origin, r, kFileOriginKey);
        identity = storedIdentity(volume, fileID, origin);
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

    // Marks a frame, and those it is in, as keeping something: each must be
    // able to.
    static void note(Frame& frame)
    {
        if (!frame.keepable)
            throw KeptContent {};
        if (frame.keeps)
            return;
        frame.keeps = true;
        if (frame.parent)
            note(*frame.parent);
    }

    // Notes kept content at `frame`, found in the objects `key` and `value`.
    void found(Frame& frame, KeptAt::What what, quint64 key, quint64 value)
    {
        note(frame);
        KeptAt at { what, 0, {}, key, value };
        int depth = 0;
        for (const Frame* f = &frame; f->parent; f = f->parent)
            ++depth;
        // Deeper content than any record of this version has is for the generic path.
        if (depth > KeptAt::kDeepest)
            throw KeptContent {};
        at.depth = quint8(depth);
        for (const Frame* f = &frame; f->parent; f = f->parent)
            at.path[size_t(--depth)] = f->key;
        m_kept.push_back(at);
    }

    // The node under `key`, made when first needed.
    static Node& child(Node& node, const char* key)
    {
        const QString name = QString::fromLatin1(key);
        if (auto it = node.inside.constFind(name); it != node.inside.cend())
            return const_cast<Node&>(**it); // made below as a Node
        auto made = std::make_shared<Node>();
        node.inside.insert(name, made);
        return *made;
    }

    // An entry under a key this version does not know, kept whole.
    void keep(quint64 key, quint64 value)
    {
        if (!m_frame)
            throw KeptContent {};
        found(*m_frame, KeptAt::What::entry, key, value);
    }

    // The entries of an edit map whose names are not fields this version knows.
    void keepEntries(quint64 ref, const char* key)
    {
        Frame frame { m_frame, key, m_frame && m_frame->keepable };
        found(frame, KeptAt::What::entries, 0, ref);
    }

    // The names of a field list that are not fields this version knows, in order.
    void keepNames(quint64 ref, const char* key)
    {
        Frame frame { m_frame, key, m_frame && m_frame->keepable };
        found(frame, KeptAt::What::names, 0, ref);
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
            entries.insert(text(refs[i]), refs[refs.count + i]);
        return entries;
    }

    // A text of the file. One that many records share is copied once for this
    // thread, so that the records of each thread count their copies on a
    // counter of their own instead of all threads contending for one.
    QString text(quint64 ref)
    {
        if (!m_view.isShared(ref))
            return m_view.string(ref);
        if (auto it = m_texts.constFind(ref); it != m_texts.cend())
            return *it;
        const QString shared = m_view.string(ref);
        const QString own = shared.isEmpty() ? shared : QString(shared.constData(), shared.size());
        m_texts.insert(ref, own);
        return own;
    }

    // Any object as View::value() gives it, with this thread's texts.
    PlistValue keptValue(quint64 ref)
    {
        switch (m_view.type(ref)) {
        case Type::Array: {
            const View::Refs elements = m_view.refs(ref);
            PlistValue::Array array;
            array.reserve(qsizetype(elements.count));
            for (quint64 i = 0; i < elements.count; ++i)
                array.append(keptValue(elements[i]));
            return PlistValue(array);
        }
        case Type::Dictionary: {
            const View::Refs entries = m_view.refs(ref);
            PlistValue::Dictionary dictionary;
            for (quint64 i = 0; i < entries.count; ++i)
                dictionary.insert(text(entries[i]), keptValue(entries[entries.count + i]));
            return PlistValue(dictionary);
        }
        case Type::String:
            return PlistValue(text(ref));
        default:
            return m_view.scalar(ref);
        }
    }

    const View& m_view;
    QHash<quint64, QString> m_texts;
    std::array<KeyTable, size_t(Kind::count)> m_keys;
    Frame* m_frame = nullptr;
    std::vector<KeptAt> m_kept;
};

// An item that keeps something for a newer version: its id, and where its
// kept content stands among what its decoding thread found.
struct KeepingItem {
    QString id;
    quint32 part = 0;
    quint32 first = 0;
    quint32 count = 0;
};

// What the items of a file keep, still to be made into nodes: the file's
// objects, what each decoding thread found, and the items by share of the
// table, each share in file order.
struct ItemsKept {
    View file;
    std::vector<std::vector<KeptAt>> found;
    std::array<std::vector<KeepingItem>, KeptFields::Items::kShares> shares;
    quint64 parts = 1;
};

// The table of what the items keep, made on up to `kept.parts` threads, one a
// range of shares. A later item of the same id takes the place of an earlier one.
KeptFields::Items gatherItems(const ItemsKept& kept)
{
    using Items = KeptFields::Items;
    std::array<qsizetype, Items::kShares> counts {};
    for (size_t share = 0; share < Items::kShares; ++share)
        counts[share] = qsizetype(kept.shares[share].size());
    Items items;
    items.reserve(counts);
    std::vector<std::exception_ptr> errors(kept.parts);
    CatalogCodecRanges::inRanges(Items::kShares, kept.parts, [&](quint64 part, quint64 begin, quint64 end) {
        try {
            Decoder decoder(kept.file);
            for (quint64 share = begin; share < end; ++share) {
                for (const KeepingItem& item : kept.shares[share]) {
                    const KeptAt* first = kept.found[item.part].data() + item.first;
                    auto node = std::make_shared<Node>();
                    decoder.build(*node, first, first + item.count);
                    items.insert(item.id, std::move(node));
                }
            }
        } catch (...) {
            errors[part] = std::current_exception();
        }
    });
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    return items;
}

// The items of the "tiles" array, decoded in ranges on several threads; `kept`
// gets what they keep for a newer version, matched by their ids, and
// `keptParts` the number of threads that fill its table. The table itself is
// made when first read, from the file's objects, which it holds until then.
void decodeTiles(const View& view, quint64 ref, std::optional<QList<CatalogTile>>& out,
    std::shared_ptr<Node>& kept, int& keptParts)
{
    using Items = KeptFields::Items;
    if (view.type(ref) != Type::Array)
        Decoder::fail("CatalogData", "tiles",
            QStringLiteral("expected an array, found %1")
                .arg(QLatin1StringView(PlistValue::typeName(view.type(ref)))));
    const View::Refs refs = view.refs(ref);
    // The items are made in place on the threads that decode them, each range
    // whole before anything there can fail.
    QArrayDataPointer<CatalogTile> list(QTypedArrayData<CatalogTile>::allocate(qsizetype(refs.count)));
    CatalogTile* into = list.data();
    const quint64 threads = CatalogCodecRanges::threadsFor(refs.count);
    std::vector<std::exception_ptr> errors(threads);
    auto later = std::make_shared<ItemsKept>();
    later->found.resize(threads);
    // The items that keep something, by range and by share of the kept table.
    std::vector<std::array<std::vector<KeepingItem>, Items::kShares>> keeping(threads);
    CatalogCodecRanges::inRanges(refs.count, threads, [&](quint64 part, quint64 begin, quint64 end) {
        for (quint64 i = begin; i < end; ++i)
            new (into + i) CatalogTile();
        try {
            Decoder decoder(view);
            for (quint64 i = begin; i < end; ++i) {
                const size_t before = decoder.kept().size();
                decoder.item(refs[i], into[i]);
                const size_t after = decoder.kept().size();
                if (after != before)
                    keeping[part][Items::shareOf(into[i].id)].push_back(
                        { into[i].id, quint32(part), quint32(before), quint32(after - before) });
            }
            later->found[part] = decoder.takeKept();
        } catch (...) {
            errors[part] = std::current_exception();
        }
    });
    list.size = qsizetype(refs.count);
    out = QList<CatalogTile>(std::move(list));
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
    // Every item decoded holds its id as text, so the ids match them.
    bool any = false;
    for (size_t share = 0; share < Items::kShares; ++share) {
        std::vector<KeepingItem>& inShare = later->shares[share];
        size_t count = 0;
        for (const auto& range : keeping)
            count += range[share].size();
        inShare.reserve(count);
        for (auto& range : keeping)
            std::move(range[share].begin(), range[share].end(), std::back_inserter(inShare));
        any = any || count > 0;
    }
    if (!any)
        return;
    kept = std::make_shared<Node>();
    kept->kind = Node::Kind::array;
    kept->identity = QStringLiteral("id");
    keptParts = int(std::min<quint64>(threads, Items::kShares));
    later->parts = quint64(keptParts);
    later->file = view;
    kept->items.fillLater([later] { return gatherItems(*later); });
}

// The root record; `tiles` gets what the items keep for a newer version.
void decodeRoot(Decoder& d, CatalogData& data, std::shared_ptr<Node>& tiles, int& keptParts)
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
    if (f[2] != kAbsent)
        decodeTiles(d.view(), f[2], data.tiles, tiles, keptParts);
}

} // namespace

Decoding decode(const View& view)
{
    Decoding result;
    try {
        Decoder decoder(view);
        Frame root;
        decoder.setRoot(&root);
        std::shared_ptr<Node> tiles;
        decodeRoot(decoder, result.data, tiles, result.keptItemParts);
        result.outcome = Decoding::Outcome::decoded;
        // Only content that goes back in place is kept here: the rest takes the generic path.
        if (root.keeps || tiles) {
            Node kept;
            decoder.build(kept, decoder.kept().data(), decoder.kept().data() + decoder.kept().size());
            if (tiles)
                kept.inside.insert(QStringLiteral("tiles"), std::move(tiles));
            result.kept = std::make_shared<const KeptFields>(std::move(kept), true);
        }
    } catch (const Failed& failed) {
        result = Decoding { Decoding::Outcome::failed, {}, failed.why, nullptr };
    } catch (const KeptContent&) {
        result = Decoding { Decoding::Outcome::keptContent, {}, {}, nullptr };
    }
    return result;
}

QByteArray encode(const CatalogData& data, const KeptFields* kept)
{
    return CatalogEncoder::encode(data, kept);
}

BinaryPlist::Pieces encodeInPieces(const CatalogData& data, const KeptFields* kept)
{
    return CatalogEncoder::encodeInPieces(data, kept);
}

CatalogBytes encodeStreamed(CatalogData data, const KeptFields* kept)
{
    return CatalogEncoder::encodeStreamed(std::move(data), kept);
}

CatalogBytes encodeStreamed(CatalogData root, std::optional<CatalogTileSource> tiles, const KeptFields* kept)
{
    return CatalogEncoder::encodeStreamed(std::move(root), std::move(tiles), kept);
}

bool keepsInPlace(const KeptFields& kept)
{
    return CatalogEncoder::keepsInPlace(kept);
}

} // namespace vt::CatalogCodec
