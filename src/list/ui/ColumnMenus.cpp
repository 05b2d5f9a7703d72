/*
 * Fills a menu with a column layout's sections, parted by separators, and then its submenus. The
 * caller's makeItem creates each action, which is added to the menu it was given.
 */
#include "list/ui/ColumnMenus.h"

#include "platform/MenuText.h"

#include <QAction>
#include <QMenu>

namespace vt::ColumnMenus {

void populate(QMenu& menu, ColumnMenuLayout::Kind kind,
    const std::function<QAction*(const QString& title, const QString& id, QMenu& into)>& makeItem,
    const std::function<void(QMenu&)>& submenuShown)
{
    bool first = true;
    for (const QStringList& section : ColumnMenuLayout::sections(kind)) {
        if (!first)
            menu.addSeparator();
        first = false;
        for (const QString& id : section)
            menu.addAction(makeItem(MenuText::escaped(ColumnMenuLayout::entryTitle(id)), id, menu));
    }
    menu.addSeparator();
    for (const ColumnMenuLayout::Submenu& group : ColumnMenuLayout::submenus(kind)) {
        QMenu* submenu = menu.addMenu(MenuText::escaped(group.title));
        submenu->setSeparatorsCollapsible(menu.separatorsCollapsible());
        // The submenu is the connection's context, so the connection ends with it. The callback is
        // captured by copy because the caller's reference may be gone when the menu opens.
        if (submenuShown)
            QObject::connect(
                submenu, &QMenu::aboutToShow, submenu, [submenu, submenuShown] { submenuShown(*submenu); });
        for (const QString& id : group.ids)
            submenu->addAction(makeItem(MenuText::escaped(ColumnMenuLayout::entryTitle(id)), id, *submenu));
    }
}

} // namespace vt::ColumnMenus
