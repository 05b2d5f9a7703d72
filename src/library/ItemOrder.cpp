#include "library/ItemOrder.h"

#include "filestate/FileStatus.h"
#include "library/SortKeys.h"
#include "platform/InParts.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

namespace vt::ItemOrder {

namespace {

// Name keys may be made while they are read, which takes much longer than the
// other passes over the items.
constexpr qsizetype kKeysPerThread = 4096;
constexpr qsizetype kPerThread = 16384;
// Each round of threads costs its start and its slowest thread, most of all
// on a busy machine: more runs cost more in rounds of merging than they save.
constexpr qsizetype kMostRuns = 4;

// Stable: runs sorted on several threads, then merged pairwise, the earlier
// run winning ties, so the order is the one std::stable_sort gives.
// `prepare(from, to)` readies the values of a run on its thread before it is sorted.
template <class T, class Less, class Prepare>
void stableSortInParts(std::vector<T>& values, const Less& less, const Prepare& prepare)
{
    const auto count = qsizetype(values.size());
    const qsizetype runs = std::min<qsizetype>(
        { kMostRuns, qsizetype(std::max(1u, std::thread::hardware_concurrency())), count / kPerThread });
    if (runs < 2) {
        prepare(0, count);
        std::stable_sort(values.begin(), values.end(), less);
        return;
    }
    std::vector<qsizetype> bounds;
    for (qsizetype r = 0; r <= runs; ++r)
        bounds.push_back(count * r / runs);
    inParts(runs, 1, [&](qsizetype from, qsizetype to) {
        for (qsizetype r = from; r < to; ++r) {
            prepare(bounds[r], bounds[r + 1]);
            std::stable_sort(values.begin() + bounds[r], values.begin() + bounds[r + 1], less);
        }
    });
    std::vector<T> other(values.size());
    std::vector<T>* in = &values;
    std::vector<T>* out = &other;
    while (bounds.size() > 2) {
        const auto pairs = qsizetype(bounds.size() - 1) / 2;
        inParts(pairs, 1, [&](qsizetype from, qsizetype to) {
            for (qsizetype p = from; p < to; ++p) {
                const auto begin = in->begin();
                std::merge(begin + bounds[2 * p], begin + bounds[2 * p + 1], begin + bounds[2 * p + 1],
                    begin + bounds[2 * p + 2], out->begin() + bounds[2 * p], less);
            }
        });
        std::vector<qsizetype> merged;
        for (qsizetype p = 0; p <= pairs; ++p)
            merged.push_back(bounds[2 * p]);
        if ((bounds.size() - 1) % 2 == 1) {
            // The odd run at the end moves on as it is.
            std::copy(
                in->begin() + bounds[bounds.size() - 2], in->end(), out->begin() + bounds[bounds.size() - 2]);
            merged.push_back(bounds.back());
        }
        bounds = std::move(merged);
        std::swap(in, out);
    }
    if (in != &values)
        values = std::move(*in);
}

template <class T, class Less> void stableSortInParts(std::vector<T>& values, const Less& less)
{
    stableSortInParts(values, less, [](qsizetype, qsizetype) {});
}

// The items in the order of `order`, their indices. Unmoved items give the
// list itself; else the copies are made on several threads, which read the
// items' bodies side by side instead of one after another.
Items permuted(const Items& items, const std::vector<int>& order)
{
    bool moved = false;
    for (std::size_t i = 0; i < order.size() && !moved; ++i)
        moved = order[i] != int(i);
    if (!moved)
        return items;
    return listInParts<ImageAsset>(
        items.size(), kPerThread, [&](qsizetype i) { return items[order[std::size_t(i)]]; });
}

// One item's byte key; its first bytes past the part every key shares, as a
// number, end most comparisons.
struct ByteKey {
    std::uint64_t head = 0;
    const char* bytes = nullptr;
    std::uint32_t size = 0;
    int index = 0;
};

// By byte keys in the order TextCompare::compareKeyBytes gives, equal keys in
// list order. `keyOf(i)` is read on several threads, and the bytes it gives
// must stay while the sort runs.
template <class KeyOf> Items sortedByKeyBytes(const Items& items, const KeyOf& keyOf, bool ascending)
{
    std::vector<ByteKey> keys(std::size_t(items.size()));
    if (keys.empty())
        return items;
    const QByteArrayView first = keyOf(0);
    // Leading bytes all keys share decide nothing.
    std::atomic<qsizetype> shared = first.size();
    inParts(items.size(), kKeysPerThread, [&](qsizetype from, qsizetype to) {
        qsizetype common = shared.load(std::memory_order_relaxed);
        for (qsizetype i = from; i < to; ++i) {
            const QByteArrayView key = keyOf(i);
            keys[std::size_t(i)] = { 0, key.data(), std::uint32_t(key.size()), int(i) };
            common = std::min(common, key.size());
            qsizetype n = 0;
            while (n < common && key[n] == first[n])
                ++n;
            common = n;
        }
        qsizetype now = shared.load(std::memory_order_relaxed);
        while (common < now && !shared.compare_exchange_weak(now, common, std::memory_order_relaxed)) { }
    });
    const auto skip = std::uint32_t(shared.load());
    // The heads are made on the sorting threads, each for its own run.
    auto heads = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            ByteKey& key = keys[std::size_t(i)];
            for (std::uint32_t b = skip; b < skip + 8; ++b)
                key.head = (key.head << 8) | (b < key.size ? std::uint8_t(key.bytes[b]) : 0);
        }
    };
    // Byte order, a key before the longer keys it begins: TextCompare::compareKeyBytes.
    auto compare = [skip](const ByteKey& a, const ByteKey& b) {
        if (a.head != b.head)
            return a.head < b.head ? -1 : 1;
        const std::uint32_t common = std::min(a.size, b.size);
        if (common > skip + 8) {
            const int c = std::memcmp(a.bytes + skip + 8, b.bytes + skip + 8, common - skip - 8);
            if (c != 0)
                return c;
        }
        return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
    };
    if (ascending)
        stableSortInParts(
            keys, [&](const ByteKey& a, const ByteKey& b) { return compare(a, b) < 0; }, heads);
    else
        stableSortInParts(
            keys, [&](const ByteKey& a, const ByteKey& b) { return compare(a, b) > 0; }, heads);
    std::vector<int> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].index;
    return permuted(items, order);
}

