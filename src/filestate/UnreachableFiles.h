#pragma once

#include <QHash>
#include <QString>
#include <QUuid>

#include <mutex>
#include <optional>

namespace vt {

// The files each open catalog found unreachable, with the reason shown for
// each. Paths are kept as the catalog wrote them. Lock-guarded; any thread.
class UnreachableFiles {
public:
    static UnreachableFiles& shared();

    // Replaces the catalog's map; an empty map forgets the catalog.
    void set(const QHash<QString, QString>& reasons, const QUuid& owner);
    // The reason some catalog noted for the path.
    std::optional<QString> reason(const QString& path) const;

private:
    mutable std::mutex m_lock;
    QHash<QUuid, QHash<QString, QString>> m_byOwner;
};

} // namespace vt
