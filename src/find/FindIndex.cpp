#include "find/FindIndex.h"

#include "find/FindEdits.h"
#include "find/FindFold.h"

#include "platform/InParts.h"

#include <QHash>

#include <algorithm>

namespace vt {

namespace {

// Entries of items gone or made again leave their texts behind; past this
// share of what entries hold they are let go.
constexpr std::size_t kSlackTexts = 4096;
constexpr qsizetype kItemsPerPart = 10000;

} // namespace

struct FindIndex::Making {
    FindRecords::DeviceNames names;
    // Texts met again, by their hash: folders, cameras, lenses and words are
    // not folded and looked up again. A file's name is its own.
    static constexpr std::size_t kRecent = 4096;
    std::vector<std::pair<QString, FindTexts::Id>> recent { kRecent };
    const int nameKey = FindRecord::textKey(QStringLiteral("name"));
};

FindIndex::FindIndex(MomentsVersion momentsVersion)
    : m_momentsVersion(std::move(momentsVersion))
{
}

void FindIndex::update(const QList<ImageAsset>& items, const EditSnapshot& edits)
{
    // Read first: dates worked out while it moves are made again next time.
    const std::uint64_t version = m_momentsVersion ? m_momentsVersion() : 0;
    const bool datesMoved = m_version && *m_version != version;
    const QSet<QUuid> edited = FindEdits::changed(m_edits, edits);
    const bool first = m_entries.empty();

    // Most runs find every item where it was and as it was: that is looked at
    // in parts, beside each other, as each item's value is read from memory.
    std::vector<std::uint8_t> samePlace(std::size_t(items.size()), 0);
    std::atomic<bool> allSame = items.size() == qsizetype(m_entries.size());
    inParts(std::min(items.size(), qsizetype(m_entries.size())), kItemsPerPart,
        [&](qsizetype from, qsizetype to) {
            bool same = true;
            for (qsizetype i = from; i < to; ++i) {
                const Entry& entry = m_entries[std::size_t(i)];
                samePlace[std::size_t(i)] = entry.stamp == items[i].metadataStamp()
                    && entry.kind == std::uint8_t(items[i].mediaKind().value);
                same = same && samePlace[std::size_t(i)];
            }
            if (!same)
                allSame = false;
        });
    if (allSame && edited.isEmpty() && !datesMoved) {
        m_version = version;
        m_edits = FindEdits::searched(edits);
        return;
    }

    std::vector<Entry> entries;
    entries.reserve(std::size_t(items.size()));
    // Items mostly keep their places; where they moved, they are found by stamp.
    std::optional<QHash<quint64, std::uint32_t>> byStamp;
    std::optional<Making> making;
    std::size_t held = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ImageAsset& item = items[i];
        const quint64 stamp = item.metadataStamp();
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
            const auto found = byStamp->constFind(stamp);
            if (found != byStamp->cend())
                kept = &m_entries[*found];
        }
        if (kept && kept->kind == std::uint8_t(item.mediaKind().value)
            && (edited.isEmpty() || !edited.contains(item.id()))) {
            entries.push_back(*kept);
            if (datesMoved)
                setDate(entries.back(), item);
        } else {
            if (!making)
                making.emplace();
            entries.push_back(made(item, edits, *making));
        }
        held += entries.back().textCount;
    }
    m_entries = std::move(entries);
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
        + m_keys.capacity() + m_texts.bytes();
}

FindIndex::Entry FindIndex::made(const ImageAsset& item, const EditSnapshot& edits, Making& making)
{
    Entry entry;
    entry.stamp = item.metadataStamp();
    entry.kind = std::uint8_t(item.mediaKind().value);
    entry.textsAt = std::uint32_t(m_ids.size());
    static const QHash<QUuid, int> noRatings;
    const FindRecords::Source source { item, edits, noRatings, false, &making.names };
    FindRecords::texts(source, [&](int key, const QString& text) {
        // As FindRecord::add does.
        if (key < 0 || key >= FindRecord::kTextKeyCount || entry.textCount >= FindRecord::kMaxTexts)
            return;
        FindTexts::Id id = 0;
        if (key == making.nameKey) {
            id = m_texts.intern(FindFold::fold(text, false), FindFold::fold(text, true));
        } else {
            auto& [seen, seenId] = making.recent[qHash(text) % Making::kRecent];
            if (seen.isNull() || seen != text) {
                seen = text;
                seenId = m_texts.intern(FindFold::fold(text, false), FindFold::fold(text, true));
            }
            id = seenId;
        }
        m_ids.push_back(id);
        m_keys.push_back(std::uint8_t(key));
        ++entry.textCount;
    });
    setDate(entry, item);
    ++m_entriesMade;
    return entry;
}

void FindIndex::setDate(Entry& entry, const ImageAsset& item)
{
    const std::optional<qint64> date = FindRecords::captureDate(item);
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
    for (Entry& entry : m_entries) {
        const std::uint32_t at = std::uint32_t(ids.size());
        for (std::uint32_t k = entry.textsAt; k < entry.textsAt + entry.textCount; ++k) {
            FindTexts::Id& to = moved[m_ids[k]];
            if (to == none)
                to = texts.intern(m_texts.folded(m_ids[k]), m_texts.caseKept(m_ids[k]));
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
