#include "find/FindIndex.h"

#include "capture/CaptureMoments.h"
#include "capture/GPSTrust.h"
#include "find/FindEdits.h"
#include "find/FindFold.h"
#include "library/SortKeys.h"
#include "platform/InParts.h"
#include "platform/ReleaseElsewhere.h"
#include "timezones/TimeZoneData.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <mutex>

namespace vt {

namespace {

// Entries of items gone or made again leave their texts behind; once these
// outnumber the texts entries hold, and this, they are let go.
constexpr std::size_t kSlackTexts = 4096;
constexpr qsizetype kItemsPerPart = 10000;
// Fewer entries to make than twice this are made on the calling thread.
constexpr qsizetype kMadePerPart = 4096;

} // namespace

struct FindIndex::Making {
    FindRecords::DeviceNames names;
    // Texts met again, by their hash: folders, cameras, lenses and words are
    // not folded and looked up again. A file's name is its own.
    static constexpr std::size_t kRecent = 4096;
    std::vector<std::pair<QString, FindTexts::Id>> recent { kRecent };
    const int nameKey = FindRecord::textKey(QStringLiteral("name"));
};

FindIndex::FindIndex(LibraryServices services)
    : m_services(std::move(services))
{
}

FindIndex::~FindIndex()
{
    // It may hold a catalog's items last, where it closes.
    ReleaseElsewhere::list(std::move(m_items));
}

void FindIndex::update(
    const QList<ImageAsset>& items, const EditSnapshot& edits, const QHash<QUuid, int>& ratings)
{
    // Read first: dates worked out while it moves are made again next time.
    const std::uint64_t version = m_services.captureMomentsVersion ? m_services.captureMomentsVersion() : 0;
    const bool datesMoved = m_version && *m_version != version;
    const QSet<QUuid> edited = FindEdits::changed(m_edits, edits);
    const bool first = m_entries.empty();

    // Most runs find every item where it was and as it was: that is looked at
    // in parts, beside each other, as each item's value is read from memory.
    // The very list the entries were made from, which the index still holds,
    // is not looked at: it was copied on change.
    const bool sameList
        = !first && items.constData() == m_items.constData() && items.size() == m_items.size();
    std::vector<std::uint8_t> samePlace(std::size_t(items.size()), sameList ? 1 : 0);
    std::atomic<bool> allSame = items.size() == qsizetype(m_entries.size());
    inParts(sameList ? 0 : std::min(items.size(), qsizetype(m_entries.size())), kItemsPerPart,
        [&](qsizetype from, qsizetype to) {
            bool same = true;
            for (qsizetype i = from; i < to; ++i) {
                const Entry& entry = m_entries[std::size_t(i)];
                samePlace[std::size_t(i)] = entry.stamp == items[i].factsStamp()
                    && entry.kind == std::uint8_t(items[i].mediaKind().value);
                same = same && samePlace[std::size_t(i)];
            }
            if (!same)
                allSame = false;
        });
    if (allSame && edited.isEmpty() && !datesMoved) {
        ReleaseElsewhere::replace(m_items, items);
        m_version = version;
        m_edits = FindEdits::searched(edits);
        if (m_holdersWanted && !m_holdersMade)
            makeHolders();
        if (m_holdersWanted && (ratings != m_editedRatings || m_ratings.size() != m_entries.size()))
            setRatings(items, ratings);
        return;
    }

    std::vector<Entry> entries(std::size_t(items.size()));
    std::vector<qsizetype> dated; // kept, with their date to work out again
    std::vector<qsizetype> toMake;
    // Items mostly keep their places; where they moved, they are found by stamp.
    std::optional<QHash<quint64, std::uint32_t>> byStamp;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ImageAsset& item = items[i];
        const Entry* kept = nullptr;
        if (samePlace[std::size_t(i)]) {
            kept = &m_entries[std::size_t(i)];
        } else if (!m_entries.empty()) {
            if (!byStamp) {
                byStamp.emplace();
                byStamp->reserve(qsizetype(m_entries.size()));
                for (std::size_t k = 0; k < m_entries.size(); ++k)
                    byStamp->insert(m_entries[k].stamp, std::uint32_t(k));
            }
            const auto found = byStamp->constFind(item.factsStamp());
            if (found != byStamp->cend() && m_entries[*found].kind == std::uint8_t(item.mediaKind().value))
                kept = &m_entries[*found];
        }
        if (kept && (edited.isEmpty() || !edited.contains(item.id()))) {
            entries[std::size_t(i)] = *kept;
            if (datesMoved)
                dated.push_back(i);
        } else {
            toMake.push_back(i);
        }
    }
    makeEntries(items, edits, toMake, entries);
    dated.insert(dated.end(), toMake.begin(), toMake.end());
    setDates(items, dated, entries);
    std::size_t held = 0;
    for (const Entry& entry : entries)
        held += entry.textCount;
    m_entries = std::move(entries);
    ReleaseElsewhere::replace(m_items, items);
    m_heldTexts = held;
    m_edits = FindEdits::searched(edits);
    m_version = version;
    if (m_ids.size() > 2 * m_heldTexts + kSlackTexts) {
        compact();
    } else if (first) {
        m_ids.shrink_to_fit();
        m_keys.shrink_to_fit();
        m_texts.squeeze();
    }
    if (m_holdersWanted) {
        makeHolders();
        setRatings(items, ratings);
    }
}

