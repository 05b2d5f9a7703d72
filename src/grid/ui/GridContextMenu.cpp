/*
 * Builds the menu for a tile and the one for the empty background, and returns them for the caller
 * to show. Check marks and enabled states are worked out once, while the menu is built, from the
 * library's state at that moment. For a tile the selection is settled first, because most of the
 * later states depend on it. When triggered, file actions go to the window as named commands,
 * Rename starts the editor in the view, and sort entries write to the library. The menus are
 * children of the view, which deletes any that still exist when it is destroyed.
 */
#include "grid/ui/GridContextMenu.h"

#include "catalog/ui/CatalogWindowRole.h"
#include "grid/TileFileMarks.h"
#include "grid/ui/CollectionGridView.h"
#include "grid/ui/GridSelection.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"
#include "list/ColumnMenuLayout.h"
#include "platform/MenuText.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace vt {

GridContextMenu::GridContextMenu(CollectionGridView& view, ImageLibrary& library, GridSelection& selection)
    : m_view(view)
    , m_library(library)
    , m_selection(selection)
{
}

// Returns null for an index outside the shown list. A tile inside the selection keeps it whole,
// while one outside becomes the only selected item: with A and B selected, asking on A keeps both
// and asking on C leaves C alone.
QMenu* GridContextMenu::forTile(int index)
{
    if (index < 0 || index >= m_view.shownItems().size())
        return nullptr;
    // A copy, so it stays valid even if changing the selection below leads to a new shown list.
    const ImageAsset asset = m_view.shownItems().at(index);
    const QUuid id = asset.id();
    if (!m_library.selectedIDs.get().contains(id))
        m_selection.selectAlone(id);
    ImageLibrary& lib = m_library;
    CollectionGridView* view = &m_view;
    // Locating is offered if this tile is missing and has an identity, or if the library has
    // locate targets of its own, so it can be enabled on a tile whose file is present.
    const bool canLocate
        = (asset.identity() && lib.missingIDs.get().contains(id)) || !lib.locateTargets().isEmpty();
    // Outside a catalog window the Open With and GPS items are left out and Copy is disabled.
    const bool hasWindow = dynamic_cast<CatalogWindowRole*>(m_view.window()) != nullptr;
    const bool slideshow = m_view.slideshowOn();
    auto* menu = new QMenu(view);
    if (hasWindow && m_view.addOpenWithItems)
        m_view.addOpenWithItems(*menu, !slideshow);
    // QMenu hides a separator at the very top by default, so nothing odd shows when no Open With
    // items were added.
    menu->addSeparator();
    QAction* trash = menu->addAction(QStringLiteral("Move to Trash"));
    trash->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    trash->setEnabled(!lib.selectedIDs.get().isEmpty() && !slideshow);
    QObject::connect(trash, &QAction::triggered, view,
        [view] { view->sendWindowCommand(QStringLiteral("moveToTrash:")); });
    menu->addSeparator();
    QAction* rename = menu->addAction(QStringLiteral("Rename\u2026"));
    rename->setShortcut(QKeySequence(Qt::Key_Return));
    rename->setData(id);
    // Rename needs this tile to be the whole selection: {A} enables it, {A, B} does not. A file
    // with a reason for being unavailable can't be renamed either.
    rename->setEnabled(lib.selectedIDs.get() == QSet<QUuid> { id } && !lib.fileUnavailableReason(id));
    QObject::connect(rename, &QAction::triggered, view, [view, id] {
        QPointer<CollectionGridView> self(view);
        // The editor opens one turn later, after the menu's own handling of the trigger has
        // returned.
        QTimer::singleShot(0, view, [self, id] {
            if (self)
                self->beginRename(id);
        });
    });
    QAction* copy = menu->addAction(QStringLiteral("Copy"));
    copy->setShortcut(QKeySequence::Copy);
    bool usable = false;
    // One usable item in the selection is enough: with three selected and one usable, Copy is
    // enabled.
    const auto check = LibraryRemoval::usableCheck(lib);
    for (const QUuid& selected : lib.selectedIDs.get())
        usable = usable || check(selected);
    copy->setEnabled(hasWindow && usable);
    QObject::connect(copy, &QAction::triggered, view,
        [view] { view->sendWindowCommand(QStringLiteral("copySelectedFiles:")); });
    menu->addSeparator();
    QAction* reveal = menu->addAction(QStringLiteral("Show in File Manager"));
    reveal->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    bool revealable = false;
    // One selected item without a red mark is enough, so the loop stops at the first. An empty
    // selection leaves the action disabled.
    for (const QUuid& selected : lib.selectedIDs.get())
        if (!TileFileMarks::isRed(TileFileMarks::of(
                selected, lib.missingIDs.get(), lib.changedIDs.get(), lib.fileNotes.get()))) {
            revealable = true;
            break;
        }
    reveal->setEnabled(revealable);
    QObject::connect(reveal, &QAction::triggered, view,
        [view] { view->sendWindowCommand(QStringLiteral("revealSelectedInFileManager:")); });
    QAction* locate = menu->addAction(QStringLiteral("Locate Missing\u2026"));
    locate->setEnabled(canLocate);
    QObject::connect(locate, &QAction::triggered, view,
        [view] { view->sendWindowCommand(QStringLiteral("relocateSelected:")); });
    if (hasWindow && m_view.addGPSDataItem) {
        menu->addSeparator();
        m_view.addGPSDataItem(*menu);
    }
    return menu;
}

