/*
 * Fills the context menu of a list row, with two kinds of item. Command items are validated and
 * sent through the shared CommandRouter, while rename and edit call the view's beginEdit()
 * directly. Enabled states are worked out once, while the menu is being filled, so the direct
 * handlers check the selection again when they are triggered.
 */
#include "list/ui/ListRowMenu.h"

#include "library/ImageLibrary.h"
#include "list/ListRules.h"
#include "list/MetaColumns.h"
#include "list/ui/KeyTableView.h"
#include "list/ui/ListTableModel.h"
#include "list/ui/ListView.h"
#include "platform/CommandResponder.h"
#include "platform/MenuText.h"
#include "platform/ui/CommandRouter.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace vt::ListRowMenu {
namespace {

// A menu item that the window's command chain performs and validates.
QAction* commandItem(QMenu& menu, const QString& title, const QString& action, const QKeySequence& keys = {})
{
    // The handler holds its own copy of the action name and has the item as its context, so the
    // connection goes away with the item.
    auto* item = menu.addAction(title);
    item->setShortcut(keys);
    MenuItemState state { action, title };
    item->setEnabled(CommandRouter::shared().validate(state));
    QObject::connect(item, &QAction::triggered, item, [action] { CommandRouter::shared().send(action); });
    return item;
}

} // namespace

void fill(QMenu& menu, ListView& view, int row, const QString& columnID)
{
    ImageLibrary& library = view.library();
    const bool slideshow = view.slideshowRunning();
    if (view.hooks.addOpenWith) {
        view.hooks.addOpenWith(menu);
        menu.addSeparator();
    }
    commandItem(menu, QStringLiteral("Move to Trash"), QStringLiteral("moveToTrash:"),
        QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    menu.addSeparator();
    auto* rename = menu.addAction(QStringLiteral("Rename…"));
    rename->setShortcut(QKeySequence(Qt::Key_Return));
    // As the window's rename command: one item, and its file at hand.
    rename->setEnabled(!slideshow && library.selectedIDs->size() == 1
        && !library.fileUnavailableReason(*library.selectedIDs->cbegin()));
    // Acts on the id selected at the moment of the trigger, not on the clicked row, and does
    // nothing unless exactly one is selected.
    QObject::connect(rename, &QAction::triggered, &view, [&view, &library] {
        if (library.selectedIDs->size() == 1)
            view.beginEdit(*library.selectedIDs->cbegin(), QStringLiteral("name"));
    });
    commandItem(menu, QStringLiteral("Copy"), QStringLiteral("copySelectedFiles:"),
        QKeySequence(Qt::CTRL | Qt::Key_C));
    menu.addSeparator();
    commandItem(menu, QStringLiteral("Show in File Manager"), QStringLiteral("revealSelectedInFileManager:"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    commandItem(menu, QStringLiteral("Locate Missing…"), QStringLiteral("relocateSelected:"));
    const ImageAsset* item = view.model()->itemAt(row);
    const auto& fields = ListRules::editableFieldByColumnID();
    const QModelIndexList selected = view.table()->selectionModel()->selectedRows();
    // All of these must hold: the row exists, the column has an editable field, and the clicked
    // row is the only selected one. A click on row 4 while row 7 is selected adds no item.
    if (item && fields.contains(columnID) && selected.size() == 1 && selected.first().row() == row
        && !slideshow) {
        const auto def = MetaColumns::byID().constFind(columnID);
        const QString title = def == MetaColumns::byID().constEnd() ? columnID : def->title;
        auto* edit = menu.addAction(MenuText::escaped(QStringLiteral("Edit ") + title + QStringLiteral("…")));
        // The id is kept rather than the item pointer, because the pointer leads into the model's
        // rows, which can be replaced before the action fires.
        const QUuid id = item->id();
        QObject::connect(edit, &QAction::triggered, &view, [&view, id, columnID] {
            QPointer<ListView> self(&view);
            // The zero timer opens the editor only after control is back in the event loop, once
            // the handling of the trigger has finished. The view and the selection are checked
            // again because either can change in between.
            QTimer::singleShot(0, &view, [self, id, columnID] {
                if (self && self->library().selectedIDs->size() == 1)
                    self->beginEdit(id, columnID);
            });
        });
    }
    if (view.hooks.addGPSData) {
        menu.addSeparator();
        view.hooks.addGPSData(menu);
    }
}

} // namespace vt::ListRowMenu
