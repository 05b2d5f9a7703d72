/*
 * Fills a menu that sets the library's sort field and direction. Check marks and enabled state are
 * taken while filling, but the handlers read the library's sort again when triggered.
 */
#include "list/ui/ListSortMenu.h"

#include "library/ImageLibrary.h"
#include "library/SortField.h"
#include "list/ui/ColumnMenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace vt::ListSortMenu {

void fill(QMenu& menu, ImageLibrary& library, QObject* context)
{
    QMenu* sortBy = menu.addMenu(QStringLiteral("Sort by"));
    ColumnMenus::populate(*sortBy, ColumnMenuLayout::Kind::sortMenu,
        [&library, context](const QString& title, const QString& id, QMenu& into) {
            auto* action = new QAction(title, &into);
            const auto field = SortFields::fromRawValue(id);
            action->setCheckable(true);
            // Without the first test, an id that matches no field would appear checked while no
            // sort is active, as two empty optionals compare equal.
            action->setChecked(field && library.sortField.get() == field);
            // Picking the current field keeps its direction, so a descending sort stays
            // descending; another field starts ascending.
            QObject::connect(action, &QAction::triggered, context, [&library, field] {
                if (field)
                    library.setSort(
                        *field, library.sortField.get() == field ? library.sortAscending.get() : true);
            });
            return action;
        });
    menu.addSeparator();
    auto* invert = menu.addAction(QStringLiteral("Invert Sort Order"));
    invert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Semicolon));
    invert->setEnabled(library.sortField.get().has_value());
    QObject::connect(invert, &QAction::triggered, context, [&library] {
        if (const auto field = library.sortField.get())
            library.setSort(*field, !library.sortAscending.get());
    });
}

} // namespace vt::ListSortMenu