// While the library is scanning, the sort entries and both directions are shown but disabled.
QMenu* GridContextMenu::forBackground()
{
    ImageLibrary& lib = m_library;
    CollectionGridView* view = &m_view;
    const bool enabled = !lib.isScanning.get();
    auto* menu = new QMenu(view);
    QMenu* sortBy = menu->addMenu(QStringLiteral("Sort by"));
    const std::optional<SortField> current = lib.sortField.get();
    // The helper captures by reference because it is used only within this function. The triggered
    // handler runs later and so holds the view pointer and the key by value.
    auto addKey = [&](QMenu* into, const QString& key) {
        QAction* action = into->addAction(MenuText::escaped(ColumnMenuLayout::entryTitle(key)));
        action->setCheckable(true);
        action->setChecked(current && SortFields::rawValue(*current) == key);
        action->setEnabled(enabled);
        action->setData(key);
        QObject::connect(action, &QAction::triggered, view, [view, key] {
            // A key that names no sort field does nothing when chosen.
            if (const std::optional<SortField> field = SortFields::fromRawValue(key))
                view->library().setSortField(*field);
        });
    };
    const QList<QStringList> sections = ColumnMenuLayout::sections(ColumnMenuLayout::Kind::sortMenu);
    for (qsizetype s = 0; s < sections.size(); ++s) {
        // Separators go between sections only, so three sections get two.
        if (s > 0)
            sortBy->addSeparator();
        for (const QString& key : sections.at(s))
            addKey(sortBy, key);
    }
    const QList<ColumnMenuLayout::Submenu> groups
        = ColumnMenuLayout::submenus(ColumnMenuLayout::Kind::sortMenu);
    if (!groups.isEmpty())
        sortBy->addSeparator();
    for (const ColumnMenuLayout::Submenu& group : groups) {
        QMenu* sub = sortBy->addMenu(MenuText::escaped(group.title));
        for (const QString& key : group.ids)
            addKey(sub, key);
    }
    menu->addSeparator();
    QAction* ascending = menu->addAction(QStringLiteral("Ascending"));
    QAction* descending = menu->addAction(QStringLiteral("Descending"));
    for (QAction* a : { ascending, descending }) {
        a->setCheckable(true);
        a->setEnabled(enabled);
    }
    // Without a current sort field neither direction is checked. With a field and sortAscending
    // false, only Descending is.
    ascending->setChecked(current && lib.sortAscending.get());
    descending->setChecked(current && !lib.sortAscending.get());
    QObject::connect(
        ascending, &QAction::triggered, view, [view] { view->library().setSortAscending(true); });
    QObject::connect(
        descending, &QAction::triggered, view, [view] { view->library().setSortAscending(false); });
    return menu;
}

} // namespace vt
