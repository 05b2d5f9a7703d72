#pragma once

#include "library/FileChecking.h"

#include <QList>

namespace vt::test {

// Stands in for a catalog's check run and keeps every check asked of it.
struct RecordingChecks : FileChecking {
    struct Call {
        std::optional<QSet<QUuid>> only;
        NetworkCheckRule::Mode mode = NetworkCheckRule::Mode::always;
    };
    QList<Call> calls;

    void checkMissingFiles(const std::optional<QSet<QUuid>>& only, NetworkCheckRule::Mode mode) override
    {
        calls.append({ only, mode });
    }
};

} // namespace vt::test
