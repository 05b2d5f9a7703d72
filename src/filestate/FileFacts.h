#pragma once

#include "platform/PlistValue.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace vt {

// Plain file-system facts per file, for items whose metadata record has not
// been read yet. On the main thread only the cache answers, and a missing
// answer is read once in the background; elsewhere the file is read at once.
// Lock-guarded; callable from any thread.
class FileFacts {
public:
    struct Facts {
        std::optional<qint64> size;
        std::optional<PlistDate> created;
        std::optional<PlistDate> modified;
        // The file's type as the system describes it to users.
        std::optional<QString> type;
    };

    struct Seams {
        std::function<Facts(const QString& filePath)> read;
        std::function<bool(const QString& filePath)> reachable;
        std::function<void(std::function<void()>)> background;
        std::function<bool()> onMainThread;
    };

    static FileFacts& shared();
    explicit FileFacts(Seams seams = {});

    // The four facts read now; all absent when the file cannot be examined.
    static Facts read(const QString& filePath);

    // On the main thread: the cached facts, else all absent while they are read
    // in the background (not while the drive is known not to answer).
    // Elsewhere: read now.
    Facts facts(const QString& filePath);
    void remember(const QString& filePath, const Facts& facts);
    void forget(const QString& filePath);

private:
    Seams m_seams;
    mutable std::mutex m_lock;
    QHash<QString, Facts> m_facts;
    QSet<QString> m_asked;
};

} // namespace vt
