/*
 * Remembers when the application touched a path and drops such paths from a set of changes while
 * the note is recent. note() stamps the paths, filter() compares the stamps with the same clock,
 * and one mutex guards the map for both.
 */
#include "filestate/OwnFileChanges.h"

#include "platform/PathText.h"

#include <chrono>

namespace vt {

OwnFileChanges::OwnFileChanges(std::function<double()> clock)
    : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] {
            // Steady, so setting the system time neither stretches nor shortens the window.
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
}

OwnFileChanges& OwnFileChanges::shared()
{
    static OwnFileChanges changes;
    return changes;
}

void OwnFileChanges::note(const QStringList& paths)
{
    const double now = m_clock();
    std::lock_guard guard(m_lock);
    for (const QString& path : paths)
        m_noted.insert(PathText::canonical(path), now);
    // Expired notes are purged only above this size, so size() may count them; filter() checks the
    // age itself.
    if (m_noted.size() <= kHousekeeping)
        return;
    for (auto it = m_noted.begin(); it != m_noted.end();) {
        if (now - *it < kWindowSeconds)
            ++it;
        else
            it = m_noted.erase(it);
    }
}

QSet<QString> OwnFileChanges::filter(const QSet<QString>& paths)
{
    const double now = m_clock();
    QSet<QString> kept;
    std::lock_guard guard(m_lock);
    for (const QString& path : paths) {
        const auto found = m_noted.constFind(path);
        if (found == m_noted.constEnd() || now - *found >= kWindowSeconds)
            kept.insert(path);
    }
    return kept;
}

qsizetype OwnFileChanges::size() const
{
    std::lock_guard guard(m_lock);
    return m_noted.size();
}

} // namespace vt
