/*
 * Builds the whole menu bar as data: each item gets a title, an action string and, for some, a
 * shortcut. No item is connected to code here; the bar is constructed with a CommandRouter, and
 * responders such as ControllerCommands and DocumentCommands recognise the action strings. Items
 * that share one action are told apart by their data or by the "vtTag" property. A few menus and
 * items are also handed back to the bar, which needs to know them by role.
 */
#include "app/ui/MainMenu.h"

#include "app/ui/ZoomKeyMainMenu.h"
#include "grid/GridWords.h"
#include "library/TileDetails.h"
#include "library/TileTextSize.h"
#include "list/ColumnMenuLayout.h"
#include "platform/MenuText.h"
#include "platform/ui/CommandRouter.h"

#include <QAction>
#include <QMenu>

namespace vt::MainMenu {

namespace {

// Qt's ControlModifier is the Command key on macOS and Ctrl elsewhere, so one table serves both:
// Cmd with N is Ctrl+N on Windows and Linux.
constexpr Qt::KeyboardModifiers Cmd = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Opt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;

QString s(const char* text)
{
    // Titles hold characters outside ASCII, such as the ellipsis and the degree sign, so the
    // literals are decoded as UTF-8.
    return QString::fromUtf8(text);
}

void buildApplicationMenu(ZoomKeyMainMenu& bar)
{
    QMenu* m = bar.addTopMenu(s("Vantorelle"));
    bar.addItem(m, s("About Vantorelle"), s("showAboutPanel:"));
    bar.addItem(m, s("Check for Updates…"), s("checkForUpdates:"));
    m->addSeparator();
    bar.addItem(m, s("Settings…"), s("showPreferences:"), Cmd | Qt::Key_Comma);
    m->addSeparator();
    // The Services submenu is left empty here and registered with the bar.
    bar.setServicesMenu(bar.addSubmenu(m, s("Services")));
    m->addSeparator();
    bar.addItem(m, s("Hide Vantorelle"), s("hide:"), Cmd | Qt::Key_H);
    bar.addItem(m, s("Hide Others"), s("hideOtherApplications:"), Opt | Cmd | Qt::Key_H);
    bar.addItem(m, s("Show All"), s("unhideAllApplications:"));
    m->addSeparator();
    // The bar is told which item quits, so that it can find it without going by title or position.
    bar.setQuitItem(bar.addItem(m, s("Quit Vantorelle"), s("quit:"), Cmd | Qt::Key_Q));
}

void buildFileMenu(ZoomKeyMainMenu& bar)
{
    QMenu* m = bar.addTopMenu(s("File"));
    // This string and the one for Open must stay identical to the constants in ControllerCommands,
    // which compares them exactly, colon included.
    bar.addItem(m, s("New"), s("newDocument:"), Cmd | Qt::Key_N);
    bar.addItem(m, s("Open…"), s("openDocument:"), Cmd | Qt::Key_O);
    m->addSeparator();
    QAction* close = bar.addItem(m, s("Close"), s("performClose:"), Cmd | Qt::Key_W);
    QAction* closeAll = bar.addItem(m, s("Close All"), s("closeAllCatalogs:"), Opt | Cmd | Qt::Key_W);
    // Registers Close All as the alternate of Close. Their shortcuts differ only by the added Opt
    // modifier.
    bar.setAlternate(close, closeAll);
    // DocumentCommands matches this string and the one for Save As, so a rename has to be made in
    // both places.
    bar.addItem(m, s("Save"), s("saveDocument:"), Cmd | Qt::Key_S);
    bar.addItem(m, s("Save As…"), s("saveDocumentAs:"), Shift | Cmd | Qt::Key_S);
    bar.addItem(m, s("Show Catalog Backups"), s("showCatalogBackups:"));
    m->addSeparator();
    bar.addItem(m, s("Choose Folder…"), s("chooseFolder:"), Shift | Cmd | Qt::Key_O);
    bar.addItem(m, s("Finish Adding…"), s("finishAdding:"));
    bar.addItem(m, s("Files Not Yet Added…"), s("showFilesNotYetAdded:"));
    m->addSeparator();
    bar.addItem(m, s("Show in File Manager"), s("revealSelectedInFileManager:"), Shift | Cmd | Qt::Key_R);
}

void buildEditMenu(ZoomKeyMainMenu& bar)
{
    QMenu* m = bar.addTopMenu(s("Edit"));
    bar.addItem(m, s("Undo"), s("undoLastAction:"), Cmd | Qt::Key_Z);
    bar.addItem(m, s("Redo"), s("redoLastAction:"), Shift | Cmd | Qt::Key_Z);
    m->addSeparator();
    bar.addItem(m, s("Cut"), s("cut:"), Cmd | Qt::Key_X);
    bar.addItem(m, s("Copy"), s("copy:"), Cmd | Qt::Key_C);
    bar.addItem(m, s("Paste"), s("paste:"), Cmd | Qt::Key_V);
    bar.addItem(m, s("Select All"), s("selectAll:"), Cmd | Qt::Key_A);
    bar.addItem(m, s("Deselect All"), s("deselectAllItems:"), Opt | Cmd | Qt::Key_A);
    m->addSeparator();
    bar.addItem(m, s("Remove Selected"), s("removeFromGrid:"));
    bar.addItem(m, s("Move to Trash"), s("moveToTrash:"), Cmd | Qt::Key_Backspace);
}

void buildFindMenu(ZoomKeyMainMenu& bar)
{
    QMenu* m = bar.addTopMenu(s("Find"));
    bar.addItem(m, s("Find…"), s("showFind:"), Cmd | Qt::Key_F);
    bar.addItem(m, s("Hide Find Bar"), s("hideFind:"), Opt | Cmd | Qt::Key_F);
    m->addSeparator();
    bar.addItem(m, s("Locate Missing…"), s("relocateSelected:"));
    m->addSeparator();
    bar.addItem(m, s("Show Everything"), s("showAllItems:"), Cmd | Qt::Key_E);
    bar.addItem(m, s("Show Hidden"), s("showHiddenItems:"), Opt | Cmd | Qt::Key_E);
    bar.addItem(m, s("Show Selected"), s("showSelectedItems:"), Shift | Cmd | Qt::Key_E);
    bar.addItem(m, s("Hide Selected"), s("hideSelectedItems:"), Opt | Shift | Cmd | Qt::Key_E);
}

// Fills the Sort submenu from ColumnMenuLayout: first the plain sections, split by separators,
// then one submenu for each group. Fields and their order come from the layout, so a new sort
// field is added there and not here.
void buildSortMenu(ZoomKeyMainMenu& bar, QMenu* sort)
{
    const auto addField = [&](QMenu* menu, const QString& id) {
        // In a Qt menu title a bare ampersand marks a mnemonic, so titles that come from elsewhere
        // are escaped first.
        QAction* item
            = bar.addItem(menu, MenuText::escaped(ColumnMenuLayout::entryTitle(id)), s("sortByField:"));
        // Every field shares the action sortByField:, so the id stored here is what says which
        // field to sort by.
        item->setData(id);
    };
    bool first = true;
    for (const QStringList& section : ColumnMenuLayout::sections(ColumnMenuLayout::Kind::sortMenu)) {
        // Separators go between sections, never before the first: three sections give two
        // separators.
        if (!first)
            sort->addSeparator();
        first = false;
        for (const QString& id : section)
            addField(sort, id);
    }
    const QList<ColumnMenuLayout::Submenu> groups
        = ColumnMenuLayout::submenus(ColumnMenuLayout::Kind::sortMenu);
    // By now first is false only if a section was added, so groups standing alone get no separator
    // above them.
    if (!groups.isEmpty() && !first)
        sort->addSeparator();
    for (const ColumnMenuLayout::Submenu& group : groups) {
        QMenu* submenu = bar.addSubmenu(sort, MenuText::escaped(group.title));
        for (const QString& id : group.ids)
            addField(submenu, id);
    }
}

// Returns the menu so that build can append the full-screen item to it later.
QMenu* buildViewMenu(ZoomKeyMainMenu& bar)
{
    QMenu* m = bar.addTopMenu(s("View"));
    bar.addItem(m, s("Grid View"), s("showGridView:"), Cmd | Qt::Key_1);
    bar.addItem(m, s("List View"), s("showListView:"), Cmd | Qt::Key_2);
    bar.addItem(m, s("Media View"), s("showMediaView:"), Cmd | Qt::Key_3);
    m->addSeparator();
    bar.addItem(m, s("Play on All Screens"), s("playSlideshowOnAllScreens:"), Opt | Cmd | Qt::Key_P);
    bar.addItem(m, s("Slideshow Settings…"), s("toggleSlideshowPreferences:"));
    m->addSeparator();
    bar.addItem(m, s("Show Map"), s("toggleMapWindow:"), Cmd | Qt::Key_L);
    QMenu* mapStyle = bar.addSubmenu(m, s("Map Style"));
    // Pairs of visible title and stored value. The title may be reworded freely, but the second
    // string travels as the item's data with setMapStyle: and has to match what the receiver
    // expects.
    const QList<QPair<const char*, const char*>> styles { { "Standard (Light)", "standardLight" },
        { "Standard (Dark)", "standardDark" }, { "Satellite", "satellite" }, { "Hybrid", "hybrid" } };
    for (const auto& [title, raw] : styles)
        bar.addItem(mapStyle, s(title), s("setMapStyle:"))->setData(s(raw));
    bar.addItem(m, s("Map Loupe"), s("toggleMapLoupe:"));
    bar.addItem(m, s("Reset Loupe Size and Position"), s("resetLoupePosition:"));
    bar.addItem(m, s("Loupe Zoom Panel"), s("toggleLoupeZoomPanel:"));
    bar.addItem(m, s("Collapse Loupe Zoom Panel"), s("toggleLoupePanelCollapsed:"));
    bar.addItem(m, s("Move Loupe Zoom Panel to Default Position"), s("resetLoupePanelPosition:"));
    m->addSeparator();

    QMenu* zoom = bar.addSubmenu(m, s("Zoom"));
    bar.addItem(zoom, s("Zoom In"), s("zoomInThumbnails:"), Cmd | Qt::Key_Plus);
    bar.addItem(zoom, s("Zoom Out"), s("zoomOutThumbnails:"), Cmd | Qt::Key_Minus);
    bar.addItem(zoom, s("Default Size"), s("zoomDefaultThumbnails:"), Cmd | Qt::Key_0);

    QMenu* details = bar.addSubmenu(m, s("Tile Details"));
    for (const TileDetails detail : TileDetails::ordered()) {
        // Starts a new block in the list at the location badge, wherever ordered() places it.
        if (detail == TileDetails::locationBadge)
            details->addSeparator();
        bar.addItem(details, GridWords::detailTitle(detail), s("toggleTileDetail:"))
            ->setData(qlonglong(detail.rawValue));
    }
    bar.addItem(details, s("Clock Badge"), s("toggleClockBadge:"));
    bar.addItem(details, s("Catalog Only Badge"), s("toggleCatalogOnlyIcon:"));
    // A note rather than a command: its action is empty, and it starts disabled and hidden. The
    // tag lets other code find it without comparing titles.
    QAction* info = bar.addItem(details, s("Up to 4 details."), QString());
    info->setProperty("vtTag", ZoomKeyMainMenu::upToFourDetailsTag);
    info->setEnabled(false);
    info->setVisible(false);

    QMenu* textSize = bar.addSubmenu(m, s("Tile Text Size"));
    for (const TileTextSize& size : TileTextSize::allCases())
        bar.addItem(textSize, GridWords::textSizeName(size), s("setTileTextSize:"))->setData(size.rawValue());
    m->addSeparator();

    bar.addItem(m, s("Rotate 90° Clockwise"), s("rotateClockwise:"), Cmd | Qt::Key_BracketRight);
    bar.addItem(m, s("Rotate 90° Counterclockwise"), s("rotateCounterClockwise:"), Cmd | Qt::Key_BracketLeft);
    m->addSeparator();
    bar.addItem(m, s("Move to Top"), s("moveSelectionToTop:"), Cmd | Qt::Key_Up);
    bar.addItem(m, s("Move to Bottom"), s("moveSelectionToBottom:"), Cmd | Qt::Key_Down);
    m->addSeparator();
    // The submenu is added before it is filled, which fixes Sort's place in View at this point.
    buildSortMenu(bar, bar.addSubmenu(m, s("Sort")));
    m->addSeparator();
    // Shares the semicolon key with Invert Sort Order below; only the added Opt modifier separates
    // them.
    bar.addItem(m, s("Sort Again"), s("sortAgain:"), Opt | Cmd | Qt::Key_Semicolon);
    bar.addItem(m, s("Invert Sort Order"), s("invertSortOrder:"), Cmd | Qt::Key_Semicolon);
    return m;
}

void buildActionMenu(ZoomKeyMainMenu& bar)
{
    QMenu* m = bar.addTopMenu(s("Action"));
    QMenu* rating = bar.addSubmenu(m, s("Rating"));
    // One pass per rating, relying on Qt's digit key codes being consecutive. For stars = 3 the
    // title is three star characters, the shortcut is Opt with Key_0 + 3, which is Key_3, and the
    // tag is 3.
    for (int stars = 1; stars <= 5; ++stars) {
        QAction* item = bar.addItem(
            rating, QString(stars, QChar(0x2605)), s("setRatingFromMenu:"), Opt | Qt::Key(Qt::Key_0 + stars));
        item->setProperty("vtTag", stars);
    }
    rating->addSeparator();
    // Uses the same action as the star items, so the tag of 0 is what marks it as clearing the
    // rating.
    bar.addItem(rating, s("No Rating"), s("setRatingFromMenu:"), Opt | Qt::Key_0)->setProperty("vtTag", 0);
    m->addSeparator();
    bar.addItem(m, s("Embed Annotations"), s("embedLabelsToFiles:"), Shift | Cmd | Qt::Key_B);
    bar.addItem(m, s("Rebuild Item"), s("rebuildItem:"), Cmd | Qt::Key_B);
    bar.addItem(m, s("Read Changes from Files"), s("readChangesFromFiles:"));
    m->addSeparator();
    bar.addItem(m, s("Play / Pause Video"), s("togglePlaySelectedVideo:"), Cmd | Qt::Key_Return);
    bar.addItem(m, s("Play Video on Select"), s("togglePlayVideoOnSelect:"));
}

void buildWindowMenu(ZoomKeyMainMenu& bar)
{
    QMenu* m = bar.addTopMenu(s("Window"));
    bar.addItem(m, s("Minimize"), s("performMiniaturize:"), Cmd | Qt::Key_M);
    bar.addItem(m, s("Zoom"), s("performZoom:"));
    m->addSeparator();
    bar.addItem(m, s("Files That Cannot Be Added"), s("showFilesNotAdded:"));
    m->addSeparator();
    bar.addItem(m, s("Bring All to Front"), s("arrangeInFront:"));
    // Registered after its fixed items have been added, so they are already in place when the bar
    // receives the menu.
    bar.setWindowsMenu(m);
}

void buildHelpMenu(ZoomKeyMainMenu& bar)
{
    QMenu* m = bar.addTopMenu(s("Help"));
    bar.addItem(m, s("Vantorelle Help"), s("showUserGuide:"));
    bar.addItem(m, s("File Status Legend"), s("showFileStatusLegend:"));
}

} // namespace

// The top menus are added in the order of these calls, so moving a call moves its menu. The caller
// owns the bar, and the router is held by reference from outside, not created here.
std::unique_ptr<ZoomKeyMainMenu> build(CommandRouter& router)
{
    auto bar = std::make_unique<ZoomKeyMainMenu>(router);
    buildApplicationMenu(*bar);
    buildFileMenu(*bar);
    buildEditMenu(*bar);
    buildFindMenu(*bar);
    QMenu* view = buildViewMenu(*bar);
    buildActionMenu(*bar);
    // Full screen comes last in View, after the Action menu is built.
    view->addSeparator();
    // F11 stands without a modifier, unlike the other shortcuts in this menu.
    bar->addItem(view, s("Enter Full Screen"), s("toggleFullScreen:"), Qt::Key_F11);
    buildWindowMenu(*bar);
    buildHelpMenu(*bar);
    return bar;
}

// Convenience form for the application's shared router; the other overload lets a caller supply
// its own.
std::unique_ptr<ZoomKeyMainMenu> build()
{
    return build(CommandRouter::shared());
}

} // namespace vt::MainMenu
