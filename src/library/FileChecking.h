#pragma once

#include "filestate/NetworkCheckRule.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

// Checking what became of the catalog's files, as the library hands it over:
// the catalog's check run serves it (see CatalogWork), so the window, undo
// and the folder watching can ask for checks through the library. Main thread.
class FileChecking {
public:
    virtual ~FileChecking() = default;

    // All items (none) or these; a scoped check always looks at every drive.
    virtual void checkMissingFiles(const std::optional<QSet<QUuid>>& only, NetworkCheckRule::Mode network)
        = 0;
    // The same check, over every drive, told where the folder watcher saw
    // items' files renamed to: an item whose own file is found there is
    // followed there without a search.
    virtual void checkRenamedFiles(
        const std::optional<QSet<QUuid>>& only, const QHash<QUuid, QString>& renamedTo)
        = 0;
    // Takes the items' current file stamps as the application's own, so that
    // the next check does not take its own file work for another program's.
    virtual void adoptStamps(const QSet<QUuid>& ids) = 0;
};

} // namespace vt
