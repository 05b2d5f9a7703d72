#pragma once

#include "list/ColumnMenuLayout.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace vt::ColumnMenus {

// Fills a menu with the entries of a layout kind: the top sections with a
// separator between them, a separator, then one submenu per group. `makeItem`
// makes each entry from its title and identifier, parented to the menu it goes
// in. `submenuShown`, when given, runs each time a submenu is about to show.
void populate(QMenu& menu, ColumnMenuLayout::Kind kind,
    const std::function<QAction*(const QString& title, const QString& id, QMenu& into)>& makeItem,
    const std::function<void(QMenu&)>& submenuShown = {});

} // namespace vt::ColumnMenus
