#pragma once

class QWidget;

namespace vt {

class CatalogPictures;
class CollectionGridView;
class ContentView;
class FindBar;
class ImageLibrary;
class InfoPane;
class ListView;
class MediaView;

// A catalog window's content with its views: the grid, the list, the media view, the find bar,
// the info pane and its collapsed strip, with the tiles of a drag carried between catalog
// windows through the token-checked payload.
struct CatalogContent {
    ContentView* view = nullptr;
    CollectionGridView* grid = nullptr;
    ListView* list = nullptr;
    MediaView* media = nullptr;
    InfoPane* pane = nullptr;
    FindBar* findBar = nullptr;

    // The grid and the list ask the catalog's pictures for theirs.
    static CatalogContent make(ImageLibrary& library, CatalogPictures& pictures, QWidget* parent = nullptr);
};

} // namespace vt
