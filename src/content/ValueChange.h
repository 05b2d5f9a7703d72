#pragma once

#include <functional>
#include <optional>
#include <utility>

namespace vt {

// Calls its handler with the old and the new value each time a watched value
// changes, never for the first value seen. The newest handler is the one called.
template <class T> class ValueChange {
public:
    using Handler = std::function<void(const T& oldValue, const T& newValue)>;

    explicit ValueChange(Handler handler = {})
        : m_handler(std::move(handler))
    {
    }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Offers the current value; true when it differed from the last one.
    bool offer(const T& value)
    {
        if (!m_last) {
            m_last = value;
            return false;
        }
        if (*m_last == value)
            return false;
        T old = std::exchange(*m_last, value);
        if (m_handler)
            m_handler(old, value);
        return true;
    }

private:
    Handler m_handler;
    std::optional<T> m_last;
};

} // namespace vt