void FindIndex::wantHolders()
{
    m_holdersWanted = true;
}

std::span<const std::uint32_t> FindIndex::holders(FindTexts::Id id) const
{
    return std::span(m_holders).subspan(m_holdersAt[id], m_holdersAt[id + 1] - m_holdersAt[id]);
}

std::optional<int> FindIndex::rating(qsizetype i) const
{
    const std::int8_t rating = m_ratings[std::size_t(i)];
    return rating == kNoRating ? std::nullopt : std::optional<int>(rating);
}

void FindIndex::makeHolders()
{
    // Counted, then laid out text by text; entries are met in order, so each
    // text's holders come ascending.
    const std::size_t count = m_texts.size();
    std::vector<std::uint32_t> at(count + 1, 0);
    std::vector<std::uint64_t> keysOf(count, 0);
    for (const Entry& entry : m_entries)
        for (std::uint32_t k = entry.textsAt; k < entry.textsAt + entry.textCount; ++k) {
            ++at[m_ids[k] + 1];
            keysOf[m_ids[k]] |= std::uint64_t(1) << m_keys[k];
        }
    for (std::size_t id = 0; id < count; ++id)
        at[id + 1] += at[id];
    std::vector<std::uint32_t> holders(at[count]);
    std::vector<std::uint32_t> next(at.begin(), at.end() - 1);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        for (std::uint32_t k = entry.textsAt; k < entry.textsAt + entry.textCount; ++k)
            holders[next[m_ids[k]]++] = std::uint32_t(i);
    }
    m_holdersAt = std::move(at);
    m_holders = std::move(holders);
    m_keysOf = std::move(keysOf);
    m_holdersMade = true;
}

void FindIndex::setRatings(const QList<ImageAsset>& items, const QHash<QUuid, int>& ratings)
{
    m_ratings.assign(std::size_t(items.size()), 0);
    inParts(items.size(), kItemsPerPart, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const int rating = FindRecords::rating(items[i], ratings);
            m_ratings[std::size_t(i)]
                = rating > INT8_MIN && rating <= INT8_MAX ? std::int8_t(rating) : kNoRating;
        }
    });
    m_editedRatings = ratings;
}

void FindIndex::fill(FindRecord& record, qsizetype i, FindRecord::Part part) const
{
    const Entry& entry = m_entries[std::size_t(i)];
    if (part == FindRecord::captureDate && entry.hasDate)
        record.setDate(FindRecord::date, entry.date);
    if (part == FindRecord::textParts)
        record.borrowTexts(m_texts, std::span(m_ids).subspan(entry.textsAt, entry.textCount),
            std::span(m_keys).subspan(entry.textsAt, entry.textCount));
    record.parts |= part;
}

std::size_t FindIndex::bytes() const
{
    return sizeof(*this) + m_entries.capacity() * sizeof(Entry) + m_ids.capacity() * sizeof(FindTexts::Id)
        + m_keys.capacity() + m_texts.bytes() + (m_holdersAt.capacity() + m_holders.capacity()) * 4
        + m_keysOf.capacity() * 8 + m_ratings.capacity();
}

void FindIndex::makeEntries(const QList<ImageAsset>& items, const EditSnapshot& edits,
    const std::vector<qsizetype>& positions, std::vector<Entry>& entries)
{
    if (qsizetype(positions.size()) < 2 * kMadePerPart) {
        Making making;
        for (const qsizetype i : positions)
            entries[std::size_t(i)] = made(items[i], edits, making, m_texts, m_ids, m_keys);
        return;
    }
    // Many at once (the first time, or after every item was read again): each
    // part makes its entries with texts of its own, beside the others; then
    // their texts join the index's, part by part.
    struct Part {
        qsizetype from = 0;
        qsizetype to = 0;
        FindTexts texts;
        std::vector<FindTexts::Id> ids;
        std::vector<std::uint8_t> keys;
    };
    std::mutex lock;
    std::vector<std::unique_ptr<Part>> parts;
    inParts(qsizetype(positions.size()), kMadePerPart, [&](qsizetype from, qsizetype to) {
        auto part = std::make_unique<Part>();
        part->from = from;
        part->to = to;
        Making making;
        for (qsizetype k = from; k < to; ++k) {
            const qsizetype i = positions[std::size_t(k)];
            entries[std::size_t(i)] = made(items[i], edits, making, part->texts, part->ids, part->keys);
        }
        std::lock_guard guard(lock);
        parts.push_back(std::move(part));
    });
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a->from < b->from; });
    QString folded;
    QString caseKept;
    for (const std::unique_ptr<Part>& part : parts) {
        std::vector<FindTexts::Id> joined(part->texts.size());
        for (FindTexts::Id id = 0; id < FindTexts::Id(joined.size()); ++id)
            joined[id]
                = m_texts.intern(part->texts.text(id, false, folded), part->texts.text(id, true, caseKept));
        const auto offset = std::uint32_t(m_ids.size());
        for (const FindTexts::Id id : part->ids)
            m_ids.push_back(joined[id]);
        m_keys.insert(m_keys.end(), part->keys.begin(), part->keys.end());
        for (qsizetype k = part->from; k < part->to; ++k)
            entries[std::size_t(positions[std::size_t(k)])].textsAt += offset;
    }
}

