#pragma once

#include <QHash>
#include <QList>
#include <QUuid>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace vt {

// Per item an edit changed: its value before the edit, none when it had none.
// Kept as a list in the order the edit met the items, so that an edit of every
// item of a large catalog makes no hash node per item; the first lookup of one
// item makes an index. An item is put in once; put in again, its last value
// counts. Main thread only, like the undo record that holds it.
template <class T> class EarlierValues {
public:
    using Entry = std::pair<QUuid, std::optional<T>>;

    class const_iterator {
    public:
        const_iterator() = default;
        explicit const_iterator(typename QList<Entry>::const_iterator at)
            : m_at(at)
        {
        }
        const QUuid& key() const { return m_at->first; }
        const std::optional<T>& value() const { return m_at->second; }
        const std::optional<T>& operator*() const { return m_at->second; }
        const std::optional<T>* operator->() const { return &m_at->second; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        typename QList<Entry>::const_iterator m_at;
    };

    EarlierValues() = default;
    EarlierValues(std::initializer_list<Entry> entries)
        : m_entries(entries)
    {
    }

    void reserve(qsizetype size) { m_entries.reserve(size); }
    void insert(const QUuid& id, std::optional<T> value)
    {
        m_entries.append(Entry { id, std::move(value) });
        m_index.reset();
    }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const_iterator cbegin() const { return const_iterator(m_entries.cbegin()); }
    const_iterator cend() const { return const_iterator(m_entries.cend()); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    const_iterator constEnd() const { return cend(); }

    const_iterator constFind(const QUuid& id) const
    {
        const QHash<QUuid, qsizetype>& index = this->index();
        const auto it = index.constFind(id);
        return it == index.constEnd() ? cend() : const_iterator(m_entries.cbegin() + *it);
    }
    bool contains(const QUuid& id) const { return index().contains(id); }
    // The earlier value of an item; none when it had none or was not changed.
    std::optional<T> value(const QUuid& id) const
    {
        const const_iterator it = constFind(id);
        return it == cend() ? std::nullopt : *it;
    }
    QList<QUuid> keys() const
    {
        QList<QUuid> ids;
        ids.reserve(m_entries.size());
        for (const Entry& entry : m_entries)
            ids.append(entry.first);
        return ids;
    }

    // How many times this record made its index of items (for checks).
    int indexesMade() const { return m_indexesMade; }

    // The same items with the same earlier values, in any order.
    bool operator==(const EarlierValues& other) const
    {
        if (index().size() != other.index().size())
            return false;
        for (auto it = index().cbegin(); it != index().cend(); ++it) {
            const const_iterator there = other.constFind(it.key());
            if (there == other.cend() || !(*there == m_entries.at(*it).second))
                return false;
        }
        return true;
    }

private:
    const QHash<QUuid, qsizetype>& index() const
    {
        if (!m_index) {
            auto index = std::make_shared<QHash<QUuid, qsizetype>>();
            index->reserve(m_entries.size());
            for (qsizetype i = 0; i < m_entries.size(); ++i)
                index->insert(m_entries.at(i).first, i);
            m_index = std::move(index);
            ++m_indexesMade;
        }
        return *m_index;
    }

    QList<Entry> m_entries;
    // Shared by copies, which hold the same entries until one is put in.
    mutable std::shared_ptr<const QHash<QUuid, qsizetype>> m_index;
    mutable int m_indexesMade = 0;
};

} // namespace vt
