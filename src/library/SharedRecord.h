#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace vt {

// An optional record held through a shared, immutable pointer: copies share one
// value, so copying the records that hold a large one stays cheap. Changing it
// through edit() first makes a private copy when the value is shared.
template <class T> class SharedRecord {
public:
    SharedRecord() = default;
    SharedRecord(std::nullopt_t) { }
    SharedRecord(T value)
        : m_value(std::make_shared<const T>(std::move(value)))
    {
    }

    bool has_value() const { return bool(m_value); }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    const T* get() const { return m_value.get(); }

    // The value as an ordinary optional (a copy).

    void reset() { m_value.reset(); }

    // The value to change in place: an empty record when absent, a private copy
    // when other holders share it.
    T& edit()
    {
        if (!m_value)
            m_value = std::make_shared<const T>();
        else if (m_value.use_count() > 1)
            m_value = std::make_shared<const T>(*m_value);
        return const_cast<T&>(*m_value);
    }

    // Equal when both are absent, or both hold equal values.
    bool operator==(const SharedRecord& other) const
    {
        if (m_value == other.m_value)
            return true;
        return m_value && other.m_value && *m_value == *other.m_value;
    }

private:
    // Held as const so that no holder changes a shared value; edit() writes only
    // to a value it owns alone.
    std::shared_ptr<const T> m_value;
};

} // namespace vt
