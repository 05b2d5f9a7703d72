#pragma once

#include "library/FileChecking.h"

#include <QList>

namespace vt::test {

// Stands in for a catalog's check run and keeps every check asked of it.
struct RecordingChecks : FileChecking {
    struct Call {
        std::optional<QSet<QUuid>> only;
        NetworkCheckRule::Mode mode = NetworkCheckRule::Mode::always;
        QHash<QUuid, QString> renamedTo;
    };
    QList<Call> calls;
    QList<QSet<QUuid>> adopted;

    void checkMissingFiles(const std::optional<QSet<QUuid>>& only, NetworkCheckRule::Mode mode) override
    {
        calls.append({ only, mode, {} });
    }
    void checkRenamedFiles(
        const std::optional<QSet<QUuid>>& only, const QHash<QUuid, QString>& renamedTo) override
    {
        calls.append({ only, NetworkCheckRule::Mode::always, renamedTo });
    }
    void adoptStamps(const QSet<QUuid>& ids) override { adopted.append(ids); }
};

} // namespace vt::test
