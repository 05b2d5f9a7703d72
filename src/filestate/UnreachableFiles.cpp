#include "filestate/UnreachableFiles.h"

namespace vt {

UnreachableFiles& UnreachableFiles::shared()
{
    static UnreachableFiles files;
    return files;
}

void UnreachableFiles::set(const QHash<QString, QString>& reasons, const QUuid& owner)
{
    const std::lock_guard lock(m_lock);
    if (reasons.isEmpty())
        m_byOwner.remove(owner);
    else
        m_byOwner.insert(owner, reasons);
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
