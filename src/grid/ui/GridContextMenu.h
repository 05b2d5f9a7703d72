#pragma once

class QMenu;

namespace vt {

class CollectionGridView;
class GridSelection;
class ImageLibrary;

// The thumbnail grid's context menus. A tile's menu makes the tile the
// selection unless it is in it, and offers Open With (from the window), Move
// to Trash, Rename, Copy, Show in File Manager, Locate Missing and the GPS
// Data item; the background's menu sorts. Items send window commands. The
// menus are made for one showing and belong to the grid. Main thread.
class GridContextMenu {
public:
    GridContextMenu(CollectionGridView& view, ImageLibrary& library, GridSelection& selection);

    QMenu* forTile(int index);
    QMenu* forBackground();

private:
    CollectionGridView& m_view;
    ImageLibrary& m_library;
    GridSelection& m_selection;
};

} // namespace vt
