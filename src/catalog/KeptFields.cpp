/*
 * Compares a parsed catalog with the form that would be written for the record decoded from it,
 * keeps what that form lacks as a tree of nodes, and merges the tree into later encodings. Finder
 * walks the parsed file and builds the nodes; apply() walks them beside a newly encoded dictionary
 * and adds what is missing. List items are paired between the two walks by a match key, their id
 * or path or else their canonical text, so both sides must make that text alike. A list's table
 * may be filled only when it is first read.
 */
#include "catalog/KeptFields.h"

#include "catalog/CatalogData.h"
#include "catalog/CatalogFormat.h"
#include "library/MetaField.h"
#include "platform/BinaryPlist.h"

#include <QSet>

#include <cmath>
#include <functional>
#include <unordered_map>

namespace vt {

namespace {

using Node = KeptFields::Node;
using Step = KeptFields::Step;
using OpenEnded = KeptFields::OpenEnded;
using Predicate = KeptFields::Predicate;

// A file read by our reader nests no deeper than this; values made otherwise are
// not followed further, so neither scanning nor the canonical text recurses
// without bound.
constexpr int kMaxDepth = BinaryPlist::kMaxDepth;

// Paths are the keys of the open-ended table: "tiles[]" and "editedFields" give
// "tiles[].editedFields", while under the root, whose path is empty, "tiles" stays "tiles".
QString childPath(const QString& path, const QString& key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

QString itemPath(const QString& path)
{
    return path + QStringLiteral("[]");
}

QString escaped(QString text)
{
    // Backslashes go first: done second, this would double the ones just put before the quotes.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return text;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + escaped(text) + QLatin1Char('"');
}

const Predicate* predicateAt(const OpenEnded& openEnded, const QString& path)
{
    auto it = openEnded.constFind(path);
    return it == openEnded.constEnd() ? nullptr : &it.value();
}

// The canonical text shared by both sides. `skip` tells the keys of a
// dictionary at a path that take no part beyond the open-ended rule.
QString canonicalText(const PlistValue& value, const QString& path, const OpenEnded& openEnded, int depth,
    const std::function<bool(const QString& path, const QString& key)>& skip)
{
    // Past the limit whatever is there becomes the same "?", so items that differ only below it
    // get equal texts.
    if (depth > kMaxDepth)
        return QStringLiteral("?");
    const Predicate* predicate = predicateAt(openEnded, path);
    if (value.isDictionary()) {
        QStringList entries;
        const PlistValue::Dictionary dictionary = value.toDictionary();
        for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
            // Only the file's side passes a skip; it drops the keys found unknown, which the saved
            // item lacks, so that both texts come out equal.
            if (skip && skip(path, it.key()))
                continue;
            if (predicate && !(*predicate)(it.key()))
                continue;
            entries.append(quoted(it.key()) + QLatin1Char(':')
                + canonicalText(it.value(), childPath(path, it.key()), openEnded, depth + 1, skip));
        }
        return QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    if (value.isArray()) {
        QStringList elements;
        for (const PlistValue& element : value.toArray()) {
            if (predicate) {
                if (element.isString() && (*predicate)(element.toString()))
                    elements.append(quoted(element.toString()));
            } else {
                elements.append(canonicalText(element, itemPath(path), openEnded, depth + 1, skip));
            }
        }
        return QLatin1Char('[') + elements.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return KeptFields::atom(value);
}

// One place path during one scan, with its verdict cache.
struct Place {
    // An unknown key has no child, and neither has a known key of an open-ended place: its value
    // is not scanned further.
    struct Verdict {
        bool known = true;
        Place* child = nullptr;
    };

    QString path;
    const Predicate* openEnded = nullptr;
    // The first item in which a key is looked up decides it for all later items at this path, so a
    // long list needs few known forms.
    QHash<QString, Verdict> byName;
};

// The scan of one file against the known form of its record.
class Finder {
public:
    using Element = std::function<std::optional<PlistValue>(const QString& list, qsizetype index)>;

    Finder(PlistValue top, Element element, const OpenEnded& openEnded)
        : m_top(std::move(top))
        , m_element(std::move(element))
        , m_openEnded(openEnded)
    {
    }

    // One Place per path, owned through a pointer of its own, so the raw pointers held by verdicts
    // and callers stay valid while the map grows.
    Place* place(const QString& path)
    {
        auto it = m_places.find(path);
        if (it != m_places.end())
            return it->second.get();
        auto made = std::make_unique<Place>();
        made->path = path;
        made->openEnded = predicateAt(m_openEnded, path);
        Place* result = made.get();
        m_places.emplace(path, std::move(made));
        return result;
    }

    // On entry m_stack must lead to exactly this dictionary. Unknown values are kept whole, known
    // ones are descended into, and null says that nothing in here is kept.
    std::shared_ptr<Node> dict(const PlistValue::Dictionary& dictionary, Place* at, int depth)
    {
        if (dictionary.isEmpty() || depth > kMaxDepth)
            return nullptr;
        auto node = std::make_shared<Node>();
        for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
            // Asked before the key is pushed: check() compares with the dictionary the stack names
            // now, not with its child.
            const Place::Verdict verdict = check(it.key(), at);
            if (!verdict.known) {
                node->unknown.insert(it.key(), it.value());
                continue;
            }
            if (!verdict.child)
                continue;
            std::shared_ptr<Node> child;
            m_stack.append(Step { it.key(), 0 });
            if (it.value().isDictionary())
                child = dict(it.value().toDictionary(), verdict.child, depth + 1);
            else if (it.value().isArray())
                child = array(it.value().toArray(), verdict.child, depth + 1);
            m_stack.removeLast();
            if (child)
                node->inside.insert(it.key(), child);
        }
        // Empty nodes are dropped, so each branch of the tree ends in kept content, and null for
        // the root tells find() that there is none.
        if (node->unknown.isEmpty() && node->inside.isEmpty())
            return nullptr;
        node->kind = Node::Kind::dict;
        node->openEnded = at->openEnded != nullptr;
        return node;
    }

    std::shared_ptr<Node> array(const PlistValue::Array& elements, Place* at, int depth)
    {
        if (depth > kMaxDepth)
            return nullptr;
        if (at->openEnded) {
            QStringList names;
            for (const PlistValue& element : elements)
                if (element.isString() && !(*at->openEnded)(element.toString()))
                    names.append(element.toString());
            if (names.isEmpty())
                return nullptr;
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::names;
            node->names = names;
            return node;
        }
        Place* item = place(itemPath(at->path));
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::array;
        bool identityKnown = false;
        for (qsizetype n = 0; n < elements.size(); ++n) {
            if (!elements[n].isDictionary())
                continue;
            m_stack.append(Step { std::nullopt, n });
            std::shared_ptr<Node> child = dict(elements[n].toDictionary(), item, depth + 1);
            m_stack.removeLast();
            if (!child)
                continue;
            // Worked out at the first item with kept content, because it goes over the whole list;
            // a list without such items is spared that.
            if (!identityKnown) {
                node->identity = KeptFields::identity(elements);
                identityKnown = true;
            }
            const PlistValue identity = node->identity ? elements[n].value(*node->identity) : PlistValue();
            // dict() must have scanned the item before this: canonical() leaves out the keys which
            // that scan marked unknown in m_known.
            const QString match
                = identity.isString() ? identity.toString() : canonical(elements[n], item->path, depth + 1);
            // Items with the same match key share one entry, in which the last one's node stays.
            node->items.insert(match, child);
        }
        return node->items.isEmpty() ? nullptr : node;
    }

private:
    Place::Verdict check(const QString& key, Place* at)
    {
        auto cached = at->byName.constFind(key);
        if (cached != at->byName.constEnd())
            return cached.value();
        Place::Verdict verdict;
        if (at->openEnded) {
            verdict.known = (*at->openEnded)(key);
        } else {
            // Without a counterpart dictionary there is nothing to compare with and the key counts
            // as known; it is unknown only when that dictionary is there and lacks it.
            const std::optional<PlistValue> counterpart = knownCounterpart();
            if (counterpart && counterpart->isDictionary() && !counterpart->contains(key))
                verdict.known = false;
            else
                verdict.child = place(childPath(at->path, key));
        }
        m_known[at->path].insert(key, verdict.known);
        at->byName.insert(key, verdict);
        return verdict;
    }

    // The known form of the dictionary being scanned, following the stack.
    std::optional<PlistValue> knownCounterpart() const
    {
        PlistValue current = m_top;
        qsizetype start = 0;
        // The top form holds its tile list empty, so a tile's form is fetched on its own: for the
        // steps tiles, 5, x the form of tile 5 is made and the walk goes on from step 2, which is
        // x.
        if (m_stack.size() >= 2 && m_stack[0].key && m_bigLists.contains(*m_stack[0].key)
            && !m_stack[1].key) {
            std::optional<PlistValue> element = m_element(*m_stack[0].key, m_stack[1].index);
            if (!element)
                return std::nullopt;
            current = *element;
            start = 2;
        }
        for (qsizetype i = start; i < m_stack.size(); ++i) {
            const Step& step = m_stack[i];
            if (step.key) {
                if (!current.isDictionary() || !current.contains(*step.key))
                    return std::nullopt;
                current = current.value(*step.key);
            } else {
                if (!current.isArray() || current.toArray().size() <= step.index)
                    return std::nullopt;
                current = current.toArray().at(step.index);
            }
        }
        return current;
    }

    QString canonical(const PlistValue& value, const QString& path, int depth) const
    {
        return canonicalText(value, path, m_openEnded, depth, [this](const QString& at, const QString& key) {
            auto it = m_known.constFind(at);
            return it != m_known.constEnd() && !it->value(key, true);
        });
    }

    PlistValue m_top;
    QSet<QString> m_bigLists { QStringLiteral("tiles") };
    Element m_element;
    const OpenEnded& m_openEnded;
    QHash<QString, QHash<QString, bool>> m_known;
    std::unordered_map<QString, std::unique_ptr<Place>> m_places;
    QList<Step> m_stack;
};

// Merges a node into a dictionary of the new encoding. Where both have a value under an unknown
// key the encoding's stays, so older kept content does not overwrite what this save wrote.
void apply(
    const Node& node, PlistValue::Dictionary& dictionary, const QString& path, const OpenEnded& openEnded)
{
    if (node.kind != Node::Kind::dict)
        return;
    for (auto it = node.unknown.cbegin(); it != node.unknown.cend(); ++it)
        if (!dictionary.contains(it.key()))
            dictionary.insert(it.key(), it.value());

    for (auto it = node.inside.cbegin(); it != node.inside.cend(); ++it) {
        const QString& key = it.key();
        const Node& child = *it.value();
        const QString at = childPath(path, key);
        const PlistValue current = dictionary.value(key);
        switch (child.kind) {
        case Node::Kind::dict:
            if (current.isDictionary()) {
                PlistValue::Dictionary inner = current.toDictionary();
                apply(child, inner, at, openEnded);
                dictionary.insert(key, inner);
            } else if (child.openEnded && !current.isValid()) {
                // An open-ended dictionary that the encoding left out is made again for its kept
                // keys; a missing dictionary of fixed layout is not, and its kept content is
                // dropped.
                PlistValue::Dictionary inner;
                apply(child, inner, at, openEnded);
                dictionary.insert(key, inner);
            }
            break;
        case Node::Kind::names:
            if (current.isArray()) {
                PlistValue::Array list = current.toArray();
                // With a, b saved and x kept the list becomes a, b, x; a name that is already
                // there is not added twice.
                for (const QString& name : child.names)
                    if (!list.contains(PlistValue(name)))
                        list.append(name);
                dictionary.insert(key, list);
            } else if (!current.isValid()) {
                PlistValue::Array list;
                for (const QString& name : child.names)
                    list.append(name);
                dictionary.insert(key, list);
            }
            break;
        case Node::Kind::array:
            // A missing list is not made again here, and items that are gone take their kept
            // content with them.
            if (current.isArray()) {
                PlistValue::Array list = current.toArray();
                const QString elementPath = itemPath(at);
                for (PlistValue& element : list) {
                    if (!element.isDictionary())
                        continue;
                    const PlistValue identity
                        = child.identity ? element.value(*child.identity) : PlistValue();
                    // Made before the item is changed, since the keys that apply() adds would
                    // alter the text and it would no longer equal the one stored by
                    // Finder::array().
                    const QString match = identity.isString()
                        ? identity.toString()
                        : KeptFields::canonicalSaved(element, elementPath, openEnded);
                    const Node* found = child.items.find(match);
                    if (!found)
                        continue;
                    PlistValue::Dictionary inner = element.toDictionary();
                    apply(*found, inner, elementPath, openEnded);
                    element = inner;
                }
                dictionary.insert(key, list);
            }
            break;
        }
    }
}

} // namespace

// insert() and find() must agree on the share of a key, so the hash is taken with a fixed seed.
size_t KeptFields::Items::shareOf(const QString& match)
{
    return qHash(match, size_t(0)) % kShares;
}

void KeptFields::Items::reserve(const std::array<qsizetype, kShares>& counts)
{
    // Resized before any thread fills a share; otherwise the first insert() calls would each find
    // no shares and resize the vector at the same time.
    m_shares.resize(kShares);
    for (size_t share = 0; share < kShares; ++share)
        m_shares[share].reserve(counts[share]);
}

void KeptFields::Items::insert(const QString& match, std::shared_ptr<const Node> node)
{
    if (m_shares.empty())
        m_shares.resize(kShares);
    m_shares[shareOf(match)].insert(match, std::move(node));
}

void KeptFields::Items::fillLater(Fill fill)
{
    m_shares.clear();
    m_later = std::make_shared<Later>();
    m_later->fill = std::move(fill);
}

const std::vector<KeptFields::Items::Share>& KeptFields::Items::ready() const
{
    if (!m_later)
        return m_shares;
    // The shares are written only here, once, before any reader sees them.
    Later& later = *m_later;
    // A throw from fill leaves the flag unset and fill in place, so a later call can run it again;
    // readers arriving meanwhile wait. Only m_shares is taken from the result, so fill must return
    // a finished table, not one that is itself still to be made.
    std::call_once(later.made, [&later] {
        Items made = later.fill();
        later.shares = std::move(made.m_shares);
        later.fill = nullptr;
    });
    return later.shares;
}

const KeptFields::Node* KeptFields::Items::find(const QString& match) const
{
    const std::vector<Share>& shares = ready();
    if (shares.empty())
        return nullptr;
    const Share& share = shares[shareOf(match)];
    auto it = share.constFind(match);
    return it == share.constEnd() ? nullptr : it->get();
}

qsizetype KeptFields::Items::size() const
{
    qsizetype count = 0;
    for (const Share& share : ready())
        count += share.size();
    return count;
}

void KeptFields::prepare() const
{
    std::function<void(const Node&)> walk = [&](const Node& node) {
        node.items.prepare();
        for (const auto& child : node.inside)
            walk(*child);
    };
    // The first fill that throws ends the walk; its table and those not reached yet are made when
    // they are next read.
    try {
        walk(m_root);
    } catch (...) {
    }
}

KeptFields::KeptFields(Node root, std::optional<bool> inPlace)
    : m_root(std::move(root))
{
    if (inPlace)
        std::call_once(m_inPlaceDecided, [&] { m_inPlace = *inPlace; });
}

bool KeptFields::inPlace(bool (*decide)(const KeptFields&)) const
{
    // Callers that come at the same time wait for the one decision, and a decide passed after that
    // is not called.
    std::call_once(m_inPlaceDecided, [&] { m_inPlace = decide(*this); });
    return m_inPlace;
}

std::shared_ptr<const KeptFields> KeptFields::find(const PlistValue& raw, const CatalogData& data)
{
    if (!raw.isDictionary())
        return nullptr;
    // The known form of the whole tile list is never built: each tile's form is
    // made only when a verdict inside the tiles is not cached yet.
    CatalogData known = data;
    // Emptied rather than reset, so the record still says that it has a tile list.
    if (known.tiles)
        known.tiles = QList<CatalogTile> {};
    auto element = [&data](const QString& list, qsizetype index) -> std::optional<PlistValue> {
        if (list != QLatin1String("tiles") || !data.tiles || index < 0 || index >= data.tiles->size())
            return std::nullopt;
        return data.tiles->at(index).toPlist();
    };
    Finder finder(known.toPlist(), element, catalogOpenEnded());
    std::shared_ptr<Node> root = finder.dict(raw.toDictionary(), finder.place(QString()), 0);
    if (!root)
        return nullptr;
    return std::make_shared<const KeptFields>(std::move(*root));
}

QByteArray KeptFields::restore(const QByteArray& encoded, const OpenEnded& openEnded) const
{
    QString why;
    const PlistValue parsed = BinaryPlist::read(encoded, &why);
    if (!parsed.isValid())
        throw CatalogFormat::EncodeError(("the encoded catalog does not parse: " + why).toStdString());
    if (!parsed.isDictionary() || m_root.kind != Node::Kind::dict)
        return encoded;
    PlistValue::Dictionary root = parsed.toDictionary();
    apply(m_root, root, QString(), openEnded);
    const QByteArray bytes = BinaryPlist::write(root);
    if (bytes.isEmpty())
        throw CatalogFormat::EncodeError("the catalog with its kept fields cannot be written");
    return bytes;
}

const KeptFields::OpenEnded& KeptFields::catalogOpenEnded()
{
    // Made once, on the first call, and kept until the process ends, so a Finder can hold a
    // reference to it. The paths must be spelled just as childPath() and itemPath() build them, or
    // no place would match.
    static const OpenEnded table = [] {
        const Predicate isField
            = [](const QString& text) { return MetaFields::fromRawValue(text).has_value(); };
        OpenEnded made;
        made.insert(QStringLiteral("tiles[].editedFields"), isField);
        made.insert(QStringLiteral("tiles[].editedListFields"), isField);
        made.insert(QStringLiteral("tiles[].pendingEmbedFields"), isField);
        return made;
    }();
    return table;
}

std::optional<QString> KeptFields::identity(const PlistValue::Array& array)
{
    if (array.isEmpty())
        return std::nullopt;
    // One key has to serve the whole list, so "id" is tried on all elements before "path". With an
    // id and a path in the first element but only a path in the second, the answer is "path".
    // Whether the texts differ from one another is not checked here.
    for (const QString& key : { QStringLiteral("id"), QStringLiteral("path") }) {
        bool all = true;
        for (const PlistValue& element : array) {
            if (!element.isDictionary() || !element.value(key).isString()) {
                all = false;
                break;
            }
        }
        if (all)
            return key;
    }
    return std::nullopt;
}

// The marks keep types apart: the text 5 gives "5" in quotes, the integer 5 gives n5, and data and
// dates begin with < and @. Integers above the signed range are read as unsigned, so they do not
// turn negative.
QString KeptFields::atom(const PlistValue& value)
{
    switch (value.type()) {
    case PlistValue::Type::String:
        return quoted(value.toString());
    case PlistValue::Type::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case PlistValue::Type::Integer:
        return QLatin1Char('n')
            + (value.isBigUnsigned() ? QString::number(value.toUInt64()) : QString::number(value.toInt64()));
    case PlistValue::Type::Real: {
        // The bound lies below 2^53, about 9.007e15, up to which a double holds every integer
        // exactly, so the cast loses nothing: 5.0 gives n5. Other values, such as 0.5, are written
        // with up to 17 digits, enough to tell two different doubles apart.
        const double real = value.toDouble();
        // An integral real reads as the integer of the same value.
        if (std::isfinite(real) && real == std::trunc(real) && std::fabs(real) < 9.0e15)
            return QLatin1Char('n') + QString::number(qint64(real));
        return QLatin1Char('n') + QString::number(real, 'g', 17);
    }
    case PlistValue::Type::Data:
        return QLatin1Char('<') + QString::fromLatin1(value.toData().toBase64()) + QLatin1Char('>');
    case PlistValue::Type::Date:
        return QLatin1Char('@') + QString::number(value.toDate().secondsSince2001, 'g', 17);
    default:
        return QStringLiteral("?");
    }
}

// Passes no skip: this side comes from the encoder, and beyond the open-ended rule all its keys
// belong in the text.
QString KeptFields::canonicalSaved(const PlistValue& value, const QString& path, const OpenEnded& openEnded)
{
    return canonicalText(value, path, openEnded, 0, {});
}

} // namespace vt
