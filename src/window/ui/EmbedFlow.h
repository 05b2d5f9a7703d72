#pragma once

#include "adding/AddWords.h"
#include "window/ui/CatalogTarget.h"
#include "window/ui/CatalogWindowController.h"

#include <QObject>

namespace vt {

class WindowNotices;

// Embed Annotations: ends typing in the info pane, then asks before writing
// the selected items' pending changes into their files, or explains why there
// is nothing to write (changes kept in the catalog only, or none pending,
// unless silenced). The result sheet counts what was written, what was
// refused and why, and what a stop left unwritten; files on a drive that
// stopped answering get a warning of their own. Main thread; the writes
// report back on it.
class EmbedFlow : public QObject {
    Q_OBJECT
public:
    EmbedFlow(CatalogTarget target, const CatalogWindowController::Hooks& hooks, WindowNotices& notices,
        QObject* parent);

    void embedSelected();
    // `catalogOnlyCount` items had changes that stay in the catalog.
    void presentEmbedResult(const CatalogWindowController::EmbedResult& result, int catalogOnlyCount);

private:
    void presentStall(
        const EmbedStall::Summary& stalled, int embedded, const QStringList& messages, int catalogOnlyCount);

    CatalogTarget m_target;
    const CatalogWindowController::Hooks& m_hooks;
    WindowNotices& m_notices;
};

} // namespace vt