FindIndex::Entry FindIndex::made(const ImageAsset& item, const EditSnapshot& edits, Making& making,
    FindTexts& texts, std::vector<FindTexts::Id>& ids, std::vector<std::uint8_t>& keys)
{
    Entry entry;
    entry.stamp = item.factsStamp();
    entry.kind = std::uint8_t(item.mediaKind().value);
    entry.textsAt = std::uint32_t(ids.size());
    static const QHash<QUuid, int> noRatings;
    const FindRecords::Source source { item, edits, noRatings, false, &making.names };
    FindRecords::texts(source, [&](int key, const QString& text) {
        // As FindRecord::add does.
        if (key < 0 || key >= FindRecord::kTextKeyCount || entry.textCount >= FindRecord::kMaxTexts)
            return;
        FindTexts::Id id = 0;
        if (key == making.nameKey) {
            id = texts.intern(FindFold::fold(text, false), FindFold::fold(text, true));
        } else {
            auto& [seen, seenId] = making.recent[qHash(text) % Making::kRecent];
            if (seen != text) {
                seen = text;
                seenId = texts.intern(FindFold::fold(text, false), FindFold::fold(text, true));
            }
            id = seenId;
        }
        ids.push_back(id);
        keys.push_back(std::uint8_t(key));
        ++entry.textCount;
    });
    ++m_entriesMade;
    return entry;
}

void FindIndex::setDates(
    const QList<ImageAsset>& items, const std::vector<qsizetype>& positions, std::vector<Entry>& entries)
{
    const LibraryServices& services = m_services;
    if (!services.captureMomentsVersion || !services.captureMomentOnce) {
        inParts(qsizetype(positions.size()), kItemsPerPart, [&](qsizetype from, qsizetype to) {
            for (qsizetype k = from; k < to; ++k)
                setDate(entries[std::size_t(positions[std::size_t(k)])], items[positions[std::size_t(k)]]);
        });
        return;
    }
    // The moments a sort of the items works out, or will find kept: each item's
    // moment is worked out once for both.
    const std::vector<SortKeys::MomentKey> keys = SortKeys::momentKeys(items, positions, services);
    inParts(qsizetype(positions.size()), kItemsPerPart, [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k) {
            const qsizetype i = positions[std::size_t(k)];
            Entry& entry = entries[std::size_t(i)];
            const SortKeys::MomentKey& key = keys[std::size_t(k)];
            if (!key.shownKept) {
                setDate(entry, items[i]);
                continue;
            }
            const std::optional<qint64> seconds = key.shownSeconds();
            entry.hasDate = seconds.has_value();
            entry.date = seconds.value_or(0) * 1000;
            ++m_datesMade;
        }
    });
}

void FindIndex::setDate(Entry& entry, const ImageAsset& item)
{
    // Worked out past the moments' cache, as a record's date is: the index
    // keeps the date itself, and a cache of every item's moment held 580
    // bytes an item, up to 200,000 of them.
    std::optional<qint64> date;
    if (const ExtendedMetadata* ext = item.extendedMetadata())
        if (const auto shown = CaptureMoments::shownDate(
                CaptureMoments::resolved(ext, TimeZoneData::shared(), GPSTrust::shared())))
            date = shown->date.toMSecsSinceEpoch();
    entry.hasDate = date.has_value();
    entry.date = date.value_or(0);
    ++m_datesMade;
}

void FindIndex::compact()
{
    FindTexts texts;
    std::vector<FindTexts::Id> ids;
    std::vector<std::uint8_t> keys;
    ids.reserve(m_heldTexts);
    keys.reserve(m_heldTexts);
    constexpr FindTexts::Id none = ~FindTexts::Id(0);
    std::vector<FindTexts::Id> moved(m_texts.size(), none);
    QString folded;
    QString caseKept;
    for (Entry& entry : m_entries) {
        const std::uint32_t at = std::uint32_t(ids.size());
        for (std::uint32_t k = entry.textsAt; k < entry.textsAt + entry.textCount; ++k) {
            FindTexts::Id& to = moved[m_ids[k]];
            if (to == none)
                to = texts.intern(
                    m_texts.text(m_ids[k], false, folded), m_texts.text(m_ids[k], true, caseKept));
            ids.push_back(to);
            keys.push_back(m_keys[k]);
        }
        entry.textsAt = at;
    }
    texts.squeeze();
    m_texts = std::move(texts);
    m_ids = std::move(ids);
    m_keys = std::move(keys);
}

} // namespace vt
