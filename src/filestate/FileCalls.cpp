/*
 * Keeps an entry for each call under way, added by start() when a Call is made and erased by end()
 * when it goes, so that another thread can ask lasting() which ones have run long. The abandoned
 * flag shares the lock, and nothing resets it.
 */
#include "filestate/FileCalls.h"

namespace vt {

FileCalls::FileCalls(Clock now)
    : m_now(now ? std::move(now) : Clock([] { return std::chrono::steady_clock::now(); }))
{
}

FileCalls::Call FileCalls::begin(const QString& path)
{
    // A Call cannot be copied; it is built directly in the caller's place, so start() and end()
    // each run once.
    return Call(this, path);
}

std::uint64_t FileCalls::start(const QString& path)
{
    const auto since = m_now();
    std::lock_guard guard(m_lock);
    const std::uint64_t key = m_next++;
    m_calls.emplace(key, std::pair { path, since });
    return key;
}

void FileCalls::end(std::uint64_t key)
{
    std::lock_guard guard(m_lock);
    m_calls.erase(key);
}

std::vector<FileCalls::Under> FileCalls::lasting(std::chrono::milliseconds least) const
{
    const auto now = m_now();
    std::vector<Under> found;
    std::lock_guard guard(m_lock);
    // Keys rise with each call: the map holds the oldest first.
    for (const auto& [key, call] : m_calls)
        if (now - call.second >= least)
            found.push_back({ key, call.first, call.second });
    return found;
}

bool FileCalls::idle() const
{
    std::lock_guard guard(m_lock);
    return m_calls.empty();
}

void FileCalls::abandon()
{
    std::lock_guard guard(m_lock);
    m_abandoned = true;
}

bool FileCalls::abandoned() const
{
    std::lock_guard guard(m_lock);
    return m_abandoned;
}

} // namespace vt
