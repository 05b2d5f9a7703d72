#include "library/ItemOrder.h"

#include "library/LibraryServices.h"
#include "library/SortKeys.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

namespace vt::ItemOrder {

namespace {

// One item's name key among all the keys laid side by side; its first bytes
// past the part every key shares, as a number, end most comparisons.
struct PackedKey {
    std::uint64_t head = 0;
    std::uint32_t at = 0;
    std::uint32_t size = 0;
    int index = 0;
};

struct PackedKeys {
    std::string bytes;
    std::vector<PackedKey> keys;
};

// The items' name keys, kept with them; the ones not made yet are made on
// several threads.
PackedKeys packedNameKeys(const Items& items)
{
    auto pack = [&](qsizetype from, qsizetype to, PackedKeys& out) {
        out.keys.reserve(std::size_t(to - from));
        for (qsizetype i = from; i < to; ++i) {
            const QByteArray key = items[i].nameSortKey();
            out.keys.push_back({ 0, std::uint32_t(out.bytes.size()), std::uint32_t(key.size()), int(i) });
            out.bytes.append(key.constData(), std::size_t(key.size()));
        }
    };
    const qsizetype perThread = 8192;
    const qsizetype threads
        = std::min<qsizetype>(std::max(1u, std::thread::hardware_concurrency()), items.size() / perThread);
    std::vector<PackedKeys> parts(std::size_t(std::max<qsizetype>(threads, 1)));
    if (threads < 2) {
        pack(0, items.size(), parts[0]);
    } else {
        std::vector<std::thread> workers;
        const qsizetype step = (items.size() + threads - 1) / threads;
        qsizetype started = 1;
        try {
            for (; started < threads; ++started) {
                workers.emplace_back(pack, std::min(items.size(), started * step),
                    std::min(items.size(), (started + 1) * step), std::ref(parts[std::size_t(started)]));
            }
        } catch (const std::system_error&) {
            // No more threads to be had: the rest is made here.
        }
        pack(0, std::min(items.size(), step), parts[0]);
        for (qsizetype t = started; t < threads; ++t)
            pack(std::min(items.size(), t * step), std::min(items.size(), (t + 1) * step),
                parts[std::size_t(t)]);
        for (std::thread& worker : workers)
            worker.join();
    }
    PackedKeys all = std::move(parts[0]);
    for (std::size_t t = 1; t < parts.size(); ++t) {
        const auto shift = std::uint32_t(all.bytes.size());
        all.bytes += parts[t].bytes;
        for (PackedKey key : parts[t].keys) {
            key.at += shift;
            all.keys.push_back(key);
        }
    }
    return all;
}

Items sortedByName(const Items& items, bool ascending)
{
    PackedKeys packed = packedNameKeys(items);
    const char* bytes = packed.bytes.data();
    std::vector<PackedKey>& keys = packed.keys;
    // Leading bytes all keys share decide nothing.
    std::uint32_t shared = keys.empty() ? 0 : keys[0].size;
    for (const PackedKey& key : keys) {
        shared = std::min(shared, key.size);
        std::uint32_t n = 0;
        while (n < shared && bytes[key.at + n] == bytes[keys[0].at + n])
            ++n;
        shared = n;
    }
    for (PackedKey& key : keys) {
        for (std::uint32_t b = shared; b < shared + 8; ++b)
            key.head = (key.head << 8) | (b < key.size ? std::uint8_t(bytes[key.at + b]) : 0);
    }
    // Byte order, a key before the longer keys it begins: TextCompare::compareKeyBytes.
    auto compare = [&](const PackedKey& a, const PackedKey& b) {
        if (a.head != b.head)
            return a.head < b.head ? -1 : 1;
        const std::uint32_t common = std::min(a.size, b.size);
        if (common > shared + 8) {
            const int c
                = std::memcmp(bytes + a.at + shared + 8, bytes + b.at + shared + 8, common - shared - 8);
            if (c != 0)
                return c;
        }
        return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const PackedKey& a, const PackedKey& b) {
        const int c = compare(a, b);
        return ascending ? c < 0 : c > 0;
    });
    // The items' bodies are shared in list order, which memory follows more
    // closely than the sorted order, then moved into place.
    Items source = items;
    source.detach();
    Items result;
    result.reserve(items.size());
    for (const PackedKey& key : keys)
        result.append(std::move(source[key.index]));
    return result;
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
        std::stable_sort(
            present.begin(), present.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    else
        std::stable_sort(
            present.begin(), present.end(), [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    Items result;
    result.reserve(items.size());
    for (const Keyed& keyed : present)
        result.append(items[keyed.index]);
    for (int i : missing)
        result.append(items[i]);
    return result;
}

} // namespace

bool sameOrder(const Items& a, const Items& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id() != b[i].id())
            return false;
    }
    return true;
}

Test inOrder(const Items& items, SortField field, bool ascending, const EditSnapshot& edits)
{
    if (field == SortField::name) {
        return [ascending](const ImageAsset& first, const ImageAsset& second) {
            const int c = TextCompare::compareKeyBytes(first.nameSortKey(), second.nameSortKey());
            return ascending ? c < 0 : c > 0;
        };
    }
    auto reader = std::make_shared<SortKeys::Reader>(items, field, edits, LibraryServices::shared());
    const SortKeys::Kind kind = reader->kind();
    return [reader, kind, ascending](const ImageAsset& first, const ImageAsset& second) {
        return SortKeys::before((*reader)(first), (*reader)(second), kind, ascending);
    };
}

Items sorted(const Items& items, SortField field, bool ascending, const EditSnapshot& edits)
{
    if (field == SortField::name)
        return sortedByName(items, ascending);
    const SortKeys::Reader reader(items, field, edits, LibraryServices::shared());
    // Capture keys are plain numbers, compared without the general values.
    if (const std::vector<std::optional<double>>* moments = reader.keysInListOrder()) {
        return sortedByMoment(items, *moments, ascending);
    }
    const SortKeys::Kind kind = reader.kind();
    std::vector<SortKeys::Value> keys;
    keys.reserve(items.size());
    for (const ImageAsset& asset : items)
        keys.push_back(reader(asset));
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    if (kind == SortKeys::Kind::text) {
        // Collation keys once per item instead of collating at every comparison.
        std::vector<QCollatorSortKey> collation;
        collation.reserve(keys.size());
        for (const SortKeys::Value& key : keys)
            collation.push_back(TextCompare::localizedStandardKey(key.s));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = collation[a].compare(collation[b]);
            return ascending ? c < 0 : c > 0;
        });
    } else {
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return SortKeys::before(keys[a], keys[b], kind, ascending); });
    }
    Items result;
    result.reserve(items.size());
    for (int i : order)
        result.append(items[i]);
    return result;
}

QHash<QUuid, int> fileStatusRanks(
    const QSet<QUuid>& changed, const QSet<QUuid>& missing, const QHash<QUuid, FileNote>& notes)
{
    QHash<QUuid, int> ranks;
    ranks.reserve(changed.size() + missing.size() + notes.size());
    for (auto it = notes.cbegin(); it != notes.cend(); ++it) {
        switch (it->kind) {
        case FileNote::Kind::inTrash:
            ranks.insert(it.key(), 2);
            break;
        case FileNote::Kind::offline:
            ranks.insert(it.key(), 3);
            break;
        case FileNote::Kind::cloudOnly:
            ranks.insert(it.key(), 4);
            break;
        case FileNote::Kind::changed:
            ranks.insert(it.key(), 5);
            break;
        }
    }
    for (const QUuid& id : missing)
        ranks.insert(id, 1);
    for (const QUuid& id : changed)
        ranks.insert(id, 0);
    return ranks;
}

} // namespace vt::ItemOrder
