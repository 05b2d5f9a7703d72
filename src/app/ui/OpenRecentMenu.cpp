/*
 * Adds a submenu of recent catalogs directly after the Open item of the menu that holds it. The
 * list belongs to the controller and no copy is kept here: each showing rebuilds the items from
 * it. The menu can outlive the controller, so every callback holds a weak pointer and does nothing
 * once the controller is gone.
 */
#include "app/ui/OpenRecentMenu.h"

#include "app/ShellWords.h"
#include "app/ui/CatalogDocumentController.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "platform/MenuText.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

namespace vt {

namespace OpenRecentMenu {

namespace {

void fill(QMenu* menu, const QPointer<CatalogDocumentController>& controller)
{
    // Cleared before the check, so a menu whose controller is gone ends up empty instead of
    // keeping stale items.
    menu->clear();
    if (!controller)
        return;
    const QStringList paths = controller->recentDocumentURLs();
    for (const QString& path : paths) {
        // The title drops the folder and the last suffix only: "/a/Trip.2024.cat" reads
        // "Trip.2024".
        QAction* item = menu->addAction(MenuText::escaped(QFileInfo(path).completeBaseName()));
        item->setToolTip(path);
        item->setStatusTip(path);
        QObject::connect(item, &QAction::triggered, menu, [controller, path] {
            if (!controller)
                return;
            // The result may arrive later, so the weak pointer is tested again before the error is
            // presented.
            controller->openDocument(path, true, [controller](Catalog*, bool, std::exception_ptr error) {
                if (controller)
                    controller->presentUnlessCancelled(error);
            });
        });
    }
    if (!paths.isEmpty())
        menu->addSeparator();
    QAction* clear = menu->addAction(ShellWords::clearMenu());
    clear->setEnabled(!paths.isEmpty());
    QObject::connect(clear, &QAction::triggered, menu, [controller] {
        if (controller)
            controller->clearRecentDocuments();
    });
}

} // namespace

void install(ZoomKeyMainMenu& mainMenu, CatalogDocumentController& controller)
{
    QAction* openItem = mainMenu.item(QStringLiteral("openDocument:"));
    auto* fileMenu = openItem ? qobject_cast<QMenu*>(openItem->parent()) : nullptr;
    if (!fileMenu)
        return;
    const QList<QAction*> actions = fileMenu->actions();
    const qsizetype at = actions.indexOf(openItem);
    // With Open at index 1 of 5 the submenu goes before index 2. With Open last, `before` is null
    // and insertMenu appends.
    QAction* before = at + 1 < actions.size() ? actions.at(at + 1) : nullptr;
    auto* recent = new QMenu(ShellWords::openRecent(), fileMenu);
    fileMenu->insertMenu(before, recent);
    QPointer<CatalogDocumentController> weak(&controller);
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent, weak] { fill(recent, weak); });
    // Filled once now as well, so the submenu has its items before it is first shown.
    fill(recent, weak);
}

} // namespace OpenRecentMenu

} // namespace vt
