#pragma once

#include "window/ui/CatalogTarget.h"
#include "window/ui/CatalogWindowController.h"

#include <QObject>
#include <QUuid>

namespace vt {

// Renaming an item's file on disk: Rename starts the item view's name editor
// for the sole selected item; a typed name passes the file-name rules, the
// rename-on-disk warning (unless silenced) and the extension question before
// the file is renamed, and a failed rename is explained. Main thread.
class RenameFlow : public QObject {
    Q_OBJECT
public:
    RenameFlow(CatalogTarget target, const CatalogWindowController::Hooks& hooks, QObject* parent);

    void renameSelected();
    // A name typed into an in-place name editor: checked, confirmed and
    // renamed on disk; whether the rename was done or started.
    bool confirmAndPerformRename(const QUuid& id, const QString& typedName);

private:
    bool performRename(const QUuid& id, const QString& newName);
    bool renameOutcome(const CatalogWindowController::RenameOutcome& outcome, const QString& oldName);

    CatalogTarget m_target;
    const CatalogWindowController::Hooks& m_hooks;
};

} // namespace vt
