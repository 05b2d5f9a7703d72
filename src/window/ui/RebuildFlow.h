#pragma once

#include "window/ui/CatalogTarget.h"
#include "window/ui/CatalogWindowController.h"
#include "window/ui/WindowAlerts.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <optional>

namespace vt {

class EmbedFlow;
class WindowNotices;

// Rebuild Item and Read Changes from Files. Rebuild asks first: with changes
// not yet embedded it offers to embed them first (then rebuilds the items the
// user confirmed, whatever is selected by then), warns of what stays in the
// catalog, and otherwise asks unless silenced; the result sheet counts what
// was rebuilt and why the rest was not. Read Changes reads the selected items
// whose files another application changed, else every such item. Main
// thread; the library's runs report back on it.
class RebuildFlow : public QObject {
    Q_OBJECT
public:
    RebuildFlow(CatalogTarget target, const CatalogWindowController::Hooks& hooks, EmbedFlow& embed,
        WindowNotices& notices, QObject* parent);

    void rebuildSelected();
    void readChangesFromFiles();

private:
    void askAboutPending(WindowAlerts::Alert alert, const QList<QUuid>& selection, const QSet<QUuid>& pending,
        const QSet<QUuid>& catalogOnly);
    void embedThenRebuild(const QList<QUuid>& selection, const QSet<QUuid>& pending);
    void performRebuild(const QList<QUuid>& ids, std::optional<QSet<QUuid>> embedded);

    CatalogTarget m_target;
    const CatalogWindowController::Hooks& m_hooks;
    EmbedFlow& m_embed;
    WindowNotices& m_notices;
};

} // namespace vt
