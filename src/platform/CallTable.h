#pragma once

#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

namespace vt {

// A table of calls a piece of code makes through (a struct of std::function
// members, each behaving like the system call it stands for), so that tests can
// put in calls that fail or count. A table gives the real calls in
// `static Table system()` and lists its call members in
// `static constexpr auto members()` (a tuple of pointers to them).
namespace CallTable {

// The table with the system's calls in place of its empty ones.
template <class Table> Table orSystem(Table table)
{
    const Table real = Table::system();
    std::apply([&](auto... member) { ((table.*member ? void() : void(table.*member = real.*member)), ...); },
        Table::members());
    return table;
}

namespace detail {

// The table in force for the whole process; none until first asked.
template <class Table> struct InForce {
    static inline std::mutex lock;
    static inline std::optional<Table> table;

    static void set(Table calls)
    {
        const std::lock_guard guard(lock);
        table = std::move(calls);
    }
};

} // namespace detail

// The calls in force for the whole process: the system's unless a Scoped
// replaces them.
template <class Table> Table current()
{
    using In = detail::InForce<Table>;
    const std::lock_guard guard(In::lock);
    if (!In::table)
        In::table = Table::system();
    return *In::table;
}

// Puts other calls in force for the whole process for its lifetime, to inject
// failures (tests only; not nested across threads). Calls left empty stay the
// system's.
template <class Table> class Scoped {
public:
    explicit Scoped(Table calls)
        : m_previous(current<Table>())
    {
        detail::InForce<Table>::set(orSystem(std::move(calls)));
    }
    ~Scoped() { detail::InForce<Table>::set(std::move(m_previous)); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

private:
    Table m_previous;
};

} // namespace CallTable
} // namespace vt
