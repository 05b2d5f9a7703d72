#include "grid/ui/GridContextMenu.h"

#include "GridFixture.h"

#include <QMenu>

using namespace vt;
using namespace vt::gridtest;

namespace {

// The grid's context menus, made on a grid in a plain window.
class GridContextMenuTest : public GridFixture { };

} // namespace

TEST_F(GridContextMenuTest, TileMenusFollowTheSelection)
{
    make(10);
    library.syncSelectionFromGrid(ids({ 1, 2, 3 }), id(1));
    // A secondary click inside the selection keeps it; Rename is off.
    std::unique_ptr<QMenu> inside(view->tileContextMenu(2));
    EXPECT_EQ(library.selectedIDs.get(), ids({ 1, 2, 3 }));
    auto find = [](QMenu* menu, const QString& title) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == title)
                return a;
        return nullptr;
    };
    ASSERT_TRUE(find(inside.get(), QStringLiteral("Rename\u2026")));
    EXPECT_FALSE(find(inside.get(), QStringLiteral("Rename\u2026"))->isEnabled());
    // Outside the window: no Open With items, it starts with a separator and Copy is off.
    EXPECT_TRUE(inside->actions().first()->isSeparator());
    EXPECT_FALSE(find(inside.get(), QStringLiteral("Copy"))->isEnabled());
    // On an unselected tile it becomes the selection; Rename is on.
    std::unique_ptr<QMenu> outside(view->tileContextMenu(6));
    EXPECT_EQ(library.selectedIDs.get(), ids({ 6 }));
    EXPECT_TRUE(find(outside.get(), QStringLiteral("Rename\u2026"))->isEnabled());
    // The background menu is off while adding.
    library.isScanning.set(true);
    std::unique_ptr<QMenu> background(view->backgroundContextMenu());
    EXPECT_FALSE(find(background.get(), QStringLiteral("Ascending"))->isEnabled());
    EXPECT_FALSE(find(background.get(), QStringLiteral("Ascending"))->isChecked()); // no sort field
    library.isScanning.set(false);
}

// A tile whose file is missing cannot be renamed from its menu; the tile beside it can.
TEST_F(GridContextMenuTest, RenameIsOffOnAMissingTile)
{
    make(4);
    library.missingIDs.set({ id(1) });
    QCoreApplication::processEvents();
    struct Case {
        int tile;
        bool renames;
    };
    for (const Case c : { Case { 1, false }, Case { 2, true } }) {
        SCOPED_TRACE(c.tile);
        std::unique_ptr<QMenu> menu(view->tileContextMenu(c.tile));
        EXPECT_EQ(library.selectedIDs.get(), ids({ c.tile }));
        QAction* rename = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Rename\u2026"))
                rename = action;
        ASSERT_TRUE(rename);
        EXPECT_EQ(rename->isEnabled(), c.renames);
    }
}
