/*
 * Builds the views of one catalog window and wires them together with callbacks, so that dragging,
 * Open With menus, symbols and focus moves are joined up in one place. make() creates the grid,
 * list, media view, find bar and info pane, fills their hooks and hands them to the content view.
 * Dragged tiles leave the grid and the list as the same CrossWindowTiles payload, and a drop is
 * taken only when its token belongs to another catalog. Callbacks that reach a view, the library
 * or the pictures hold it by QPointer and check it first, because they can run after it is gone.
 */
#include "window/ui/CatalogContent.h"

#include "content/CrossWindowTiles.h"
#include "content/ui/ContentView.h"
#include "content/ui/Symbols.h"
#include "content/ui/TabCycle.h"
#include "filestate/ui/FileStatusLegendWindow.h"
#include "find/ui/FindBar.h"
#include "grid/ui/CollectionGridView.h"
#include "help/ui/OpenInMenu.h"
#include "help/ui/QuickTip.h"
#include "infopane/ui/InfoPane.h"
#include "infopane/ui/InfoPaneCollapsedStrip.h"
#include "library/ImageLibrary.h"
#include "list/ui/KeyTableView.h"
#include "list/ui/ListView.h"
#include "media/ui/FocusedImageView.h"
#include "media/ui/MediaView.h"
#include "previews/CatalogPictures.h"
#include "relocate/ui/LocateMissingFlow.h"

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

