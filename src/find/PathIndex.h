#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vt {

// Which items lie at or under a set of paths: the normalised path keys sorted
// bytewise with each item's id beside its key, searched by binary search.
// Immutable once built; safe to copy and to read from any thread.
template <class ID> class PathIndex {
public:
    PathIndex() = default;
    explicit PathIndex(const QList<QPair<ID, QString>>& entries)
    {
        std::vector<QByteArray> keys;
        keys.reserve(entries.size());
        for (const auto& entry : entries)
            keys.push_back(key(entry.second));
        std::vector<std::size_t> order(keys.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(),
            [&keys](std::size_t a, std::size_t b) { return less(keys[a], keys[b]); });
        m_keys.reserve(order.size());
        m_ids.reserve(order.size());
        for (const std::size_t i : order) {
            m_keys.push_back(std::move(keys[i]));
            m_ids.push_back(entries[qsizetype(i)].first);
        }
    }

    // The path without one trailing "/" (a lone "/" stays), precomposed when
    // it is not plain ASCII, as UTF-8 bytes.
    static QByteArray key(const QString& path);

    // The ids of the entries at one of the paths or inside one of them as a folder.
    QSet<ID> matches(const QSet<QString>& paths) const
    {
        QSet<ID> found;
        for (const QString& path : paths) {
            const QByteArray k = key(path);
            for (auto it = lowerBound(k); it != m_keys.end() && *it == k; ++it)
                found.insert(m_ids[std::size_t(it - m_keys.begin())]);
            const QByteArray folder = k + '/';
            for (auto it = lowerBound(folder); it != m_keys.end() && it->startsWith(folder); ++it)
                found.insert(m_ids[std::size_t(it - m_keys.begin())]);
        }
        return found;
    }

    const std::vector<QByteArray>& keys() const { return m_keys; }
    const std::vector<ID>& ids() const { return m_ids; }

private:
    static bool less(const QByteArray& a, const QByteArray& b)
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    }
    typename std::vector<QByteArray>::const_iterator lowerBound(const QByteArray& k) const
    {
        return std::lower_bound(m_keys.begin(), m_keys.end(), k, &PathIndex::less);
    }

    std::vector<QByteArray> m_keys;
    std::vector<ID> m_ids;
};

namespace PathIndexKey {
// The key of PathIndex, for any id type.
QByteArray of(const QString& path);
} // namespace PathIndexKey

template <class ID> QByteArray PathIndex<ID>::key(const QString& path)
{
    return PathIndexKey::of(path);
}

} // namespace vt
