#pragma once

#include "platform/PlistValue.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vt {

struct CatalogData;

// What a catalog file holds that this version does not know: unknown keys at
// any depth below known ones, unknown entries of the per-item edit maps and
// unknown names in each item's fields still to be embedded. Found once per read
// by comparing the file with what this version would write for the record it
// decoded, and put back into every later save where its place still exists.
// Immutable once made.
class KeptFields {
public:
    // Whether one key (or one text element) at an open-ended place is known.
    using Predicate = std::function<bool(const QString&)>;
    // Places whose keys or text elements are data rather than layout, by place
    // path ("tiles[].editedFields").
    using OpenEnded = QHash<QString, Predicate>;

    struct Node;

    // The nodes of a list's items by match key, in shares by the key's hash,
    // so that a long list's table is filled on several threads, one a share.
    class Items {
    public:
        static constexpr size_t kShares = 16;
        using Share = QHash<QString, std::shared_ptr<const Node>>;
        // Makes the whole table; may throw.
        using Fill = std::function<Items()>;

        static size_t shareOf(const QString& match);

        // Makes the shares with room for their counts. Each share may then be
        // filled on a thread of its own: insert() touches the share of its key only.
        void reserve(const std::array<qsizetype, kShares>& counts);
        // Puts the node under `match`, in the place of one there before.
        void insert(const QString& match, std::shared_ptr<const Node> node);
        // The table is made by `fill` when first read, on the thread that reads
        // it, or ahead of that by prepare(). Only a save reads a catalog's
        // table, so an opening need not wait for it. A fill that throws is
        // tried again on the next read.
        void fillLater(Fill fill);
        // Makes the table now if it is still to be made; throws what the fill throws.
        void prepare() const { ready(); }
        const Node* find(const QString& match) const;
        bool isEmpty() const { return size() == 0; }
        qsizetype size() const;
        // Every node, share by share.
        const std::vector<Share>& shares() const { return ready(); }

    private:
        // A table to be made, shared by the copies of this one.
        struct Later {
            std::once_flag made;
            Fill fill;
            std::vector<Share> shares;
        };

        const std::vector<Share>& ready() const;

        std::vector<Share> m_shares; // none, or kShares
        std::shared_ptr<Later> m_later;
    };

    struct Node {
        enum class Kind { dict, array, names };
        Kind kind = Kind::dict;
        // dict: values under unknown keys, kept whole; nodes of known keys with
        // kept content further down; whether the dictionary is open-ended.
        QMap<QString, PlistValue> unknown;
        QMap<QString, std::shared_ptr<const Node>> inside;
        bool openEnded = false;
        // array: the key items are matched by ("id", "path" or none) and the
        // node of each item by its match key.
        std::optional<QString> identity;
        Items items;
        // names: unknown text elements of an open-ended list, in file order.
        QStringList names;
    };

    // One step from the root to the dictionary being scanned.
    struct Step {
        std::optional<QString> key; // set for a key step
        qsizetype index = 0; // used for an index step
    };

    // `inPlace`, when known, is what inPlace() answers.
    explicit KeptFields(Node root, std::optional<bool> inPlace = std::nullopt);

    // The kept content of `raw` (the root dictionary as parsed) against the
    // record decoded from it; null when nothing is kept or the known form
    // cannot be made. Never throws.
    static std::shared_ptr<const KeptFields> find(const PlistValue& raw, const CatalogData& data);

    // The encoded bytes with the kept content added, re-encoded in the binary
    // format. Throws CatalogFormat::EncodeError when the bytes do not parse or
    // the result cannot be written.
    QByteArray restore(const QByteArray& encoded, const OpenEnded& openEnded) const;

    // The table of a catalog: the edit maps and the pending list of each item,
    // where a text is known when it is a MetaField raw value.
    static const OpenEnded& catalogOpenEnded();

    const Node& root() const { return m_root; }

    // Makes every table that is still to be made (see Items::fillLater), so
    // that a later save does not wait for it. Never throws: a table that cannot
    // be made now is tried again by the save, which then fails with its error.
    void prepare() const;

    // Whether an encoder puts back all of it where it stood, as `decide` tells
    // on the first call: the content never changes, and a large catalog's
    // items are not walked again for every save.
    bool inPlace(bool (*decide)(const KeptFields&)) const;

    // The identity key of a list: "id", else "path", when every element is a
    // dictionary holding text under it; none otherwise.
    static std::optional<QString> identity(const PlistValue::Array& array);
    // The text of a single value in the canonical text.
    static QString atom(const PlistValue& value);
    // The canonical text of a saved value at a place path.
    static QString canonicalSaved(const PlistValue& value, const QString& path, const OpenEnded& openEnded);

private:
    Node m_root;
    mutable std::once_flag m_inPlaceDecided;
    mutable bool m_inPlace = false;
};

} // namespace vt
