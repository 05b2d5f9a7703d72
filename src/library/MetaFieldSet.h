#pragma once

#include "library/MetaField.h"

#include <QDebug>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace vt {

// A set of annotation fields as one word: the catalog keeps one per item with
// unsaved edits, so an edit of every item must not make as many hash tables.
// Walks its fields in their declared order.
class MetaFieldSet {
public:
    static_assert(MetaFields::count <= 64);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = MetaField;
        using difference_type = std::ptrdiff_t;
        using pointer = const MetaField*;
        using reference = MetaField;

        const_iterator() = default;
        explicit const_iterator(std::uint64_t rest)
            : m_rest(rest)
        {
        }
        MetaField operator*() const { return MetaField(std::countr_zero(m_rest)); }
        const_iterator& operator++()
        {
            m_rest &= m_rest - 1;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        std::uint64_t m_rest = 0;
    };
    using iterator = const_iterator;
    using value_type = MetaField;

    MetaFieldSet() = default;
    MetaFieldSet(std::initializer_list<MetaField> fields)
    {
        for (const MetaField field : fields)
            insert(field);
    }
    template <class Iterator> MetaFieldSet(Iterator first, Iterator last)
    {
        for (; first != last; ++first)
            insert(*first);
    }

    void insert(MetaField field) { m_bits |= bit(field); }
    // True when the field was in the set.
    bool remove(MetaField field)
    {
        const bool had = contains(field);
        m_bits &= ~bit(field);
        return had;
    }
    bool contains(MetaField field) const { return (m_bits & bit(field)) != 0; }
    bool intersects(const MetaFieldSet& other) const { return (m_bits & other.m_bits) != 0; }
    MetaFieldSet& unite(const MetaFieldSet& other)
    {
        m_bits |= other.m_bits;
        return *this;
    }
    MetaFieldSet& subtract(const MetaFieldSet& other)
    {
        m_bits &= ~other.m_bits;
        return *this;
    }
    MetaFieldSet& operator|=(const MetaFieldSet& other) { return unite(other); }
    MetaFieldSet& operator-=(const MetaFieldSet& other) { return subtract(other); }
    MetaFieldSet operator|(const MetaFieldSet& other) const { return MetaFieldSet(*this).unite(other); }
    MetaFieldSet operator-(const MetaFieldSet& other) const { return MetaFieldSet(*this).subtract(other); }
    void clear() { m_bits = 0; }

    bool isEmpty() const { return m_bits == 0; }
    bool empty() const { return isEmpty(); }
    qsizetype size() const { return std::popcount(m_bits); }
    qsizetype count() const { return size(); }

    const_iterator begin() const { return const_iterator(m_bits); }
    const_iterator end() const { return const_iterator(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    QList<MetaField> values() const { return QList<MetaField>(begin(), end()); }

    bool operator==(const MetaFieldSet&) const = default;

private:
    static std::uint64_t bit(MetaField field) { return std::uint64_t(1) << int(field); }

    std::uint64_t m_bits = 0;
};

inline QDebug operator<<(QDebug debug, const MetaFieldSet& fields)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "MetaFieldSet(";
    bool first = true;
    for (const MetaField field : fields) {
        debug << (first ? "" : ", ") << MetaFields::rawValue(field);
        first = false;
    }
    return debug << ")";
}

} // namespace vt