namespace vt {
namespace {

// Keeps the order and any duplicates: three pairs give three items, and an empty list gives an
// empty payload.
QList<CrossWindowItem> crossWindowItems(const QList<QPair<QUuid, QString>>& items)
{
    QList<CrossWindowItem> made;
    made.reserve(items.size());
    for (const auto& [id, path] : items)
        made << CrossWindowItem { id, path };
    return made;
}

// A payload of tiles of another open catalog; none for anything else.
std::optional<CrossWindowTiles::Token> tilesOfAnotherCatalog(
    const QMimeData& data, const ImageLibrary& target)
{
    std::optional<CrossWindowTiles::Token> token = CrossWindowTiles::read(&data);
    // An unreadable payload and tiles of the target catalog itself both end as nullopt, so callers
    // need one test to turn a drop down.
    if (!token || !CrossWindowTiles::isFromOtherCatalog(*token, target))
        return std::nullopt;
    return token;
}

QColor symbolColour()
{
    return QColor(255, 255, 255, 140);
}

// The media view's pictures of items without their own: the catalog's
// picture, else the kind's symbol on a large canvas.
MediaCoordinator::Services mediaServices(CatalogPictures& pictures)
{
    MediaCoordinator::Services services = MediaCoordinator::Services::standard();
    QPointer<CatalogPictures> source(&pictures);
    services.thumbnail = [source](const ImageAsset& asset, int displayPixel,
                             std::function<void(std::optional<QImage>)> done) {
        // done is called even when the pictures are gone, so that the caller gets an answer
        // instead of waiting for one.
        if (!source) {
            done(std::nullopt);
            return;
        }
        source->thumbnail(asset, displayPixel, std::move(done));
    };
    services.kindCanvas = [](const QString& symbol) -> std::optional<QImage> {
        // One cache serves the media views of all windows and lasts until the program ends. The
        // symbol's name is enough as key because size and colour are fixed here; a colour that
        // varied would have to join the key. Nothing locks it, and QPixmap belongs to the GUI
        // thread anyway.
        static QHash<QString, QImage> drawn;
        if (const auto it = drawn.constFind(symbol); it != drawn.cend())
            return *it;
        QImage canvas(1200, 1200, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        const QPixmap mark = Symbols::icon(symbol, symbolColour(), 240).pixmap(240, 240);
        QPainter painter(&canvas);
        // Centred by the pixmap's own size, since QIcon may return less than was asked for: a mark
        // 240 wide starts at (1200 - 240) / 2 = 480, one 200 wide at 500.
        painter.drawPixmap((1200 - mark.width()) / 2, (1200 - mark.height()) / 2, mark);
        // Ended before the canvas is copied into the cache: a QImage that is still being painted
        // on is copied in full instead of shared.
        painter.end();
        drawn.insert(symbol, canvas);
        return canvas;
    };
    return services;
}

} // namespace

CatalogContent CatalogContent::make(ImageLibrary& library, CatalogPictures& pictures, QWidget* parent)
{
    CatalogContent made;
    made.view = new ContentView(library, parent);
    QPointer<ContentView> content(made.view);
    QPointer<ImageLibrary> target(&library);

    made.grid = new CollectionGridView(library, pictures);
    made.grid->addTilePayload = [content](QMimeData& data, const QList<QPair<QUuid, QString>>& items) {
        if (!content)
            return;
        // The grid's drag uses the content view's own store, the one that also carries
        // isDraggingSelf below. The items must be in it before write() reads it.
        DragAnchorStore& store = content->dragAnchors();
        store.crossWindowItems = crossWindowItems(items);
        CrossWindowTiles::write(&data, store);
    };
    // The whole window refuses its own drag, not only the grid.
    made.grid->dragStarter = [content](QDrag& drag) {
        if (content)
            content->dragAnchors().isDraggingSelf = true;
        // exec() runs an event loop of its own until the drop, so the flag is up while this window
        // gets its drag events. The content view may be destroyed in that time, hence the second
        // check before the flag is cleared. Copy is the default action, with move on offer.
        const Qt::DropAction result = drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        if (content)
            content->dragAnchors().isDraggingSelf = false;
        return result;
    };
    made.grid->acceptTileDrop
        = [target, content](const QMimeData& data, std::optional<qsizetype> at, bool copy) {
              if (!target || !content)
                  return false;
              const std::optional<CrossWindowTiles::Token> token = tilesOfAnotherCatalog(data, *target);
              if (!token)
                  return false;
              // Without a position the grid only asks whether it could take these tiles: true is
              // the answer and nothing is dropped. With a position, such as 4, the same call
              // carries out the drop there.
              if (!at)
                  return true;
              return CrossWindowTiles::performDrop(
                  *token, *target, int(*at), copy, content->openCatalogs, content->unembeddedNotice);
          };
    made.grid->onDragActive = [content](bool active) {
        if (content)
            content->setGridDropHover(active);
    };
    made.grid->onInsertBar = [content](bool active) {
        if (content)
            content->setGridInsertBar(active);
    };
    // The tile menu's Open With items name the applications for the usable selection.
    made.grid->addOpenWithItems = [target](QMenu& menu, bool enabled) {
        if (target)
            OpenInMenu::addItems(menu, OpenInMenu::usableSelection(*target), enabled);
    };
    made.grid->setSymbols(
        [](const QString& name, const QColor& colour) { return Symbols::icon(name, colour, 20); });
    made.view->setGridView(made.grid);

    made.list = new ListView(library, pictures);
    // Unlike the grid, the list fills a new store for each drag and stamps it with the source it
    // is given, so it needs no content view and leaves nothing behind in one.
    made.list->hooks.addTilesToDrag
        = [](QMimeData& data, const QUuid& source, const QList<QPair<QUuid, QString>>& items) {
              DragAnchorStore store;
              store.documentID = source;
              store.crossWindowItems = crossWindowItems(items);
              CrossWindowTiles::write(&data, store);
          };
    made.list->hooks.acceptTilesDrop
        = [content](const QMimeData& data, ImageLibrary& into, qsizetype at, bool copy) {
              // The position is a plain number here, so every call with a valid token performs the
              // drop; there is no asking stage as in the grid's hook.
              const std::optional<CrossWindowTiles::Token> token = tilesOfAnotherCatalog(data, into);
              return token && content
                  && CrossWindowTiles::performDrop(
                      *token, into, int(at), copy, content->openCatalogs, content->unembeddedNotice);
          };
    // A weak pointer of its own, because made is a local that the callback outlives.
    QPointer<ListView> list(made.list);
    made.list->hooks.addOpenWith = [target, list](QMenu& menu) {
        if (target && list)
            OpenInMenu::addItems(menu, OpenInMenu::usableSelection(*target), !list->slideshowRunning());
    };
    made.list->hooks.symbol
        = [](const QString& name, const QColor& colour) { return Symbols::icon(name, colour, 16); };
    // The list's cells show their tips as hover tips.
    QuickTipCells::attach(made.list->table());
    made.view->setListView(made.list);

    made.media = new MediaView(library, mediaServices(pictures));
    made.media->onRenameRequest = [content] {
        if (content)
            content->beginMediaRename();
    };
    made.media->focusedView()->setSymbols([](const QString& name, int side) {
        return Symbols::icon(name, QColor(235, 235, 235), side).pixmap(side, side);
    });
    QPointer<MediaView> media(made.media);
    made.media->focusedView()->addOpenWithItems = [target, media](QMenu& menu) {
        if (!target || !media)
            return;
        // The callback stays unset until a CatalogSlideshow is built for the window, so it is
        // tested before it is called; unset counts as no show running.
        const bool slideshow = media->slideshowRunning && media->slideshowRunning();
        OpenInMenu::addItems(menu, OpenInMenu::usableSelection(*target), !slideshow);
    };
    made.view->setMediaView(made.media);

    FindServices find;
    find.move = [](QWidget* from, bool backward) { TabCycle::move(from, backward); };
    find.moveSection = [](QWidget* from, bool backward) { TabCycle::moveSection(from, backward); };
    find.returnToItemView = [](QWidget* window) { TabCycle::returnToItemView(window); };
    // The palette is read at each call, so a symbol asked for after a change of theme comes in the
    // new text colour.
    find.symbol = [](const QString& name) {
        return Symbols::icon(name, QApplication::palette().color(QPalette::WindowText));
    };
    made.findBar = new FindBar(library, std::move(find));
    made.view->setFindBar(made.findBar);

    made.pane = new InfoPane(library);
    made.pane->showLegend = [] { FileStatusLegendWindow::show(); };
    // The banners' Locate buttons look for their items from the key window.
    made.pane->locateMissing = [lib = QPointer<ImageLibrary>(&library)](const QSet<QUuid>& ids) {
        // No window is active while another application has the focus; the request is then
        // dropped, as the search needs a window to run from.
        QWidget* key = QApplication::activeWindow();
        if (lib && key)
            LocateMissingFlow::run(*lib, key, ids);
    };
    made.view->setInfoPane(made.pane);
    made.view->setCollapsedStrip(new InfoPaneCollapsedStrip(library));
    // The struct holds plain pointers and owns nothing: copying or dropping it leaves the widgets
    // as they are.
    return made;
}

} // namespace vt
