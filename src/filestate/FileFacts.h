#pragma once

#include "platform/PlistValue.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

namespace vt {

// The shared cache of plain file-system facts per file, used where an item has
// no metadata record yet. Lock-guarded; callable from any thread.
class FileFacts {
public:
    struct Facts {
        std::optional<qint64> size;
        std::optional<PlistDate> created;
        std::optional<PlistDate> modified;
        // The file's type as the system describes it to users.
        std::optional<QString> type;
    };

    static FileFacts& shared();

    // The cached facts of the file; all absent when none are known.
    Facts facts(const QString& filePath) const;
    void remember(const QString& filePath, const Facts& facts);
    void forget(const QString& filePath);

private:
    mutable std::mutex m_lock;
    QHash<QString, Facts> m_facts;
};

} // namespace vt
