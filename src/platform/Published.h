#pragma once

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vt {

// Ends a subscription when destroyed or reset. Movable, not copyable.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    Subscription(Subscription&& other) noexcept
        : m_cancel(std::exchange(other.m_cancel, {}))
    {
    }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto c = std::exchange(m_cancel, {}))
            c();
    }
    bool isActive() const { return bool(m_cancel); }

private:
    std::function<void()> m_cancel;
};

// A list of callbacks that survives subscribers leaving (or joining) while it
// is being called.
template <class... Args> class CallbackList {
public:
    using Callback = std::function<void(const Args&...)>;

    Subscription add(Callback callback)
    {
        auto entry = std::make_shared<Entry>(Entry { std::move(callback), true });
        m_state->entries.push_back(entry);
        std::weak_ptr<State> weakState = m_state;
        std::weak_ptr<Entry> weakEntry = entry;
        return Subscription([weakState, weakEntry] {
            auto state = weakState.lock();
            auto e = weakEntry.lock();
            if (!state || !e)
                return;
            e->alive = false;
            auto& list = state->entries;
            list.erase(std::remove(list.begin(), list.end(), e), list.end());
        });
    }

    void call(const Args&... args) const
    {
        // A copy, so that callbacks may subscribe or cancel while we iterate.
        const auto entries = m_state->entries;
        for (const auto& entry : entries) {
            if (entry->alive)
                entry->callback(args...);
        }
    }

    bool isEmpty() const { return m_state->entries.empty(); }

private:
    struct Entry {
        Callback callback;
        bool alive;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The change notice of an observable object as a whole: sent before any of its
// published values changes, and on its own when the object asks for a redraw.
using ObjectWillChange = CallbackList<>;

// An observable value. Every assignment tells the owner's object-wide notice and
// this value's subscribers before the new value is stored, also when the new
// value equals the old one: reassigning is how owners ask every view to refresh.
template <class T> class Published {
public:
    enum class Start {
        withCurrentValue, // the callback is called at once with the current value
        skipCurrentValue, // only later assignments are delivered
    };
    // Called with the value being stored and the value it replaces.
    using WillSet = std::function<void(const T& newValue, const T& oldValue)>;

    explicit Published(ObjectWillChange* owner = nullptr, T initial = T())
        : m_owner(owner)
        , m_value(std::move(initial))
    {
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return m_value; }
    operator const T&() const { return m_value; }
    const T* operator->() const { return &m_value; }

    void set(T value)
    {
        if (m_owner)
            m_owner->call();
        m_subscribers.call(value, m_value);
        if (!m_didSet) {
            m_value = std::move(value);
            ++m_revision;
            return;
        }
        T old = std::exchange(m_value, std::move(value));
        ++m_revision;
        m_didSet(old);
    }

    // Changes the value where it is, so that a large value nobody else shares is
    // not copied for a small change. Told like an assignment, except that the
    // replaced value is gone: subscribers run after the change, and they and the
    // onDidSet reaction see the new value in place of the old one.
    template <class Change> void modify(Change&& change)
    {
        if (m_owner)
            m_owner->call();
        change(m_value);
        ++m_revision;
        m_subscribers.call(m_value, m_value);
        if (m_didSet)
            m_didSet(m_value);
    }

    // Raised by every assignment: what was worked out from one value is stale
    // once this differs.
    quint64 revision() const { return m_revision; }

    // The owner's own reaction, run after every assignment with the replaced
    // value; one per value.
    void onDidSet(std::function<void(const T& oldValue)> reaction) { m_didSet = std::move(reaction); }

    // Subscribes to the values being stored.
    Subscription subscribe(std::function<void(const T&)> callback, Start start = Start::withCurrentValue)
    {
        if (start == Start::withCurrentValue)
            callback(m_value);
        return m_subscribers.add(
            [callback = std::move(callback)](const T& newValue, const T&) { callback(newValue); });
    }

    // Subscribes with both values; never called with the current value.
    Subscription subscribeWillSet(WillSet callback) { return m_subscribers.add(std::move(callback)); }

private:
    ObjectWillChange* m_owner;
    CallbackList<T, T> m_subscribers;
    std::function<void(const T&)> m_didSet;
    quint64 m_revision = 0;
    T m_value;
};

} // namespace vt