Items sortedByName(const Items& items, bool ascending)
{
    // `items` keeps the bodies, and so the keys, while the sort reads them.
    return sortedByKeyBytes(
        items, [&](qsizetype i) { return items[i].keptNameSortKey(); }, ascending);
}

// By the collation keys of texts, made on several threads: a text like the one
// before it takes its key.
Items sortedByText(const Items& items, const std::vector<SortKeys::Value>& values, bool ascending)
{
    std::vector<QByteArray> keys(values.size());
    inParts(items.size(), kKeysPerThread, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const QString& text = values[std::size_t(i)].s;
            keys[std::size_t(i)] = i > from && text == values[std::size_t(i) - 1].s
                ? keys[std::size_t(i) - 1]
                : TextCompare::localizedStandardKeyBytes(text);
        }
    });
    return sortedByKeyBytes(
        items, [&](qsizetype i) { return QByteArrayView(keys[std::size_t(i)]); }, ascending);
}

// Items without a key go last in both directions, in list order; equal keys
// keep their list order. As SortKeys::before orders the capture keys.
Items sortedByMoment(const Items& items, const std::vector<std::optional<double>>& moments, bool ascending)
{
    struct Keyed {
        double key;
        int index;
    };
    std::vector<Keyed> present;
    present.reserve(moments.size());
    std::vector<int> missing;
    for (std::size_t i = 0; i < moments.size(); ++i) {
        if (moments[i] && !std::isnan(*moments[i]))
            present.push_back({ *moments[i], int(i) });
        else
            missing.push_back(int(i));
    }
    if (ascending)
        stableSortInParts(present, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    else
        stableSortInParts(present, [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    std::vector<int> order;
    order.reserve(moments.size());
    for (const Keyed& keyed : present)
        order.push_back(keyed.index);
    order.insert(order.end(), missing.begin(), missing.end());
    return permuted(items, order);
}

} // namespace

bool sameOrder(const Items& a, const Items& b)
{
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id() != b[i].id())
            return false;
    }
    return true;
}

QList<QUuid> idsOf(const Items& items)
{
    return listInParts<QUuid>(items.size(), kPerThread, [&](qsizetype i) { return items[i].id(); });
}

Test inOrder(const Items& items, SortField field, bool ascending, const EditSnapshot& edits,
    const LibraryServices& services)
{
    if (field == SortField::name) {
        return [ascending](const ImageAsset& first, const ImageAsset& second) {
            const int c = TextCompare::compareKeyBytes(first.nameSortKey(), second.nameSortKey());
            return ascending ? c < 0 : c > 0;
        };
    }
    auto reader = std::make_shared<SortKeys::Reader>(items, field, edits, services);
    const SortKeys::Kind kind = reader->kind();
    return [reader, kind, ascending](const ImageAsset& first, const ImageAsset& second) {
        return SortKeys::before((*reader)(first), (*reader)(second), kind, ascending);
    };
}

Items sorted(const Items& items, SortField field, bool ascending, const EditSnapshot& edits,
    const LibraryServices& services)
{
    if (field == SortField::name)
        return sortedByName(items, ascending);
    const SortKeys::Reader reader(items, field, edits, services);
    // Capture keys are plain numbers, compared without the general values.
    if (const std::vector<std::optional<double>>* moments = reader.keysInListOrder()) {
        return sortedByMoment(items, *moments, ascending);
    }
    const SortKeys::Kind kind = reader.kind();
    std::vector<SortKeys::Value> keys;
    keys.reserve(items.size());
    for (const ImageAsset& asset : items)
        keys.push_back(reader(asset));
    // Collation keys once per item instead of collating at every comparison.
    if (kind == SortKeys::Kind::text)
        return sortedByText(items, keys, ascending);
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    stableSortInParts(
        order, [&](int a, int b) { return SortKeys::before(keys[a], keys[b], kind, ascending); });
    return permuted(items, order);
}

QHash<QUuid, int> fileStatusRanks(
    const QSet<QUuid>& changed, const QSet<QUuid>& missing, const QHash<QUuid, FileNote>& notes)
{
    QHash<QUuid, int> ranks;
    ranks.reserve(changed.size() + missing.size() + notes.size());
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        ranks.insert(it.key(), FileStatus::noteRank(it->kind));
    for (const QUuid& id : missing)
        ranks.insert(id, FileStatus::kNotFound);
    for (const QUuid& id : changed)
        ranks.insert(id, FileStatus::kReplaced);
    return ranks;
}

} // namespace vt::ItemOrder
