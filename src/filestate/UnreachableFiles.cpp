#include "filestate/UnreachableFiles.h"

#include "platform/ReleaseElsewhere.h"

namespace vt {

UnreachableFiles& UnreachableFiles::shared()
{
    static UnreachableFiles files;
    return files;
}

void UnreachableFiles::set(const QHash<QString, QString>& reasons, const QUuid& owner)
{
    QHash<QString, QString> old;
    {
        const std::lock_guard lock(m_lock);
        old = m_byOwner.take(owner);
        if (!reasons.isEmpty())
            m_byOwner.insert(owner, reasons);
    }
    // The map replaced is let go of outside the lock, a large one elsewhere:
    // a million unreachable paths took a turn of the main thread to free.
    ReleaseElsewhere::hash(std::move(old));
}

std::optional<QString> UnreachableFiles::reason(const QString& path) const
{
    const std::lock_guard lock(m_lock);
    for (const QHash<QString, QString>& reasons : m_byOwner) {
        const auto found = reasons.constFind(path);
        if (found != reasons.constEnd())
            return *found;
    }
    return std::nullopt;
}

} // namespace vt
