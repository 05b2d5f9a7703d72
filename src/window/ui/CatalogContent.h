#pragma once

class QWidget;

namespace vt {

class CollectionGridView;
class ContentView;
class ImageLibrary;
class InfoPane;
class ListView;

// A catalog window's content with its views: the grid, the list, the info pane
// and its collapsed strip, with the tiles of a drag carried between catalog
// windows through the token-checked payload.
struct CatalogContent {
    ContentView* view = nullptr;
    CollectionGridView* grid = nullptr;
    ListView* list = nullptr;
    InfoPane* pane = nullptr;

    static CatalogContent make(ImageLibrary& library, QWidget* parent = nullptr);
};

} // namespace vt
