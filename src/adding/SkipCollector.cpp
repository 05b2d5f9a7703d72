/*
 * Sorts what a run passed over into four lists behind one mutex. Files arrive through note() by
 * their verdict and folders through noteScanError() by their errno; the getters return copies, so
 * a caller can go through one while walks still add. identified() later moves files out of the
 * list of those that cannot be added.
 */
#include "adding/SkipCollector.h"

#include "metadata/MediaFormats.h"
#include "platform/PathText.h"

#include <algorithm>
#include <cerrno>

namespace vt {

SkipCollector::SkipCollector(const QStringList& cannotBeAdded, const QStringList& leftOut)
    : m_urls(cannotBeAdded)
    , m_left(leftOut)
{
}

void SkipCollector::note(const QString& path, MediaFormats::Decision decision, bool)
{
    std::lock_guard guard(m_lock);
    switch (decision) {
    case MediaFormats::Decision::leftOut:
        m_left.append(path);
        break;
    case MediaFormats::Decision::cannotBeAdded:
        m_urls.append(path);
        break;
    case MediaFormats::Decision::skip:
        break;
    }
}

void SkipCollector::noteScanError(const QString& folder, int errorCode)
{
    // Worked out before the lock is taken. It serves the comparison only: the lists keep the
    // folder as it was given.
    const QString canonical = PathText::canonical(folder);
    std::lock_guard guard(m_lock);
    if (isPermissionRefusal(errorCode)) {
        const bool known = std::any_of(m_refused.cbegin(), m_refused.cend(),
            [&](const Refused& r) { return PathText::canonical(r.path) == canonical; });
        // A folder met again keeps its first errno. A code that is not positive is stored as no
        // errno.
        if (!known)
            m_refused.append({ folder, errorCode > 0 ? std::optional<int>(errorCode) : std::nullopt });
        return;
    }
    const bool known = std::any_of(m_cutOff.cbegin(), m_cutOff.cend(),
        [&](const QString& path) { return PathText::canonical(path) == canonical; });
    if (!known)
        m_cutOff.append(folder);
}

QStringList SkipCollector::urls() const
{
    std::lock_guard guard(m_lock);
    return m_urls;
}

QStringList SkipCollector::left() const
{
    std::lock_guard guard(m_lock);
    return m_left;
}

QStringList SkipCollector::cutOff() const
{
    std::lock_guard guard(m_lock);
    return m_cutOff;
}

QList<SkipCollector::Refused> SkipCollector::refusedFolders() const
{
    std::lock_guard guard(m_lock);
    return m_refused;
}

QStringList SkipCollector::noExtensionCandidates() const
{
    std::lock_guard guard(m_lock);
    QStringList candidates;
    for (const QString& path : m_urls) {
        if (MediaFormats::pathExtension(path).isEmpty())
            candidates.append(path);
    }
    return candidates;
}

void SkipCollector::identified(const QSet<QString>& added, const QStringList& leftOut)
{
    const QSet<QString> leftPaths(leftOut.cbegin(), leftOut.cend());
    std::lock_guard guard(m_lock);
    // Paths are compared as exact strings here, unlike the folders above, so the caller must pass
    // them as note() received them. The left-out files are then appended without a check for
    // duplicates.
    m_urls.removeIf([&](const QString& path) { return added.contains(path) || leftPaths.contains(path); });
    m_left.append(leftOut);
}

bool SkipCollector::isPermissionRefusal(int errorCode)
{
    return AccessRefusal::kind(errorCode) == AccessRefusal::Kind::refused;
}

} // namespace vt
